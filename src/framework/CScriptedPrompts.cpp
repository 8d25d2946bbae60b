#include "CScriptedPrompts.h"

CScriptedPrompts::CScriptedPrompts() : m_pPrevious(AfxSetPrompts(this)) {}

CScriptedPrompts::~CScriptedPrompts()
{
    // Instances that overlap must be destroyed in reverse order of construction, or an outdated
    // pointer is put back.
    AfxSetPrompts(m_pPrevious);
}

QStringList CScriptedPrompts::MessageTexts() const
{
    QStringList texts;
    for (const Asked& a : asked) {
        if (a.kind == Asked::Message)
            texts << a.text;
    }
    return texts;
}

int CScriptedPrompts::MessageBox(const QString& text, UINT nType, const QString&)
{
    Asked a{Asked::Message, text, nType, {}, false};
    asked.push_back(a);
    if (whileMessageShown)
        whileMessageShown();
    if (m_messages.empty()) {
        if ((nType & MB_TYPEMASK) == MB_OK)
            return IDOK;
        unexpected.push_back(a);
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    }
    const int answer = m_messages.front();
    m_messages.pop_front();
    return answer;
}

bool CScriptedPrompts::FileDialog(FileDialogRequest& request)
{
    // The request is copied before it is filled in, so the log shows what the caller passed.
    Asked a{Asked::File, request.title, 0, request, false};
    asked.push_back(a);
    if (m_files.empty()) {
        unexpected.push_back(a);
        return false;
    }
    const std::optional<FileAnswer> answer = m_files.front();
    m_files.pop_front();
    // A queued cancel is an expected answer: the request stays untouched and unexpected gets no
    // entry.
    if (!answer)
        return false;
    request.pathName = answer->path;
    if (request.flags & OFN_ALLOWMULTISELECT)
        request.pathNames = answer->paths.isEmpty() ? QStringList{answer->path} : answer->paths;
    if (!request.defExt.isEmpty() && !request.bOpenFileDialog) {
        // Like the real dialog: a name typed without an extension gets the default one.
        const QString name = request.pathName.section(QLatin1Char('/'), -1);
        // Only the last path segment counts: with defExt "txt", "/a.b/notes" becomes
        // "/a.b/notes.txt".
        if (!name.contains(QLatin1Char('.')))
            request.pathName += QLatin1Char('.') + request.defExt;
    }
    if (answer->bCheckBox)
        request.bCheckBox = *answer->bCheckBox;
    return true;
}

bool CScriptedPrompts::ChooseFont(LOGFONT& lf, bool bFixedPitchOnly)
{
    Asked a{Asked::Font, lf.lfFaceName, 0, {}, bFixedPitchOnly};
    asked.push_back(a);
    if (m_fonts.empty()) {
        unexpected.push_back(a);
        return false;
    }
    const std::optional<LOGFONT> answer = m_fonts.front();
    m_fonts.pop_front();
    if (!answer)
        return false;
    lf = *answer;
    return true;
}

int CScriptedPrompts::ExecDialog(QDialog& dialog)
{
    Asked a{Asked::Dialog, dialog.windowTitle(), 0, {}, false};
    asked.push_back(a);
    if (m_dialogs.empty()) {
        unexpected.push_back(a);
        return QDialog::Rejected;
    }
    // Copied and popped before the call, so a dialog opened inside the function takes the next
    // answer.
    const auto answer = m_dialogs.front();
    m_dialogs.pop_front();
    return answer(dialog);
}
