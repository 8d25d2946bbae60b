#include "CDesktopStyle.h"

#include <QApplication>

void CDesktopStyle::Install()
{
    QStyle* pStyle = QApplication::style();
    if (!pStyle || qobject_cast<CDesktopStyle*>(pStyle))
        return;
    // By its name: the proxy makes a base of its own, the application's goes with it.
    QApplication::setStyle(new CDesktopStyle(pStyle->name()));
}

CDesktopStyle::CDesktopStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

int CDesktopStyle::styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                             QStyleHintReturn* pReturn) const
{
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
}
