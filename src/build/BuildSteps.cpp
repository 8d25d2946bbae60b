#include "BuildSteps.h"

#include "BuildMessages.h"
#include "BuildState.h"
#include "CCompileJob.h"

#include "framework/PostedMessage.h"

#include <QApplication>
#include <QStringDecoder>

void (*g_pfnBuildBeep)() = &QApplication::beep;

UINT WaitForBuildProc(BuildState* pState)
{
    const WPARAM nResult = static_cast<WPARAM>(pState->m_hProcess->Wait());
    // Read after the wait: whoever ended the compiler set its flag before.
    const bool bAbort = pState->m_bUserAbort;
    const bool bClose = pState->m_bCloseRequested;
    QObject* pNotify = pState->m_hWndNotify;
    const LPARAM lParam = reinterpret_cast<LPARAM>(pState);
    if (!bAbort && !bClose) {
        AfxPostMessage(pNotify, WM_BUILD_FINISHED, nResult, lParam);
        return 0;
    }
    // Set before either post, so that OnBuildFinished finds it and does not post a second
    // WM_CLOSE.
    if (bClose)
        pState->m_bClosePosted = true;
    AfxPostMessage(pNotify, WM_BUILD_FINISHED, kBuildStoppedResult, lParam);
    if (bClose)
        AfxPostMessage(pNotify, WM_CLOSE, 0, 0);
    return 0;
}

QString DecodeToolOutput(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error too, so such bytes are read as
    // Latin-1.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}
