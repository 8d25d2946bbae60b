#pragma once

// Completion in the editors: Ctrl+Space, or a '.' typed and a short pause after it, asks
// the analysis service for the candidates at the caret (as javac resolves them there,
// on a line that does not parse yet too) and shows them in a list over the editor.
// Typing narrows the list (a prefix, then camel-case humps: "gSV" for
// getSelectedValue); Enter inserts the chosen entry in place of what was typed of the
// word, Tab in place of the whole word (a method with its parentheses, a type with its
// import when the file needs one); Escape, a key that ends the word, a click or the
// caret leaving the word closes it. With a javadoc folder as the help file, the first
// sentence of the chosen entry's documentation shows beside it.

#include "CompletionList.h"

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CCompletionPopup;
class CDravoltView;
class CJavadocSentences;
class CLiveAnalysis;
class CMDIFrameWnd;
class QTimer;

class CCompletion : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // helpPath gives the help file of Help Setup, for the entries' documentation.
    CCompletion(CMDIFrameWnd& frame, CLiveAnalysis& analysis, std::function<QString()> helpPath);
    ~CCompletion() override;
    CCompletion(const CCompletion&) = delete;
    CCompletion& operator=(const CCompletion&) = delete;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    void OnEditCompleteWord();
    void OnUpdateEditCompleteWord(CCmdUI* pCmdUI);

    // The pause after a '.' (and the keys typed after it) before the list is asked for.
    static constexpr int kDotPauseMs = 250;

    // Asks for the candidates at the caret of pView.
    void Complete(CDravoltView* pView);
    // Whether the list is shown, and what it shows, best first.
    bool IsShown() const;
    QStringList ShownLabels() const;
    const QList<CompletionCandidate>& ShownCandidates() const { return m_shown; }
    CCompletionPopup* Popup() const { return m_pPopup; }
    // Inserts the chosen entry: in place of the word up to the caret (Enter) or of the
    // whole word (Tab).
    void Accept(bool bWholeWord);
    void Close();

signals:
    // The list was shown or narrowed.
    void ListShown();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Attach(CDravoltView* pView);
    CDravoltView* ActiveEditor() const;
    void OnReply(CDravoltView* pView, long nCaret, int nCaretChars, bool bEmptyWord,
                 const CompletionReply& reply);
    void Narrow();
    void UpdateSoon();
    void OnCharAdded(CDravoltView* pView, int ch);
    void OnDotPause();
    void ShowDocumentation(int nRow);
    // The text of pView between two byte positions.
    static QString Text(CDravoltView* pView, long nStart, long nEnd);
    void AddImport(CDravoltView* pView, const QString& qualifiedName, long* pCaret);

    CMDIFrameWnd& m_frame;
    CLiveAnalysis& m_analysis;
    std::function<QString()> m_helpPath;
    std::unique_ptr<CJavadocSentences> m_pSentences;
    CCompletionPopup* m_pPopup = nullptr;
    QTimer* m_pDotTimer = nullptr;
    QPointer<CDravoltView> m_pDotView;
    long m_nDot = -1; // the byte after the '.' that started the pause
    QList<QPointer<CDravoltView>> m_attached;

    quint64 m_nRequest = 0;
    // The session of the list shown: its editor, the byte where the word begins, the
    // candidates the service gave and those shown now.
    QPointer<CDravoltView> m_pView;
    long m_nWordStart = -1;
    bool m_bAskAgainOnFirstChar = false;
    QList<CompletionCandidate> m_candidates;
    QList<CompletionCandidate> m_shown;
    bool m_bUpdateQueued = false;
};
