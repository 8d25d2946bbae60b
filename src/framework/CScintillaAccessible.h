#pragma once

// What assistive technology (a screen reader, over AT-SPI) reads of a Scintilla widget:
// Qt's accessible text interface answered from the widget's buffer, one range at a
// time. Offsets are UTF-16 code units, as in Qt's own text widgets. In a UTF-8 buffer a
// position becomes an offset through Scintilla's index of each line's first code unit,
// so no answer and no report costs time in proportion to the text before it.
//
// Attach() makes a widget's text readable and its changes reported: insertions and
// deletions as ranges, the caret and the selection as they move. Reports go out while
// assistive technology is active, also when it is turned on after the widget was made,
// and cost nothing while it is not.

#include <QAccessibleWidget>

class QsciScintillaBase;

class CScintillaAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    enum class Access {
        Editable,
        ReadOnly, // typing does not change the text (the output pane)
    };

    // Takes the notices after an insertion or a deletion out of the widget's
    // modification mask: QScintilla would answer them with reports of its own.
    static void Attach(QsciScintillaBase* pWidget, Access access);
    // While a widget is quiet its changes are not reported: a file being loaded is new
    // as a whole, and a report of it piece by piece would only cost time.
    static void SetQuiet(QsciScintillaBase* pWidget, bool bQuiet);

    // Reports go to Qt's accessibility layer, which hands them to the bridge of the
    // accessibility bus while assistive technology is active; a test takes them itself.
    // Returns the handler before, null for Qt's.
    using ReportHandler = void (*)(QAccessibleEvent* pEvent);
    static ReportHandler InstallReportHandler(ReportHandler handler);

    // A position of the buffer as an offset of the text, and back; both are clamped
    // to the text.
    static int OffsetOf(const QsciScintillaBase* pWidget, long nPos);
    static long PositionOf(const QsciScintillaBase* pWidget, int nOffset);

    CScintillaAccessible(QsciScintillaBase* pWidget, Access access);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    // The name is the widget's accessible name, or else the title of the editor window
    // it is in (its file's name).
    QString text(QAccessible::Text t) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    enum class Side { Before, At, After };
    QsciScintillaBase* Sci() const;
    QString TextAround(int offset, QAccessible::TextBoundaryType boundaryType, Side side,
                       int* startOffset, int* endOffset) const;
    QString LineAround(int offset, Side side, int* startOffset, int* endOffset) const;

    Access m_access;
};
