#pragma once

// The output pane below the tree and the editor area: progress lines, the compiler's
// messages and error lines. The user can select, copy and delete its text; typed
// characters are ignored. A double click on a compiler message "name:line: text"
// brings forward (or opens) that source and selects the line.

#include "MessageRecord.h"
#include "framework/CView.h"

#include <QStringView>
#include <Qsci/qsciscintilla.h>
#include <vector>

class IOutputHost;
class IToolchain;
class QFont;
class QTimer;

class COutputWnd : public QsciScintilla, public CView
{
    Q_OBJECT
public:
    // Shown in pFont (its pixel size taken as the pane's), or Qt's font.
    explicit COutputWnd(const QFont* pFont = nullptr, QWidget* parent = nullptr);
    ~COutputWnd() override;

    QWidget* GetWnd() override { return this; }
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Adds text at the end, whatever is selected, and scrolls to it. Every line end
    // shows as a line break, and all of the text is kept. Appends that come one after
    // another (a Rebuild All's lines, a file every few milliseconds) are painted at most
    // every kRepaintIntervalMs, the last of them always; the text is in the pane at once.
    void AppendText(const QString& text);
    static constexpr int kRepaintIntervalMs = 50;
    // Appends the messages of a compile that ran in workDir; the pane keeps that folder
    // with their lines for error navigation, and marks them for Next Error. Returns the
    // compiler messages read from text.
    std::vector<MessageRecord> AppendCompilerOutput(const QString& text, const QString& workDir);
    // What the pane reads its lines with: each line is read once as it arrives (again
    // only when an append continues it), and the record kept with the line is what a
    // double click and Next Error go by. The toolchain must outlive the pane; without
    // one given, javac's.
    void SetToolchain(const IToolchain* pToolchain);
    // The window the pane opens sources and shows its status through; it must outlive
    // the pane or be taken back (null).
    void SetHost(IOutputHost* pHost) { m_pHost = pHost; }
    // The record of line nLine (0-based), or null.
    const MessageRecord* RecordOfLine(long nLine) const;
    // Empties the pane, for good: the emptying is never undone.
    void clear() override;

    // Error navigation for a double click at a point of the viewport.
    void OnLButtonDblClk(const QPoint& point);
    // Error navigation for the line nLine (0-based): opens the source that its message
    // names at its line, at javac's column when the caret line under it shows one; a
    // compiler message becomes the current one. False when there is no file to open.
    bool GoToMessage(long nLine);
    // Next Error (+1) and Previous Error (-1): the compiler message after or before the
    // current one, highlighted, and its place in the editor.
    void GoToNextMessage(int nDirection);
    bool HasMessages() const { return m_nMessages > 0; }
    // The line of the current message, -1 when there is none.
    long CurrentMessageLine() const;

    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    void OnEditUndo();
    void OnUpdateOutputCopy(CCmdUI* pCmdUI);
    void OnUpdateNeedText(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateLineColumn(CCmdUI* pCmdUI);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Files dragged from outside go on to the main window, which opens them.
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void KeepOnlyReadingKeys();
    void HoldRepaints();
    void ReleaseRepaints();
    void UpdateLineColumn();
    QString LineText(long nLine) const;

    // Appends text; the lines it fills are read, those of a compile (pWorkDir) with its
    // folder. The compiler messages read are added to pRead.
    void Append(const QString& text, const QString* pWorkDir, std::vector<MessageRecord>* pRead);
    // Reads line nLine, whose text is line, into its record; then the line may tell the
    // column of the message FollowingLines() before it.
    void ReadLine(long nLine, QStringView line, const QString* pWorkDir,
                  std::vector<MessageRecord>* pRead);
    void DropRecord(long nLine);
    // Before the user deletes or inserts text: lines that go keep no marks, and a line
    // that the text of a later one moves up to takes its record along.
    void OnModified(int nPosition, int nType, int nLength);
    long LineLength(long nLine) const;

    const IToolchain* m_pToolchain = nullptr;
    IOutputHost* m_pHost = nullptr;
    // Set while the pane changes its own text; once the user has changed it, a line
    // without a record may have been given a place: a double click reads it.
    bool m_bOwnChange = false;
    bool m_bEdited = false;
    // The records of the lines that name a place; a line's state is its record's index
    // plus one (Scintilla keeps line states with their lines as text comes and goes).
    std::vector<MessageRecord> m_records;
    // The compiler messages the pane has been given, and the marker of the current one.
    int m_nMessages = 0;
    int m_nCurrentMessage = -1;
    // Runs while appends are painted together.
    QTimer* m_pRepaintTimer = nullptr;

    void SetCurrentMessage(long nLine);
    void ApplyCurrentMessageColour();
};

// The pane's line ends: a CR before every LF that has none, so that LF alone and CR LF
// both show as one line break.
QString ToPaneLineEnds(QStringView text);
