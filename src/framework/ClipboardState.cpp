/*
 * Answers from a cached flag whether the clipboard holds text; the first call connects the change
 * signal and reads the clipboard once, so QApplication must exist.
 */
#include "ClipboardState.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

bool ClipboardHasText()
{
    static bool s_bWatching = false;
    static bool s_bHasText = false;
    const auto check = [] {
        const QMimeData* pData = QApplication::clipboard()->mimeData();
        s_bHasText = pData && pData->hasText();
    };
    if (!s_bWatching) {
        s_bWatching = true;
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, check);
        check();
    }
    return s_bHasText;
}
