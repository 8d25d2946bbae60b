// What assistive technology reads of the editor and the output pane: text by range,
// offsets over multi-byte text, boundaries, extents, and the reports of changes, also
// when it is turned on after the widgets were made.

#include "TestSupport.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"

#include "app/CMainFrame.h"
#include "framework/CScintillaAccessible.h"
#include "framework/FrameworkIds.h"
#include "project/CProjectView.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <vector>

namespace
{
using Sci = QsciScintillaBase;

// One report, copied out of its event, because the event belongs to whoever sent it and may be
// gone once Record returns. nPosition is where the change happened, or the new caret offset for a
// caret report, whose text stays empty. pObject is only compared with a widget's address.
struct Reported {
    QAccessible::Event type;
    QObject* pObject;
    int nPosition;
    QString text;
};
// The reports in order of arrival; Replay depends on that order. It is global because the handler
// is a plain function with no object to carry state.
std::vector<Reported> g_reported;

// Keeps insertions, removals and caret moves and drops other kinds. A change reported in another
// form, such as a text update, would therefore be missing from Replay and show up as a difference
// in the text.
void Record(QAccessibleEvent* pEvent)
{
    switch (pEvent->type()) {
    case QAccessible::TextInserted: {
        // The event's type decides which class it is, so each cast is valid only under its own
        // case label.
        const auto* pInsert = static_cast<QAccessibleTextInsertEvent*>(pEvent);
        g_reported.push_back(
            {pEvent->type(), pEvent->object(), pInsert->changePosition(), pInsert->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* pRemove = static_cast<QAccessibleTextRemoveEvent*>(pEvent);
        g_reported.push_back(
            {pEvent->type(), pEvent->object(), pRemove->changePosition(), pRemove->textRemoved()});
        break;
    }
    case QAccessible::TextCaretMoved:
        g_reported.push_back({pEvent->type(), pEvent->object(),
                              static_cast<QAccessibleTextCursorEvent*>(pEvent)->cursorPosition(),
                              QString()});
        break;
    default:
        break;
    }
}

// Assistive technology turned on, as Qt's bridge does when the accessibility bus
// connects, with every report recorded; off again at the end. (Qt passes reports on only
// while its bridge to a real bus is connected: the test takes them first.)
class ListeningAT
{
public:
    // The list is emptied and the recorder installed before accessibility is switched on, so a
    // report made by the switch itself is recorded too.
    ListeningAT()
    {
        g_reported.clear();
        m_previous = CScintillaAccessible::InstallReportHandler(&Record);
        QAccessible::setActive(true);
    }
    // Undone in the opposite order: accessibility goes off while Record is still installed, so a
    // late report cannot reach the previous handler. The list is emptied last, for the next test.
    ~ListeningAT()
    {
        QAccessible::setActive(false);
        CScintillaAccessible::InstallReportHandler(m_previous);
        g_reported.clear();
    }
    // Not copied: a second destructor would switch accessibility off and put the old handler back
    // while the first object still listens.
    ListeningAT(const ListeningAT&) = delete;
    ListeningAT& operator=(const ListeningAT&) = delete;

private:
    CScintillaAccessible::ReportHandler m_previous = nullptr;
};

// What a reader that follows the reports knows of the text: the text at the start,
// changed by every insertion and removal reported for the widget.
QString Replay(QString text, const QObject* pWidget)
{
    for (const Reported& r : g_reported) {
        // Several widgets can report in the same test, the output pane and an editor for example,
        // and their offsets have nothing to do with each other.
        if (r.pObject != pWidget)
            continue;
        if (r.type == QAccessible::TextInserted) {
            // An offset equal to the size is an append. QString::insert pads with spaces beyond
            // that, which would blur the mistake, so a message is returned instead; it differs
            // from the widget's text and fails the caller's comparison.
            if (r.nPosition < 0 || r.nPosition > text.size())
                return QStringLiteral("<insertion at %1 of %2>").arg(r.nPosition).arg(text.size());
            text.insert(r.nPosition, r.text);
        } else if (r.type == QAccessible::TextRemoved) {
            // A removal has to name the text that stands at its offset. With "abc", removing "b"
            // at 1 gives "ac"; "b" reported at 2 finds "c" there and ends the replay with a
            // message.
            if (text.mid(r.nPosition, r.text.size()) != r.text)
                return QStringLiteral("<removal of \"%1\" at %2>").arg(r.text).arg(r.nPosition);
            text.remove(r.nPosition, r.text.size());
        }
    }
    return text;
}

// Counts since the list was last emptied, not since the last step, so a test with several steps
// compares with an earlier count.
int CountReports(QAccessible::Event type, const QObject* pWidget)
{
    return static_cast<int>(
        std::count_if(g_reported.begin(), g_reported.end(),
                      [&](const Reported& r) { return r.type == type && r.pObject == pWidget; }));
}

// Null both when the widget has no accessible interface and when that interface offers no text. Qt
// keeps the interface, so callers check the pointer but do not delete it.
QAccessibleTextInterface* TextOf(QObject* pWidget)
{
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    return pInterface ? pInterface->textInterface() : nullptr;
}

// Puts the bytes into the buffer as they are, without a conversion from QString, so tests can
// choose exact encodings and line ends. The widget's encoding has to be set beforehand. Appending
// leaves the caret where clearing put it, at 0.
void SetBytes(QsciScintilla& sci, const QByteArray& bytes)
{
    sci.SendScintilla(Sci::SCI_CLEARALL);
    sci.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
}

// A multi-byte UTF-8 text over several lines: two- and three-byte characters, one
// outside the Basic Multilingual Plane (two UTF-16 code units), CR LF line ends.
const QByteArray kMixed = "caf\xc3\xa9 = \"\xe2\x82\xac\";\r\n"
                          "// \xf0\x9f\x98\x80 smile\r\n"
                          "\r\n"
                          "end(x);";
} // namespace

class TestAccessible : public QObject
{
    Q_OBJECT
private slots:
    void offsetsMatchTheText_data();
    void offsetsMatchTheText();
    void boundaries_data();
    void boundaries();
    void selectionAndCaret();
    void extentsFindTheCharacter();
    void changesAreReportedAsRanges();
    void nothingIsReportedWhileOff();
    void turnedOnAfterTheWidgetsWereMade();
    void loadingIsQuiet();
    void partsAreNamed();
};

void TestAccessible::offsetsMatchTheText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bUtf8");
    QTest::newRow("ASCII, CR LF") << QByteArray("int a;\r\nint b;\r\n") << true;
    QTest::newRow("multi-byte UTF-8") << kMixed << true;
    // A lone 0xe9 is not valid UTF-8. In this encoding a byte is a character, so offsets and
    // buffer positions are equal.
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9 \xb5\r\nna\xefve") << false;
    // With no text both loops still run once, for offset 0 and position 0.
    QTest::newRow("empty") << QByteArray() << true;
}

void TestAccessible::offsetsMatchTheText()
{
    // Every offset of the text as Qt's strings count it, read by range, and every
    // position of the buffer that starts a character as that offset.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bUtf8);
    QsciScintilla sci;
    sci.setUtf8(bUtf8);
    SetBytes(sci, bytes);
    // Attached after the text was set, so the accessible text has to cover what is already in the
    // buffer.
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    const QString expected = bUtf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    QAccessibleTextInterface* pText = TextOf(&sci);
    QVERIFY(pText);
    // The count is in UTF-16 code units, not bytes or visible characters: kMixed has 40 bytes but
    // 35 units.
    QCOMPARE(pText->characterCount(), expected.size());
    // An end of -1 stands for the end of the text.
    QCOMPARE(pText->text(0, -1), expected);
    for (int from = 0; from <= expected.size(); ++from) {
        // Skips an offset between the two halves of a surrogate pair. In kMixed the smiley takes
        // units 16 and 17, so 17 is left out.
        if (from > 0 && expected[from - 1].isHighSurrogate())
            continue;
        QCOMPARE(pText->text(from, expected.size()), expected.mid(from));
        QCOMPARE(pText->text(0, from), expected.left(from));
    }
    // The position after the last byte counts as well: it is where the caret stands at the end of
    // the text.
    for (qsizetype pos = 0; pos <= bytes.size(); ++pos) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. In kMixed the accented e takes
        // bytes 3 and 4, so position 4 is skipped. The size is compared first because the last
        // position has no byte to read.
        if (bUtf8 && pos < bytes.size() && (bytes[pos] & 0xc0) == 0x80)
            continue; // inside a character
        // The expected offset comes from decoding the bytes before the position, independently of
        // the code under test. Position 5 of kMixed follows "café" and so has offset 4.
        const int nOffset = static_cast<int>(
            (bUtf8 ? QString::fromUtf8(bytes.left(pos)) : QString::fromLatin1(bytes.left(pos)))
                .size());
        QCOMPARE(CScintillaAccessible::OffsetOf(&sci, pos), nOffset);
        QCOMPARE(CScintillaAccessible::PositionOf(&sci, nOffset), long(pos));
    }
}

void TestAccessible::boundaries_data()
{
    // The enum value travels as an int, and boundaries() casts it back.
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("side"); // -1 before, 0 at, 1 after
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // "int a = 1;\r\n" (0..12), "\r\n" (12..14), "foo(bar);" (14..23)
    const int line = QAccessible::LineBoundary;
    const int word = QAccessible::WordBoundary;
    const int chr = QAccessible::CharBoundary;
    QTest::newRow("line with its line end") << line << 0 << 5 << "int a = 1;\r\n" << 0 << 12;
    QTest::newRow("empty line") << line << 0 << 13 << "\r\n" << 12 << 14;
    // Offset 23 is the end of the text, yet it still belongs to the last line. The character rows
    // below treat the same offset as holding nothing.
    QTest::newRow("last line") << line << 0 << 23 << "foo(bar);" << 14 << 23;
    QTest::newRow("line before") << line << -1 << 16 << "\r\n" << 12 << 14;
    // Where there is no such piece the answer is an empty text with -1 for both ends.
    QTest::newRow("no line before the first") << line << -1 << 3 << "" << -1 << -1;
    QTest::newRow("line after") << line << 1 << 0 << "\r\n" << 12 << 14;
    QTest::newRow("no line after the last") << line << 1 << 20 << "" << -1 << -1;
    QTest::newRow("word") << word << 0 << 1 << "int" << 0 << 3;
    QTest::newRow("space between words") << word << 0 << 3 << " " << 3 << 4;
    QTest::newRow("word on a later line") << word << 0 << 15 << "foo" << 14 << 17;
    // Offset 18 is the first letter of "bar". The word before it is the bracket: a run of
    // punctuation counts as a word, and so does a run of spaces.
    QTest::newRow("word before") << word << -1 << 18 << "(" << 17 << 18;
    QTest::newRow("word after") << word << 1 << 14 << "(" << 17 << 18;
    // At the very end the word is the one that stops there, both punctuation characters together.
    QTest::newRow("word at the end of the text") << word << 0 << 23 << ");" << 21 << 23;
    QTest::newRow("character") << chr << 0 << 4 << "a" << 4 << 5;
    // CR and LF are read as one step, so a reader moving by characters does not stop between them.
    QTest::newRow("a line end is one character") << chr << 0 << 10 << "\r\n" << 10 << 12;
    QTest::newRow("no character at the end") << chr << 0 << 23 << "" << -1 << -1;
    // Without a boundary the offset plays no part in the range: the answer is the text from 0 to
    // 23.
    QTest::newRow("whole text") << int(QAccessible::NoBoundary) << 0 << 7
                                << "int a = 1;\r\n\r\nfoo(bar);" << 0 << 23;
    QTest::newRow("offset past the end") << line << 0 << 24 << "" << -1 << -1;
}

void TestAccessible::boundaries()
{
    QFETCH(int, boundary);
    QFETCH(int, side);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QsciScintilla sci;
    sci.setUtf8(true);
    SetBytes(sci, "int a = 1;\r\n\r\nfoo(bar);");
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    QAccessibleTextInterface* pText = TextOf(&sci);
    QVERIFY(pText);
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    // Both start at 0 rather than -1, so the rows that expect -1 also prove that the call wrote
    // its results.
    int nStart = 0;
    int nEnd = 0;
    const QString got = side < 0   ? pText->textBeforeOffset(offset, type, &nStart, &nEnd)
                        : side > 0 ? pText->textAfterOffset(offset, type, &nStart, &nEnd)
                                   : pText->textAtOffset(offset, type, &nStart, &nEnd);
    QCOMPARE(got, text);
    QCOMPARE(nStart, start);
    QCOMPARE(nEnd, end);
}

void TestAccessible::selectionAndCaret()
{
    QsciScintilla sci;
    sci.setUtf8(true);
    SetBytes(sci, kMixed);
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    QAccessibleTextInterface* pText = TextOf(&sci);
    QVERIFY(pText);
    const QString text = QString::fromUtf8(kMixed);
    // An offset in UTF-16 units, 19 here, while the word starts at byte 24. The calls below have
    // to convert between the two, past characters of two, three and four bytes.
    const int nSmile = static_cast<int>(text.indexOf(QStringLiteral("smile")));

    QCOMPARE(pText->selectionCount(), 0);
    // The 0 is the index of the selection; the other two numbers are text offsets, the end
    // exclusive.
    pText->setSelection(0, nSmile, nSmile + 5);
    QCOMPARE(sci.selectedText(), QStringLiteral("smile"));
    int nStart = -1;
    int nEnd = -1;
    pText->selection(0, &nStart, &nEnd);
    QCOMPARE(pText->selectionCount(), 1);
    QCOMPARE(nStart, nSmile);
    QCOMPARE(nEnd, nSmile + 5);
    // The caret stands at the end of the selection, as if it had been drawn from left to right.
    QCOMPARE(pText->cursorPosition(), nSmile + 5);
    pText->removeSelection(0);
    QCOMPARE(pText->selectionCount(), 0);

    pText->setCursorPosition(nSmile - 1);
    // Offset 18 is the space after the smiley, which is byte 23: the caret has to land behind the
    // whole four-byte character.
    QCOMPARE(sci.SendScintilla(Sci::SCI_GETCURRENTPOS), long(kMixed.indexOf("smile") - 1));
    QCOMPARE(pText->cursorPosition(), nSmile - 1);
}

void TestAccessible::extentsFindTheCharacter()
{
    // Each character's box, on the screen, is where the widget draws it: the point in
    // its middle is that character again; lines are a line height apart whatever the
    // font.
    QsciScintilla sci;
    sci.setUtf8(true);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(17);
    sci.setFont(font);
    sci.resize(500, 200);
    SetBytes(sci, kMixed);
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    sci.show();
    // The boxes are compared in screen coordinates, so the window has to be in place first.
    QVERIFY(QTest::qWaitForWindowExposed(&sci));
    QAccessibleTextInterface* pText = TextOf(&sci);
    QVERIFY(pText);
    const QString text = QString::fromUtf8(kMixed);
    const int nLineHeight = sci.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);

    // The first character of each piece is tested: the start of the text, a three-byte character,
    // one behind a surrogate pair, and one on the fourth line. Their offsets are 0, 8, 19 and 28.
    for (const QString& piece : {QStringLiteral("caf"), QStringLiteral("\u20ac"),
                                 QStringLiteral("smile"), QStringLiteral("end(x)")}) {
        const int nOffset = static_cast<int>(text.indexOf(piece));
        const QRect box = pText->characterRect(nOffset);
        QVERIFY2(box.width() > 0, qPrintable(piece));
        QCOMPARE(box.height(), nLineHeight);
        // The middle of the box is used because a point on its edge could belong to the
        // neighbouring character.
        QCOMPARE(pText->offsetAtPoint(box.center()), nOffset);
    }
    const int nLine0 = pText->characterRect(0).top();
    const int nLine3 =
        pText->characterRect(static_cast<int>(text.indexOf(QStringLiteral("end")))).top();
    QCOMPARE(nLine3 - nLine0, 3 * nLineHeight);
    // Scintilla gives points relative to the viewport, the accessible box is on the screen. The
    // position goes in the second argument of these messages; the first is unused.
    QCOMPARE(pText->characterRect(0).topLeft(),
             sci.viewport()->mapToGlobal(
                 QPoint(sci.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 0L),
                        sci.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, 0L))));
    // A point to the left of the viewport belongs to no character.
    QCOMPARE(pText->offsetAtPoint(sci.viewport()->mapToGlobal(QPoint(-5, 2))), -1);
}

void TestAccessible::changesAreReportedAsRanges()
{
    // A reader that follows the reports always knows the text: every insertion and
    // removal is reported once, where it happened, multi-byte text and undo included.
    QsciScintilla sci;
    sci.setUtf8(true);
    SetBytes(sci, kMixed);
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    sci.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sci));
    const ListeningAT at;
    // Taken once listening has begun. The bytes set earlier are not in the reports, so the replay
    // has to start from them.
    const QString start = sci.text();
    const long nSmile = kMixed.indexOf("smile");

    // Lets pending events run, then replays all reports since the start, not only the last step's.
    // An error in one step therefore also shows in those after it.
    const auto checkStep = [&](const char* step) {
        QCoreApplication::processEvents();
        QVERIFY2(Replay(start, &sci) == sci.text(),
                 qPrintable(QStringLiteral("%1: the reports say \"%2\", the text is \"%3\"")
                                .arg(QLatin1String(step), Replay(start, &sci), sci.text())));
    };
    // Six bytes go in at byte 24, but the report has to say four units at offset 19.
    sci.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(nSmile), "\xc3\xa9t\xc3\xa9 ");
    checkStep("insertion after a four-byte character");
    QCOMPARE(CountReports(QAccessible::TextInserted, &sci), 1);
    sci.SendScintilla(Sci::SCI_DELETERANGE, 3UL, 5L); // "\xc3\xa9 = " after "caf"
    checkStep("deletion across multi-byte characters");
    // Selects the first two lines. Replacing a selection is a removal followed by an insertion,
    // and both have to be reported in that order for the replay to fit.
    sci.SendScintilla(Sci::SCI_SETSEL, 0UL,
                      long(sci.SendScintilla(Sci::SCI_POSITIONFROMLINE, 2UL)));
    sci.SendScintilla(Sci::SCI_REPLACESEL, 0UL, "x\r\n");
    checkStep("replacement across lines");
    sci.undo();
    checkStep("undo");
    sci.redo();
    checkStep("redo");
    // Typing goes in at the caret, so it is first put at the end of the text.
    sci.SendScintilla(Sci::SCI_GOTOPOS, sci.SendScintilla(Sci::SCI_GETLENGTH));
    QTest::keyClicks(&sci, QStringLiteral("ab"));
    checkStep("typing");
    // Three changes with no event loop between them. Each report needs the offset that held at its
    // own change; one worked out later from the finished text would be wrong for the earlier
    // pieces.
    for (int n = 0; n < 3; ++n)
        sci.SendScintilla(Sci::SCI_APPENDTEXT, 6UL, "piece\n");
    checkStep("appends before the event loop runs");
    // Clearing only removes, so the number of insertions has to stay as it is here.
    const int nInserted = CountReports(QAccessible::TextInserted, &sci);
    sci.SendScintilla(Sci::SCI_CLEARALL);
    checkStep("clear");
    QCOMPARE(CountReports(QAccessible::TextInserted, &sci), nInserted);
    // QScintilla's own reports, with offsets of another kind, stay off.
    QCOMPARE(sci.SendScintilla(Sci::SCI_GETMODEVENTMASK) &
                 (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT),
             0L);

    // The caret, as it moves.
    SetBytes(sci, kMixed);
    // A byte position is given, while the report below is expected with the offset in UTF-16
    // units.
    sci.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(nSmile));
    const int nSmileOffset =
        static_cast<int>(QString::fromUtf8(kMixed).indexOf(QStringLiteral("smile")));
    // Retried with the event loop running, since the caret report may arrive after the call has
    // returned. The list is checked for being empty before its last entry is read.
    QTRY_VERIFY(!g_reported.empty() && g_reported.back().type == QAccessible::TextCaretMoved &&
                g_reported.back().nPosition == nSmileOffset);
}

void TestAccessible::nothingIsReportedWhileOff()
{
    // Without assistive technology no report is made: neither ours nor QScintilla's,
    // whose reports count the characters before every change.
    QsciScintilla sci;
    sci.setUtf8(true);
    CScintillaAccessible::Attach(&sci, CScintillaAccessible::Access::Editable);
    // ListeningAT would switch accessibility on, so the list and the handler are managed by hand
    // here.
    g_reported.clear();
    const CScintillaAccessible::ReportHandler previous =
        CScintillaAccessible::InstallReportHandler(&Record);
    sci.SendScintilla(Sci::SCI_APPENDTEXT, 6UL, "piece\n");
    sci.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 2L);
    // Gives a postponed report the chance to arrive before the counts are taken.
    QCoreApplication::processEvents();
    // Put back before the comparisons, because a failing QCOMPARE leaves the function at once.
    CScintillaAccessible::InstallReportHandler(previous);
    QCOMPARE(CountReports(QAccessible::TextInserted, &sci), 0);
    QCOMPARE(CountReports(QAccessible::TextRemoved, &sci), 0);
    // The counts cover only what passes through our handler. The mask shows that the editor does
    // not even announce insertions and deletions.
    QCOMPARE(sci.SendScintilla(Sci::SCI_GETMODEVENTMASK) &
                 (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT),
             0L);
}

void TestAccessible::turnedOnAfterTheWidgetsWereMade()
{
    // The main window, its pane and an editor are made, and asked for, before
    // assistive technology is on, as when a screen reader starts after the program.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pEditor =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Hello.java")), "class Hello {\n}\n"));
    QVERIFY(pEditor);
    COutputWnd* pPane = g_pMainFrame->GetOutputWnd();
    pPane->AppendText(QStringLiteral("Hello.java:1: error: ';' expected\n"));
    // This pointer is kept and used again after accessibility is switched on: the interface handed
    // out early has to go on following the pane.
    QAccessibleInterface* pPaneAccessible = QAccessible::queryAccessibleInterface(pPane);
    QVERIFY(pPaneAccessible && pPaneAccessible->textInterface());
    QCOMPARE(pPaneAccessible->text(QAccessible::Name), QStringLiteral("Output"));
    QVERIFY(pPaneAccessible->state().readOnly);
    QVERIFY(TextOf(pEditor));
    QVERIFY(QAccessible::queryAccessibleInterface(pEditor)->state().editable);

    const ListeningAT at;
    // Contains the line appended before listening began, which no report mentions.
    const QString paneBefore = pPane->text();
    pPane->AppendText(QStringLiteral("1 error\n"));
    QCoreApplication::processEvents();
    QCOMPARE(Replay(paneBefore, pPane), pPane->text());
    QCOMPARE(pPaneAccessible->textInterface()->text(0, -1), pPane->text());
    QVERIFY(pPaneAccessible->textInterface()->text(0, -1).contains(QStringLiteral("1 error")));

    const QString editorBefore = pEditor->text();
    pEditor->setFocus();
    // Position 13 is just behind the opening brace of "class Hello {".
    pEditor->SendScintilla(Sci::SCI_GOTOPOS, 13UL);
    QTest::keyClicks(pEditor, QStringLiteral(" int n;"));
    QCoreApplication::processEvents();
    // One report for each key: " int n;" has seven characters.
    QCOMPARE(CountReports(QAccessible::TextInserted, pEditor), 7);
    QCOMPARE(Replay(editorBefore, pEditor), pEditor->text());
    // The file was written with LF, but the editor holds CR LF after opening it, and the
    // accessible text shows what the editor holds.
    QCOMPARE(TextOf(pEditor)->text(0, -1), QStringLiteral("class Hello { int n;\r\n}\r\n"));
}

void TestAccessible::loadingIsQuiet()
{
    // A file is new as a whole when it opens: its pieces are not reported, its text is
    // there to read.
    AppFixture app;
    QVERIFY(app.Start());
    // Listening starts before the file is opened, so a report made during the load would be
    // counted.
    const ListeningAT at;
    QTemporaryDir dir;
    QByteArray source;
    // About 389,000 bytes, so that the load is a long one.
    for (int n = 0; n < 20000; ++n)
        source += "    int field" + QByteArray::number(n) + ";\n";
    CDravoltView* pEditor =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Big.java")), source));
    QVERIFY(pEditor);
    QCOMPARE(CountReports(QAccessible::TextInserted, pEditor), 0);
    QAccessibleTextInterface* pText = TextOf(pEditor);
    QVERIFY(pText);
    QCOMPARE(pText->characterCount(), pEditor->text().size());
    int nStart = 0;
    int nEnd = 0;
    // The text ends in ";\r\n", so three units before the end is the last semicolon. The end
    // itself would be on the empty line that follows.
    QCOMPARE(
        pText->textAtOffset(pText->characterCount() - 3, QAccessible::LineBoundary, &nStart, &nEnd),
        QStringLiteral("    int field19999;\r\n"));
    // Typing after the load is reported.
    pEditor->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
    QTest::keyClicks(pEditor, QStringLiteral("x"));
    QCoreApplication::processEvents();
    // Exactly one: the key press must not bring reports of the load with it.
    QCOMPARE(CountReports(QAccessible::TextInserted, pEditor), 1);
}

namespace
{
// What a screen reader could not say of the parts under pInterface: a part that takes the
// keyboard, or an item of a menu, the toolbar or the status bar, without a role or a name,
// or with a tab in its name.
void Unnamed(QAccessibleInterface* pInterface, const QString& path, bool bInBar,
             QStringList* pFaults)
{
    const QAccessible::Role role = pInterface->role();
    const QString name = pInterface->text(QAccessible::Name);
    const QString where = path + QStringLiteral(" > %1 '%2'").arg(int(role)).arg(name);
    const bool bItem =
        bInBar && (role == QAccessible::MenuItem || role == QAccessible::PushButton ||
                   role == QAccessible::CheckBox || role == QAccessible::StaticText ||
                   role == QAccessible::PopupMenu);
    if ((pInterface->state().focusable || bItem) && role != QAccessible::Separator) {
        if (role == QAccessible::NoRole)
            pFaults->append(QStringLiteral("no role: ") + where);
        if (name.trimmed().isEmpty())
            pFaults->append(QStringLiteral("no name: ") + where);
    }
    if (name.contains(QLatin1Char('\t')))
        pFaults->append(QStringLiteral("a tab: ") + where);
    const bool bBar = role == QAccessible::MenuBar || role == QAccessible::PopupMenu ||
                      role == QAccessible::ToolBar || role == QAccessible::StatusBar;
    for (int i = 0; i < pInterface->childCount(); ++i) {
        if (QAccessibleInterface* pChild = pInterface->child(i))
            Unnamed(pChild, where, bInBar || bBar, pFaults);
    }
}
} // namespace

void TestAccessible::partsAreNamed()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString project = WriteFile(dir.filePath(QStringLiteral("hello.vesk")),
                                      ProjectBytes({dir.filePath(QStringLiteral("Hello.java"))}));
    CDravoltView* pEditor =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Hello.java")), "class Hello {\n}\n"));
    QVERIFY(pEditor);
    app.App().OpenDocumentFile(project);
    ProcessEvents();
    app.Frame()->CommandBars().UpdateCmdUI();

    // The editor by its file, also once changed; the tree by what it shows, its hidden
    // header silent (not the column's number).
    QAccessibleInterface* pText = QAccessible::queryAccessibleInterface(pEditor);
    QCOMPARE(pText->text(QAccessible::Name), QStringLiteral("Hello.java"));
    pEditor->setFocus();
    QTest::keyClicks(pEditor, QStringLiteral("x"));
    ProcessEvents();
    QCOMPARE(pText->text(QAccessible::Name), QStringLiteral("Hello.java"));
    QAccessibleInterface* pTree =
        QAccessible::queryAccessibleInterface(g_pMainFrame->m_pProjectView);
    QCOMPARE(pTree->text(QAccessible::Name), QStringLiteral("Project"));
    QVERIFY(pTree->childCount() > 0);
    for (int i = 0; i < pTree->childCount(); ++i)
        QVERIFY(pTree->child(i)->text(QAccessible::Name) != QLatin1String("1"));

    // The lock panes say which lock they show and whether it is on.
    const int caps = app.Frame()->GetStatusPaneIndex(ID_INDICATOR_CAPS);
    QAccessibleInterface* pCaps =
        QAccessible::queryAccessibleInterface(app.Frame()->GetStatusPane(caps));
    QVERIFY(pCaps->text(QAccessible::Name).startsWith(QLatin1String("Caps Lock o")));

    // Everything of the window: menus (with their shortcuts as shortcuts), the toolbar,
    // the status panes, the panes and the editor.
    QStringList faults;
    Unnamed(QAccessible::queryAccessibleInterface(app.Frame()), QStringLiteral("main window"),
            false, &faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const auto* pNew = app.Frame()->CommandBars().GetCommandAction(ID_FILE_NEW);
    QCOMPARE(pNew->text(), QStringLiteral("&New"));
    QCOMPARE(pNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
