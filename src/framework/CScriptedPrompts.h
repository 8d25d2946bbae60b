#pragma once

// A prompts double for tests: every question is recorded, and answered from the queue
// of answers the test gave. A question with no answer queued is recorded as unexpected
// and answered with Cancel (or OK for a box that has only OK).

#include "CPrompts.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class CScriptedPrompts : public CPrompts
{
public:
    struct Asked {
        enum Kind { Message, File, Font, Dialog } kind;
        QString text; // message text, file dialog title, dialog title
        UINT nType = 0;
        FileDialogRequest file;
        bool bFixedPitchOnly = false;
    };

    struct FileAnswer {
        QString path;
        QStringList paths;             // several files chosen at once (OFN_ALLOWMULTISELECT)
        std::optional<bool> bCheckBox; // leaves the box as it was when not set
    };

    CScriptedPrompts();
    ~CScriptedPrompts() override;

    void AnswerMessage(int nAnswer) { m_messages.push_back(nAnswer); }
    void AnswerFile(const QString& path, std::optional<bool> bCheckBox = std::nullopt)
    {
        m_files.push_back(FileAnswer{path, {}, bCheckBox});
    }
    // Several files chosen at once in a dialog that allows it.
    void AnswerFiles(const QStringList& paths)
    {
        m_files.push_back(FileAnswer{paths.value(0), paths, std::nullopt});
    }
    void CancelFile() { m_files.push_back(std::nullopt); }
    void AnswerFont(const LOGFONT& lf) { m_fonts.push_back(lf); }
    void CancelFont() { m_fonts.push_back(std::nullopt); }
    // The function may fill in the dialog's fields; it returns Accepted or Rejected.
    void AnswerDialog(std::function<int(QDialog&)> answer) { m_dialogs.push_back(answer); }

    std::vector<Asked> asked;
    std::vector<Asked> unexpected;
    // Run while each message is up, as the event loop of a real box runs the program's
    // pending events.
    std::function<void()> whileMessageShown;

    // Messages asked so far, in order.
    QStringList MessageTexts() const;

    int MessageBox(const QString& text, UINT nType, const QString& caption) override;
    bool FileDialog(FileDialogRequest& request) override;
    bool ChooseFont(LOGFONT& lf, bool bFixedPitchOnly) override;
    int ExecDialog(QDialog& dialog) override;

private:
    std::deque<int> m_messages;
    std::deque<std::optional<FileAnswer>> m_files;
    std::deque<std::optional<LOGFONT>> m_fonts;
    std::deque<std::function<int(QDialog&)>> m_dialogs;
    CPrompts* m_pPrevious;
};
