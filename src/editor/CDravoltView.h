#pragma once

// The editor of a Java source: a Scintilla buffer that holds the file's bytes exactly.
// A file that is valid UTF-8 is shown as UTF-8, any other as Latin-1; positions are
// byte indices. Line ends are CR LF in the editor: a Unix file is converted on loading
// and written back with LF alone (m_bUnixFormat).

#include "EditorText.h"
#include "Indentation.h"
#include "framework/CView.h"

#include <QFont>
#include <QPointer>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <memory>

class CArchive;
class CEditorStyler;
class CFindReplaceDlg;
class CTextFinder;
class QPrinter;
class QsciPrinter;

class CDravoltView : public QsciScintilla, public CView
{
    Q_OBJECT
public:
    // The largest file the editor opens, in bytes; a file of exactly this size opens,
    // a larger one is refused. (With every byte an LF the converted text is twice as
    // long, which Scintilla still holds.)
    static qint64 nMaxSize;
    static constexpr qint64 kDefaultMaxSize = qint64(256) * 1024 * 1024;

    CDravoltView();
    ~CDravoltView() override;

    QWidget* GetWnd() override { return this; }
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Loads or stores the file's bytes, converting line ends (called by the document).
    virtual void Serialize(CArchive& ar);
    // Puts bytes back as the text, as a load does (no undo step): after a failed read.
    void RestoreText(const QByteArray& bytes, bool bUtf8);
    BOOL m_bUnixFormat = FALSE;
    // The line ends the editor holds, as its file was read.
    LineEnds m_nLineEnds = LineEnds::None;

    // The application's editor font (null: the default font), and the Options menu's
    // colouring, line numbers and tabs.
    void SetEditorFont(const QFont* pFont);
    void ApplyEditorOptions();
    // The indentation the Options give: tab width, tabs or spaces.
    static IndentStyle GetIndentStyle();

    // The brace beside the caret and its partner (-1: none), as they are highlighted.
    long BraceAtCaret() const { return m_nBrace; }
    long MatchingBrace() const { return m_nBraceMatch; }
    CEditorStyler* Styler() const { return m_pStyler; }

    // The text as the buffer holds it. LockBuffer gives it in one piece, which moves
    // the buffer's gap to the end (a copy of the text after the last edit);
    // ForEachTextPiece gives it in at most two pieces, the text before the gap and the
    // text after it, and moves nothing.
    const char* LockBuffer() const;
    qsizetype GetBufferLength() const;
    QByteArray GetBytes() const;
    void ForEachTextPiece(const std::function<void(const char*, qsizetype)>& sink) const;
    // Bytes of the text to a string and back, as the editor shows them.
    QString DecodeText(const char* pText, qsizetype nLen) const;
    // The document's bytes from nStart up to nEnd (empty when nEnd is not after nStart).
    QByteArray TextRange(long nStart, long nEnd) const;
    QByteArray EncodeText(const QString& text) const;

    // The word around the caret by the editor's own delimiter rules.
    void FindWordAtCaret(qsizetype& nStart, qsizetype& nEnd) const;

    // Shows the caret's line and column in the main window's status bar.
    void UpdateLineColumn();

    // The marks in the margin of the lines a compile reported on (0-based): errors and
    // warnings. Empty lists take the marks away.
    void SetMessageMarks(const QList<int>& errorLines, const QList<int>& warningLines);
    // The lines marked, as SetMessageMarks set them.
    QList<int> MessageMarks(bool bWarnings) const;

    // Find and replace. The search starts after the selection (down) or before it (up)
    // and goes round the end of the text once. Return FALSE when nothing was found;
    // FindError then tells why, if it was an error (a regular expression that is not
    // valid, or one that needs too many steps).
    BOOL FindText(const QString& strFind, BOOL bNext, BOOL bCase, BOOL bWord, BOOL bRegex = FALSE);
    BOOL ReplaceSelectionAndFindNext(const QString& strFind, const QString& strReplace, BOOL bNext,
                                     BOOL bCase, BOOL bWord, BOOL bRegex = FALSE);
    // Replaces every match in the whole text as one undo step; returns their count.
    int ReplaceAll(const QString& strFind, const QString& strReplace, BOOL bCase, BOOL bWord,
                   BOOL bRegex = FALSE);
    QString FindError() const { return m_strFindError; }
    CFindReplaceDlg* FindReplaceDialog() const;

    // Prints the whole text on pPrinter; FALSE when the printer could not start.
    BOOL PrintText(QsciPrinter& printer);

    // Commands.
    void OnCompile();
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnEditGotoLine();
    void OnEditCut();
    void OnEditCopy();
    void OnEditClear();
    void OnUpdateNeedSel(CCmdUI* pCmdUI);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnEditSelectAll();
    void OnUpdateNeedText(CCmdUI* pCmdUI);
    void OnEditFind();
    void OnEditReplace();
    void OnEditRepeat();
    void OnUpdateNeedFind(CCmdUI* pCmdUI);
    void OnFileSaveAs();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnUpdateLineColumn(CCmdUI* pCmdUI);
    // The status bar's panes of the file's line ends and of how its bytes are shown.
    void OnUpdateLineEnds(CCmdUI* pCmdUI);
    void OnUpdateEncoding(CCmdUI* pCmdUI);
    // The keyword lookup in the help file (F1 while the editor has the focus): the symbol
    // at the caret when the code model knows it, else the word rule (HelpOnWord).
    void OnHelpInfo();
    void HelpOnWord();

public slots:
    void recolor(int start = 0, int end = -1) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Files dragged from outside go on to the main window, which opens them; text is
    // dropped into the editor.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CLoadGuard;
    void ApplyFont();
    void UpdateLineNumberWidth();
    void UpdateModificationEvents(bool bLoading);
    void ApplyTabSettings();
    void ApplyColours();
    void ReplaceRange(long nStart, long nEnd, const QByteArray& bytes);
    // Enter: a line end, and the new line indented as the line above asks.
    void NewLineIndented();
    void OnCharAdded(int ch);
    void UpdateBraceMatch();
    void LeaveWindowShortcutsToFrame();
    void OnFindReplace(bool bFindOnly);
    std::unique_ptr<CTextFinder> MakeFinder(const QString& strFind, BOOL bCase, BOOL bWord,
                                            BOOL bRegex);
    void SetUnixFormatOfAllViews(BOOL bUnixFormat);
    void PrintWithDialog(bool bAsk);
    void CopyFromAppPrinter(QPrinter& printer) const;
    void CopyToAppPrinter(const QPrinter& printer) const;

    // The Java colouring, shown lines first and the rest while idle.
    CEditorStyler* m_pStyler = nullptr;
    QString m_strFindError;
    QFont m_font;
    int m_nLineNumberDigits = 0;
    // The double click: the caret before the latest press, whether a button is down,
    // and the word selected until the button goes up.
    long m_nCaretBeforePress = 0;
    bool m_bButtonDown = false;
    long m_nWordStart = -1;
    long m_nWordEnd = -1;
    bool m_bRegistered = false;
    long m_nBrace = -1;
    long m_nBraceMatch = -1;
};
