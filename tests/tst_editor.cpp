// The source editor in the running application: loading and saving bytes with the
// line-end conversion, the size limit, Save As, failed saves.

#include "TestSupport.h"

#include "editor/CDravoltDoc.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include "framework/CDocTemplate.h"
#include "framework/CRecentFileList.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Each template holds its own documents, so the sum over the templates is needed. It shows that a
// closed or refused file leaves no document behind. The application must have been started, since
// g_pApp is used unchecked.
int OpenDocumentCount()
{
    int n = 0;
    for (const auto& pTemplate : g_pApp->GetDocTemplates())
        n += static_cast<int>(pTemplate->GetDocuments().size());
    return n;
}

// Replaces the editor's text as typing would (an undoable change).
void SetEditorBytes(CDravoltView* pView, const QByteArray& bytes)
{
    // The new text is appended with its length, so it may hold NUL bytes; SCI_REPLACESEL takes
    // text that ends at the first NUL and serves here only to empty the editor.
    pView->SendScintilla(QsciScintillaBase::SCI_SELECTALL);
    pView->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, "");
    pView->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()),
                         bytes.constData());
}
} // namespace

// Each test starts the application, works on files in a temporary directory and compares three
// things: the bytes on disk, the editor's buffer and m_bUnixFormat, which links the two. Loading a
// file whose line ends are LF alone turns them into CR LF and sets the flag. While it is set,
// saving leaves out every CR; while it is clear, the buffer is written as it is.
class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void convertedFileOpensUnmodified();
    void editAfterSaveMarksModifiedAgain();
    void unixSaveKeepsEditorText();
    void editsAfterLoadingKeepTheBuffer_data();
    void editsAfterLoadingKeepTheBuffer();
    void saveWritesBothSidesOfTheGap_data();
    void saveWritesBothSidesOfTheGap();
    void maxSize_data();
    void maxSize();
    void realLimitRefused();
    void saveAs_data();
    void saveAs();
    void saveAsDialogRequest();
    void saveAsCancelled();
    void saveAsUnwritable_data();
    void saveAsUnwritable();
    void failedSaveKeepsOldFile();
};

// --- bytes in, the same bytes out ---------------------------------------------------

void TestEditor::roundTrip_data()
{
    // bytes is the file's content, which an unedited save must give back exactly. That is why a
    // file is converted only when dropping the CRs later restores it.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown"); // the editor's buffer after loading
    QTest::addColumn<bool>("unix");
    QTest::addColumn<bool>("utf8");

    const QByteArray lf("class A {\n    int x;\n}\n");
    QTest::newRow("LF only") << lf << QByteArray("class A {\r\n    int x;\r\n}\r\n") << true
                             << true;
    const QByteArray crlf("class A {\r\n}\r\n");
    QTest::newRow("CR LF") << crlf << crlf << false << true;
    // One line already ends in CR LF, so the file is not converted: a save without CRs would
    // change its first and last line ends.
    const QByteArray mixed("a\r\nb\nc\r\n");
    QTest::newRow("mixed") << mixed << mixed << false << true;
    // The single CR would be dropped by a Unix save, so the LF further on is left unconverted too.
    const QByteArray loneCr("a\rb\nc");
    QTest::newRow("lone CR") << loneCr << loneCr << false << true;
    QTest::newRow("LF, no final line end")
        << QByteArray("a\nb") << QByteArray("a\r\nb") << true << true;
    // Without any LF there is nothing to convert, and the file does not count as a Unix file.
    QTest::newRow("no line end") << QByteArray("abc") << QByteArray("abc") << false << true;
    QTest::newRow("empty") << QByteArray() << QByteArray() << false << true;
    // The lengths are given because a NUL would otherwise end the literal. The LF behind the NUL
    // is converted as well: two added CRs take 7 bytes to 9.
    QTest::newRow("NUL bytes, LF")
        << QByteArray("a\nb\0c\nd", 7) << QByteArray("a\r\nb\0c\r\nd", 9) << true << true;
    // Here the only LF comes after the NUL, and the file stays as it is, unlike the row above with
    // an LF in front.
    QTest::newRow("NUL, then LF") << QByteArray("ab\0c\nd", 6) << QByteArray("ab\0c\nd", 6) << false
                                  << true;
    // A CR after a NUL would be lost by the Unix save: the file stays as it is.
    QTest::newRow("NUL, then CR") << QByteArray("a\nb\0c\rd", 7) << QByteArray("a\nb\0c\rd", 7)
                                  << false << true;
    // C3 must be followed by a continuation byte, and FF and FE do not occur in UTF-8. The line
    // ends are converted all the same: encoding and line ends are judged separately.
    QTest::newRow("invalid UTF-8") << QByteArray("caf\xC3(\n\xFF\xFE\n")
                                   << QByteArray("caf\xC3(\r\n\xFF\xFE\r\n") << true << false;
    // E9 starts a three-byte sequence in UTF-8, but a space follows, so the text is not valid
    // UTF-8.
    QTest::newRow("Latin-1") << QByteArray("// caf\xE9 \xA7\r\n")
                             << QByteArray("// caf\xE9 \xA7\r\n") << false << false;
    QTest::newRow("UTF-8") << QByteArray("// caf\xC3\xA9 \xE2\x82\xAC\n")
                           << QByteArray("// caf\xC3\xA9 \xE2\x82\xAC\r\n") << true << true;
    // E2 calls for two more bytes and the file ends after one, so the text is not taken as UTF-8.
    QTest::newRow("cut UTF-8 at the end")
        << QByteArray("x\xE2\x82") << QByteArray("x\xE2\x82") << false << false;
}

void TestEditor::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    QFETCH(bool, unix);
    QFETCH(bool, utf8);

    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), bytes);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QCOMPARE(pView->GetBytes(), shown);
    QCOMPARE(bool(pView->m_bUnixFormat), unix);
    QCOMPARE(pView->isUtf8(), utf8);
    QVERIFY(!pView->GetDocument()->IsModified());

    // Saves although nothing was changed, so the file is written from the buffer and any loss on
    // the way in or out would show.
    app.Command(ID_FILE_SAVE);
    QCOMPARE(ReadFile(path), bytes);
    QCOMPARE(pView->GetBytes(), shown);
    QVERIFY(app.Prompts().asked.empty());
}

void TestEditor::convertedFileOpensUnmodified()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\nb\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QVERIFY(pView->m_bUnixFormat);
    QVERIFY(!pView->GetDocument()->IsModified());
    // The document and the editor control each have a modified state, and both must be clear after
    // the conversion.
    QVERIFY(!pView->isModified());
    // The conversion is part of loading: there is nothing to undo.
    QVERIFY(!pView->isUndoAvailable());
    QVERIFY(!app.IsEnabled(ID_EDIT_UNDO));
    // Closing asks nothing.
    app.Command(ID_FILE_CLOSE);
    QCOMPARE(OpenDocumentCount(), 0);
    QVERIFY(app.Prompts().asked.empty());
    // With the last document closed, the status bar is back at its idle text.
    QCOMPARE(app.Frame()->GetMessageText(), AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

void TestEditor::editAfterSaveMarksModifiedAgain()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "x\r\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    CDocument* pDoc = pView->GetDocument();
    // The text goes in at the caret, which starts at 0 and moves behind it: "a" gives "ax", and
    // the "b" added later follows the "a".
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "a");
    QVERIFY(pDoc->IsModified());
    app.Command(ID_FILE_SAVE);
    QVERIFY(!pDoc->IsModified());
    QCOMPARE(ReadFile(path), QByteArray("ax\r\n"));
    // This change comes after the save, so undoing it alone returns to the saved state. If the
    // undo took "a" back as well, the text would differ from the file again.
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "b");
    QVERIFY(pDoc->IsModified());
    // Undoing back to the saved text leaves the document unmodified.
    pView->undo();
    QVERIFY(!pDoc->IsModified());
}

void TestEditor::unixSaveKeepsEditorText()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\nb\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    // Enter gives CR LF in the editor; the file gets LF alone, and stray CRs go too.
    pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pView->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    // The length of 3 covers the CR in the middle, which is no part of a CR LF pair.
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3UL, "c\rd");
    const QByteArray text = pView->GetBytes();
    QCOMPARE(text, QByteArray("a\r\nb\r\n\r\nc\rd"));
    app.Command(ID_FILE_SAVE);
    // Each CR LF becomes LF and the single CR between c and d disappears.
    QCOMPARE(ReadFile(path), QByteArray("a\nb\n\ncd"));
    // The CRs are left out on the way to the file; the buffer itself is not converted back.
    QCOMPARE(pView->GetBytes(), text);
    QVERIFY(pView->m_bUnixFormat);
}

// --- no copy of the whole text -------------------------------------------------------

namespace
{
QByteArray Lines(int nLines, const char* pEnd)
{
    QByteArray bytes;
    for (int i = 0; i < nLines; ++i)
        bytes +=
            "    int value" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";" + pEnd;
    return bytes;
}

// Where the buffer's first byte lies, found without moving the gap or making room.
quintptr BufferAddress(const CDravoltView* pView)
{
    // A range of one byte cannot lie across the gap, so Scintilla has no reason to move text to
    // hand out the pointer. The text must not be empty.
    return static_cast<quintptr>(
        pView->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0UL, 1L));
}
} // namespace

void TestEditor::editsAfterLoadingKeepTheBuffer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF file") << Lines(20000, "\r\n");
    // The conversion adds 20000 CRs while loading, so the room to grow must still be there after
    // them.
    QTest::newRow("Unix file, converted") << Lines(20000, "\n");
    QTest::newRow("one line") << QByteArray("class A {}");
}

void TestEditor::editsAfterLoadingKeepTheBuffer()
{
    // The buffer has room to grow after loading: the first edits, at either end, do not
    // reallocate it (which copies the whole text and its styles).
    QFETCH(QByteArray, bytes);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), bytes));
    QVERIFY(pView);
    // Taken before the first edit. An equal address at the end means that the storage was not
    // replaced.
    const quintptr nBuffer = BufferAddress(pView);
    const QByteArray text = pView->GetBytes();
    pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 2UL, "xy");
    pView->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    // Inserting at 0 moves the gap from the end of the text to the start, the longest way, but
    // within the same storage.
    pView->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "// first\r\n");
    // The insertion leaves the gap behind its 10 bytes, so the first byte lies at the start of the
    // storage and the address can be compared.
    QCOMPARE(BufferAddress(pView), nBuffer);
    QCOMPARE(pView->GetBytes(), "// first\r\n" + text + "xy\r\n");
}

void TestEditor::saveWritesBothSidesOfTheGap_data()
{
    QTest::addColumn<bool>("unix");
    QTest::addColumn<int>("line"); // where the edit is made, -1: at the end
    // Makes six rows: each of the three places to edit, in both formats.
    for (const bool bUnix : {false, true}) {
        const char* pFormat = bUnix ? "Unix" : "CR LF";
        QTest::addRow("%s, edit at the start", pFormat) << bUnix << 0;
        QTest::addRow("%s, edit in the middle", pFormat) << bUnix << 500;
        QTest::addRow("%s, edit at the end", pFormat) << bUnix << -1;
    }
}

void TestEditor::saveWritesBothSidesOfTheGap()
{
    // An edit leaves the buffer's gap after it; saving writes the text on both sides of
    // the gap without moving it (which would copy the text after the edit).
    QFETCH(bool, unix);
    QFETCH(int, line);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray bytes = Lines(1000, unix ? "\n" : "\r\n");
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), bytes);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QCOMPARE(bool(pView->m_bUnixFormat), unix);
    // SCI_POSITIONFROMLINE gives the line's first byte; -1 is not looked up as a line but stands
    // for the end of the text.
    const long nPos = line < 0 ? pView->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)
                               : pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                      static_cast<uintptr_t>(line));
    pView->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<uintptr_t>(nPos), "Z\r\n");
    const long nGap = pView->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION);
    // The three bytes inserted put the gap right behind them, so the save below really finds text
    // on both sides when the edit is not at the end.
    QCOMPARE(nGap, nPos + 3);
    const QByteArray shown = pView->GetBytes();

    app.Command(ID_FILE_SAVE);
    QByteArray expected = shown;
    // The inserted line end is CR LF in either case, so in the Unix format its CR must be missing
    // from the file as well.
    if (unix)
        expected.replace("\r", "");
    QCOMPARE(ReadFile(path), expected);
    // Neither the save nor the GetBytes() call before it may have moved the gap.
    QCOMPARE(pView->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION), nGap);
    QCOMPARE(pView->GetBytes(), shown);
}

// --- the size limit -----------------------------------------------------------------

void TestEditor::maxSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("opens");
    QTest::newRow("exactly the limit") << 64 << true;
    QTest::newRow("one byte more") << 65 << false;
}

void TestEditor::maxSize()
{
    QFETCH(int, size);
    QFETCH(bool, opens);
    AppFixture app;
    QVERIFY(app.Start());
    const qint64 nOldMax = CDravoltView::nMaxSize;
    CDravoltView::nMaxSize = 64;
    QTemporaryDir dir;
    // LF ends: the limit is on the file's size, before the conversion.
    QByteArray bytes(size, 'x');
    for (int i = 9; i < size; i += 10)
        bytes[i] = '\n';
    const QString path = WriteFile(dir.filePath(QStringLiteral("Big.java")), bytes);
    CDravoltView* pView = app.OpenEditor(path);
    CDravoltView::nMaxSize = nOldMax;

    if (opens) {
        QVERIFY(pView);
        QCOMPARE(pView->GetBytes().size(), size + size / 10);
        QVERIFY(app.Prompts().asked.empty());
        return;
    }
    QVERIFY(!pView);
    QCOMPARE(OpenDocumentCount(), 0);
    QVERIFY(app.Frame()->MDIChildren().empty());
    // One message, the framework's, with OK only, naming the file.
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{QStringLiteral("The file %1 is too large to open.").arg(path)});
    QCOMPARE(app.Prompts().asked.front().nType & MB_TYPEMASK, UINT(MB_OK));
}

void TestEditor::realLimitRefused()
{
    // The size is known before anything is read: a sparse file one byte over the
    // limit is refused at once.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Huge.java"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(CDravoltView::kDefaultMaxSize + 1));
    file.close();
    QCOMPARE(CDravoltView::nMaxSize, CDravoltView::kDefaultMaxSize);
    QVERIFY(!app.OpenEditor(path));
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{AfxLoadString(AFX_IDP_FILE_TOO_LARGE).arg(path)});
}

// --- Save As ------------------------------------------------------------------------

void TestEditor::saveAs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("answer"); // the name typed into the dialog
    QTest::addColumn<bool>("box");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QByteArray>("saved");

    // Ticked on a CR LF file: no CR at all in the file, stray ones included.
    QTest::newRow("ticked on CR LF") << QByteArray("a\r\nb\r\n\rc") << QStringLiteral("B.java")
                                     << true << QStringLiteral("B.java") << QByteArray("a\nb\nc");
    // With the box cleared, a file that came with LF is saved as the editor shows it, with CR LF.
    QTest::newRow("cleared on converted")
        << QByteArray("a\nb\n") << QStringLiteral("B.java") << false << QStringLiteral("B.java")
        << QByteArray("a\r\nb\r\n");
    // The dialog's default extension is added to a name typed without one.
    QTest::newRow("no extension typed") << QByteArray("x\r\n") << QStringLiteral("Other") << false
                                        << QStringLiteral("Other.java") << QByteArray("x\r\n");
    // Saving under its own name has to work as well, and changes only the line ends.
    QTest::newRow("onto itself, ticked")
        << QByteArray("x\r\ny\r\n") << QStringLiteral("A.java") << true << QStringLiteral("A.java")
        << QByteArray("x\ny\n");
}

void TestEditor::saveAs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, answer);
    QFETCH(bool, box);
    QFETCH(QString, savedName);
    QFETCH(QByteArray, saved);

    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), bytes);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    const QByteArray shown = pView->GetBytes();

    // The file name and the state of the box are set up first, because the dialog runs inside the
    // command.
    app.Prompts().AnswerFile(dir.filePath(answer), box);
    app.Command(ID_FILE_SAVE_AS);
    const QString newPath = dir.filePath(savedName);
    QCOMPARE(ReadFile(newPath), saved);
    QCOMPARE(pView->GetDocument()->GetPathName(), newPath);
    QCOMPARE(pView->GetDocument()->GetTitle(), savedName);
    QCOMPARE(bool(pView->m_bUnixFormat), box);
    // The format chosen affects the file alone: the editor's text stays the same in each row.
    QCOMPARE(pView->GetBytes(), shown);
    QVERIFY(!pView->GetDocument()->IsModified());
    QCOMPARE(g_pApp->GetRecentFileList()->GetAt(0), newPath);
    // Unless the document was saved onto itself, the first file must not be touched.
    if (newPath != path)
        QCOMPARE(ReadFile(path), bytes);

    // Later saves keep the format chosen.
    pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pView->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    app.Command(ID_FILE_SAVE);
    // Enter adds CR LF to the buffer. In the Unix format only its LF arrives in the file, without
    // the dialog being asked again.
    QCOMPARE(ReadFile(newPath), saved + (box ? QByteArray("\n") : QByteArray("\r\n")));
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestEditor::saveAsDialogRequest()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("Hello.java")), "a\nb\n");
    QVERIFY(app.OpenEditor(path));
    // Cancelling is enough here: the request is recorded before it is answered, and only its
    // fields are of interest.
    app.Prompts().CancelFile();
    app.Command(ID_FILE_SAVE_AS);
    QCOMPARE(app.Prompts().asked.size(), size_t(1));
    // This refers to an entry of the list of prompts, so it is read before the next command adds
    // another entry.
    const FileDialogRequest& request = app.Prompts().asked.front().file;
    QVERIFY(!request.bOpenFileDialog);
    QCOMPARE(request.title, QStringLiteral("Save as"));
    QCOMPARE(request.defExt, QStringLiteral("java"));
    QCOMPARE(request.filter, QStringLiteral("Java Files (*.java)|*.java|All Files (*.*)|*.*||"));
    // Only these two flags are compared; others may be set.
    QCOMPARE(request.flags & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY),
             UINT(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
    QCOMPARE(request.checkBoxText, QStringLiteral("Unix Format"));
    QVERIFY(request.bCheckBox); // the converted file is in Unix format
    // Both paths are resolved first, since a temporary directory can be reached through a symbolic
    // link.
    QCOMPARE(QDir(request.initialDir).canonicalPath(), QDir(dir.path()).canonicalPath());
    QCOMPARE(request.fileName, QStringLiteral("Hello.java"));

    // A new document starts in the current directory with no name, and is a Linux file:
    // the box is ticked.
    app.Command(ID_FILE_NEW);
    app.Prompts().CancelFile();
    app.Command(ID_FILE_SAVE_AS);
    const FileDialogRequest& fresh = app.Prompts().asked.back().file;
    QVERIFY(fresh.fileName.isEmpty());
    QCOMPARE(fresh.initialDir, QDir::currentPath());
    QVERIFY(fresh.bCheckBox);
}

void TestEditor::saveAsCancelled()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\nb\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    app.Prompts().CancelFile();
    app.Command(ID_FILE_SAVE_AS);
    QCOMPARE(pView->GetDocument()->GetPathName(), path);
    QVERIFY(pView->m_bUnixFormat);
    // Cancelling must not create a file either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("A.java")});
    QCOMPARE(ReadFile(path), QByteArray("a\nb\n"));
}

void TestEditor::saveAsUnwritable_data()
{
    QTest::addColumn<bool>("readOnlyDir");
    QTest::newRow("below a plain file") << false;
    QTest::newRow("read-only directory") << true;
}

void TestEditor::saveAsUnwritable()
{
    QFETCH(bool, readOnlyDir);
    // Root may write to a read-only directory, so the save would succeed and the test would fail
    // for no good reason.
    if (readOnlyDir && geteuid() == 0)
        QSKIP("permissions do not hold for root");
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "x\r\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QString target;
    if (readOnlyDir) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        target = dir.filePath(QStringLiteral("locked/B.java"));
        // Without write permission on the directory no file can be created in it, while it can
        // still be entered and listed.
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // A path that leads through a plain file cannot be created by any user, so this row runs
        // for root too.
        WriteFile(dir.filePath(QStringLiteral("plain")), "not a directory");
        target = dir.filePath(QStringLiteral("plain/B.java"));
    }
    app.Prompts().AnswerFile(target, true);
    app.Command(ID_FILE_SAVE_AS);
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{QStringLiteral("Error creating the file !!!")});
    QCOMPARE(app.Prompts().asked.back().nType, UINT(MB_OK | MB_ICONINFORMATION));
    // No save: the document keeps its name; the format chosen stays.
    QCOMPARE(pView->GetDocument()->GetPathName(), path);
    // The file was loaded as CR LF with the flag clear, so a set flag here comes from the ticked
    // box, even though the save failed.
    QVERIFY(pView->m_bUnixFormat);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(ReadFile(path), QByteArray("x\r\n"));
    // Write permission is given back so that the temporary directory can be removed with its
    // content.
    if (readOnlyDir)
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// --- a failed save ------------------------------------------------------------------

void TestEditor::failedSaveKeepsOldFile()
{
    // A write that fails half way (as on a full disk: here the file size limit) leaves
    // the old file whole, and the editor keeps its text and its modified state.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray old("old\ntext\n");
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), old);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QByteArray big;
    // 20000 lines come to 260000 bytes even without their CRs, far above the 4096 allowed below,
    // so the write breaks off part of the way.
    for (int i = 0; i < 20000; ++i)
        big += "line of text\r\n";
    SetEditorBytes(pView, big);
    QVERIFY(pView->GetDocument()->IsModified());

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    // Going over the limit sends SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error that the save can report. This has to be in place before the
    // limit is.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    app.Command(ID_FILE_SAVE);
    // The limit holds for the whole process, so it is lifted before the checks, any of which may
    // return early. The handler follows only once the limit is gone.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(ReadFile(path), old);
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    // The message is a pattern with a place to fill in, so only the part before its first % sign
    // can be compared.
    QVERIFY(app.Prompts().MessageTexts().front().startsWith(
        AfxLoadString(AFX_IDP_FAILED_TO_SAVE_DOC).section(QLatin1Char('%'), 0, 0)));
    QCOMPARE(pView->GetBytes(), big);
    QVERIFY(pView->GetDocument()->IsModified());
    // The failed write must not leave a partly written file listed beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("A.java")});
}

// As the class is declared in this source file, its moc output must be included after it.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
