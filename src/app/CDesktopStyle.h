#pragma once

// The desktop's own style, with disabled texts drawn plainly in the palette's disabled
// colour: the etched look (a light copy under the text) of some styles is a ghost on a
// dark palette.

#include <QProxyStyle>

class CDesktopStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Puts the style in front of the application's own (once).
    static void Install();

    explicit CDesktopStyle(const QString& baseKey);

    int styleHint(StyleHint hint, const QStyleOption* pOption = nullptr,
                  const QWidget* pWidget = nullptr,
                  QStyleHintReturn* pReturn = nullptr) const override;
};
