#pragma once

// The colouring of an editor's text, so that no jump waits for it: the lines shown are
// styled before they are painted, and the rest of the text in small pieces while the
// program is idle (the text unchanged and the view still for a moment), from the start
// of the text towards its end.
//
// A lexer styles a line from the state the line before it ended in, so the text is
// only known to be styled up to a watermark. Lines shown far beyond it (after Ctrl+End
// or Go to Line in a large file) are styled at once from a plain start, which is right
// unless they lie inside a comment that opened further up, and the control is told that
// the text up to them is styled, so that its painting does not style everything in
// between. The pieces styled while idle then reach those lines from the start and put
// right whatever the plain start got wrong.
//
// The lexing itself is done in a document of its own (CPieceLexer); the editor's text
// has no lexer, and whatever else asks the control for styles (printing, a search for
// a brace) is answered here as well.

#include "CPieceLexer.h"

#include <QElapsedTimer>
#include <QObject>

class QBasicTimer;
class QsciScintillaBase;

class CEditorStyler : public QObject
{
    Q_OBJECT
public:
    explicit CEditorStyler(QsciScintillaBase* pEditor);
    ~CEditorStyler() override;

    // Whether the editor has a lexer (its keywords and properties are used here);
    // without one nothing is styled.
    void SetActive(bool bActive);
    bool IsActive() const { return m_bActive; }

    // Before the editor paints: the lines it shows get their styles.
    void StyleShownLines();
    // The styles from nPos on are no longer right (the lexer or its settings changed).
    void Invalidate(long nPos);
    // Styles the whole text now (before printing, for instance).
    void StyleAll();

    // Where the text is known to be styled up to, and whether idle styling is due.
    long StyledTo();
    bool IsStylingPending() const;

    // The styling of one text, shared by the windows that show it.
    struct DocumentState;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The state of the text the editor shows now.
    DocumentState& State();
    void Release();
    // The control asks for the text to be styled up to nPos.
    void OnStyleNeeded(int nPos);
    // Takes in what the control did since the last look: an edit moves its end of
    // styling back to where the edit was.
    void Update(DocumentState& state);
    // Styles [nFrom, nTo) with the lexer, leaving the control's end of styling at
    // nKeepEnd or beyond; from a plain start or from the style before nFrom. Returns
    // the time taken, in nanoseconds.
    qint64 Colourise(DocumentState& state, long nFrom, long nTo, long nKeepEnd,
                     bool bPlainStart = false);
    void Schedule(const DocumentState& state);
    // How long the idle pieces still wait for the text and the view to be left alone.
    int QuietLeft() const;
    long LineStartOf(long nPos) const;
    // The lines shown: the first, and the positions they start and end at.
    void ShownRange(long& nFirstLine, long& nFrom, long& nTo) const;

    QsciScintillaBase* m_pEditor;
    CPieceLexer m_lexer;
    // A change of the lexer's settings gives up the styles.
    QMetaObject::Connection m_lexerChanged;
    QBasicTimer* m_pTimer;
    bool m_bActive = false;
    const void* m_pDocument = nullptr;
    // Lines styled in one idle piece, adjusted to the time a piece takes.
    long m_nPieceLines = 2000;
    // Since the last edit or move of the view, and the first line shown then.
    QElapsedTimer m_quiet;
    long m_nFirstShownLine = -1;
};
