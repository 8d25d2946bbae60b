// Source files changed by other programs while they are open: read again, asked about,
// reported when deleted, and never overwritten by a save without a question.

#include "TestSupport.h"

#include "editor/CDiskWatcher.h"
#include "editor/CDravoltDoc.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{
using Sci = QsciScintillaBase;

const QByteArray kRead = "class A {\r\n    int a;\r\n    int b;\r\n    int c;\r\n}\r\n";
const QByteArray kOnDisk =
    "class A {\r\n    // changed elsewhere\r\n    int a;\r\n    int b;\r\n}\r\n";

// Changes the file as another program would.
void ChangeOnDisk(const QString& how, const QString& path)
{
    if (how == "rewritten") {
        WriteFile(path, kOnDisk);
    } else if (how == "replaced by a rename") {
        // As editors and version control write: a new file renamed over the old one.
        const QString beside = path + QStringLiteral(".new");
        WriteFile(beside, kOnDisk);
        QVERIFY(::rename(QFile::encodeName(beside).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else if (how == "deleted") {
        QVERIFY(QFile::remove(path));
    } else if (how == "now a folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (how == "now a named pipe") {
        QVERIFY(QFile::remove(path));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
}

long CaretLine(CDravoltView* pView)
{
    return pView->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                pView->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

void PutCaretOnLine(CDravoltView* pView, long nLine)
{
    pView->SendScintilla(Sci::SCI_GOTOLINE, nLine);
}

void Type(CDravoltView* pView, const char* text)
{
    pView->SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(qstrlen(text)), text);
}

void CheckFiles()
{
    QVERIFY(CDiskWatcher::Instance());
    CDiskWatcher::Instance()->CheckNow();
    ProcessEvents();
}

// An application with one editor on A.java, its caret on the fourth line.
class EditorFixture
{
public:
    bool Start()
    {
        if (!m_dir.isValid() || !app.Start())
            return false;
        path = WriteFile(m_dir.filePath(QStringLiteral("A.java")), kRead);
        pView = app.OpenEditor(path);
        if (!pView)
            return false;
        PutCaretOnLine(pView, 3);
        return true;
    }
    CDocument* Doc() const { return pView->GetDocument(); }

    AppFixture app;
    QString path;
    CDravoltView* pView = nullptr;

private:
    QTemporaryDir m_dir;
};
} // namespace

class TestDiskChanges : public QObject
{
    Q_OBJECT
private slots:
    void changeOnDisk_data();
    void changeOnDisk();
    void saveAfterChangeOnDisk_data();
    void saveAfterChangeOnDisk();
    void ownSaveIsNoChange();
    void reloadKeepsEachWindowsLine();
    void failedReloadKeepsTheText();
    void deletedFileComesBack();
    void openedByARelativePath();
    void watcherNoticesByItself();
    void activationChecksWithoutNotifications();
};

void TestDiskChanges::changeOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer"); // to the question whether to read the file again
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("status");

    const QByteArray edited = "x" + kRead;
    const QString reloaded = QStringLiteral("has been read again");
    const QString deleted = QStringLiteral("was deleted on disk");
    const QString idle = QStringLiteral("For Help, press F1");
    QTest::newRow("unmodified, untouched")
        << "untouched" << false << 0 << false << kRead << false << idle;
    QTest::newRow("unmodified, rewritten")
        << "rewritten" << false << 0 << false << kOnDisk << false << reloaded;
    QTest::newRow("unmodified, replaced by a rename")
        << "replaced by a rename" << false << 0 << false << kOnDisk << false << reloaded;
    QTest::newRow("unmodified, deleted")
        << "deleted" << false << 0 << false << kRead << true << deleted;
    QTest::newRow("modified, rewritten, read again")
        << "rewritten" << true << int(IDYES) << true << kOnDisk << false << idle;
    QTest::newRow("modified, rewritten, kept")
        << "rewritten" << true << int(IDNO) << true << edited << true << idle;
    QTest::newRow("modified, replaced by a rename, kept")
        << "replaced by a rename" << true << int(IDNO) << true << edited << true << idle;
    QTest::newRow("modified, deleted")
        << "deleted" << true << 0 << false << edited << true << deleted;
    // Something else under its name is said as what it is.
    QTest::newRow("unmodified, now a folder")
        << "now a folder" << false << 0 << false << kRead << true
        << QStringLiteral("The file %1 is now a folder; its text is still here.");
    QTest::newRow("modified, now a named pipe")
        << "now a named pipe" << true << 0 << false << edited << true
        << QStringLiteral("The file %1 is now a named pipe; its text is still here.");
}

void TestDiskChanges::changeOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QByteArray, text);
    QFETCH(bool, modified);
    QFETCH(QString, status);
    EditorFixture editor;
    QVERIFY(editor.Start());
    status = status.arg(editor.path);
    if (edited) {
        editor.pView->SendScintilla(Sci::SCI_DOCUMENTSTART);
        Type(editor.pView, "x");
        PutCaretOnLine(editor.pView, 3);
    }
    ChangeOnDisk(change, editor.path);
    if (answer)
        editor.app.Prompts().AnswerMessage(answer);
    CheckFiles();

    const QStringList questions = editor.app.Prompts().MessageTexts();
    QCOMPARE(questions.size(), qsizetype(asked ? 1 : 0));
    if (asked)
        QVERIFY(questions.constFirst().startsWith(
            QStringLiteral("The file %1 was changed on disk by another program.")
                .arg(editor.path)));
    QVERIFY(editor.app.Prompts().unexpected.empty());
    QCOMPARE(editor.pView->GetBytes(), text);
    QCOMPARE(bool(editor.Doc()->IsModified()), modified);
    QCOMPARE(CaretLine(editor.pView), 3L);
    QVERIFY2(editor.app.Frame()->GetMessageText().contains(status),
             qPrintable(editor.app.Frame()->GetMessageText()));
    // Told once: the same state of the file asks and reports nothing more.
    editor.app.Frame()->SetStatusText(QString());
    CheckFiles();
    QCOMPARE(editor.app.Prompts().MessageTexts().size(), questions.size());
    QCOMPARE(editor.pView->GetBytes(), text);
    QVERIFY(editor.app.Frame()->GetMessageText().isEmpty());
}

void TestDiskChanges::saveAfterChangeOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("file");
    const QByteArray edited = "x" + kRead;
    const QString changed =
        QStringLiteral("was changed on disk by another program since it was read");
    const QString deleted = QStringLiteral("was deleted on disk.\nSave it again?");
    QTest::newRow("rewritten, saved") << "rewritten" << int(IDYES) << changed << edited;
    QTest::newRow("rewritten, not saved") << "rewritten" << int(IDNO) << changed << kOnDisk;
    QTest::newRow("replaced by a rename, not saved")
        << "replaced by a rename" << int(IDNO) << changed << kOnDisk;
    QTest::newRow("deleted, saved") << "deleted" << int(IDYES) << deleted << edited;
    QTest::newRow("deleted, not saved") << "deleted" << int(IDNO) << deleted << QByteArray();
    QTest::newRow("untouched") << "untouched" << 0 << QString() << edited;
    // Not asked whether to save: the save says why it cannot be made.
    QTest::newRow("now a folder") << "now a folder" << 0
                                  << QStringLiteral("It is a folder, not a file.") << QByteArray();
}

void TestDiskChanges::saveAfterChangeOnDisk()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QByteArray, file);
    EditorFixture editor;
    QVERIFY(editor.Start());
    editor.pView->SendScintilla(Sci::SCI_DOCUMENTSTART);
    Type(editor.pView, "x");
    // Saved before any check has seen the change: the save itself notices it.
    ChangeOnDisk(change, editor.path);
    if (answer)
        editor.app.Prompts().AnswerMessage(answer);
    editor.app.Command(ID_FILE_SAVE);
    const QStringList questions = editor.app.Prompts().MessageTexts();
    QCOMPARE(questions.size(), qsizetype(question.isEmpty() ? 0 : 1));
    if (!question.isEmpty())
        QVERIFY2(questions.constFirst().contains(question), qPrintable(questions.constFirst()));
    QCOMPARE(ReadFile(editor.path), file);
    const bool bSaved = file.startsWith('x');
    QCOMPARE(bool(editor.Doc()->IsModified()), !bSaved);
    if (!bSaved)
        return;
    // Once saved, the file is the editor's again: neither a check nor the next save
    // asks.
    CheckFiles();
    Type(editor.pView, "y");
    editor.app.Command(ID_FILE_SAVE);
    QCOMPARE(editor.app.Prompts().MessageTexts(), questions);
    QCOMPARE(ReadFile(editor.path), "xy" + kRead);
}

void TestDiskChanges::ownSaveIsNoChange()
{
    // Save As too: the new file is the one compared from then on.
    EditorFixture editor;
    QVERIFY(editor.Start());
    Type(editor.pView, "x");
    editor.app.Command(ID_FILE_SAVE);
    const QString other = editor.path + QStringLiteral(".copy.java");
    editor.app.Prompts().AnswerFile(other, false);
    editor.app.Command(ID_FILE_SAVE_AS);
    QCOMPARE(editor.Doc()->GetPathName(), other);
    CheckFiles();
    // The file read first is not the editor's any more: its change is nothing to it.
    WriteFile(editor.path, kOnDisk);
    CheckFiles();
    QVERIFY(editor.app.Prompts().asked.size() == 1); // the Save As dialog
    QCOMPARE(editor.pView->GetBytes(), ReadFile(other));
    QVERIFY(!editor.Doc()->IsModified());
}

void TestDiskChanges::reloadKeepsEachWindowsLine()
{
    EditorFixture editor;
    QVERIFY(editor.Start());
    editor.app.Command(ID_WINDOW_NEW);
    auto* pSecond = dynamic_cast<CDravoltView*>(editor.Doc()->GetViews().at(1));
    QVERIFY(pSecond);
    PutCaretOnLine(pSecond, 1);
    // The new text is shorter: a caret past its end goes to its last line.
    PutCaretOnLine(editor.pView, 5);
    WriteFile(editor.path, "a\nb\nc\n");
    CheckFiles();
    QCOMPARE(editor.pView->GetBytes(), QByteArray("a\r\nb\r\nc\r\n"));
    QVERIFY(editor.pView->m_bUnixFormat && pSecond->m_bUnixFormat);
    QCOMPARE(CaretLine(pSecond), 1L);
    QCOMPARE(CaretLine(editor.pView), 3L);
    QVERIFY(!editor.Doc()->IsModified());
    // Saved, the file read again keeps its own line ends.
    Type(pSecond, "z");
    editor.app.Command(ID_FILE_SAVE);
    QCOMPARE(ReadFile(editor.path), QByteArray("a\nzb\nc\n"));
}

void TestDiskChanges::failedReloadKeepsTheText()
{
    EditorFixture editor;
    QVERIFY(editor.Start());
    const qint64 nOldMax = CDravoltView::nMaxSize;
    CDravoltView::nMaxSize = kRead.size();
    WriteFile(editor.path, kRead + "// longer now\r\n");
    CheckFiles();
    CDravoltView::nMaxSize = nOldMax;
    QCOMPARE(editor.app.Prompts().MessageTexts(),
             QStringList{QStringLiteral("The file %1 is too large to open.").arg(editor.path)});
    QCOMPARE(editor.pView->GetBytes(), kRead);
    // Not the file's text any more: closing asks; the same file is not tried again.
    QVERIFY(editor.Doc()->IsModified());
    CheckFiles();
    QCOMPARE(editor.app.Prompts().MessageTexts().size(), qsizetype(1));
}

void TestDiskChanges::deletedFileComesBack()
{
    // Deleted, then put back (a checkout): an editor without changes reads it again.
    EditorFixture editor;
    QVERIFY(editor.Start());
    ChangeOnDisk(QStringLiteral("deleted"), editor.path);
    CheckFiles();
    QVERIFY(editor.Doc()->IsModified());
    WriteFile(editor.path, kOnDisk);
    CheckFiles();
    QCOMPARE(editor.pView->GetBytes(), kOnDisk);
    QVERIFY(!editor.Doc()->IsModified());
    QVERIFY(editor.app.Prompts().asked.empty());
}

void TestDiskChanges::openedByARelativePath()
{
    // A file named relative to the current folder (as on a command line) is the same
    // file for the comparison as its full path.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    WriteFile(dir.filePath("A.java"), kRead);
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = app.OpenEditor(QStringLiteral("A.java"));
    QDir::setCurrent(oldCurrent);
    QVERIFY(pView);
    WriteFile(dir.filePath("A.java"), kOnDisk);
    CheckFiles();
    QCOMPARE(pView->GetBytes(), kOnDisk);
}

void TestDiskChanges::watcherNoticesByItself()
{
    EditorFixture editor;
    QVERIFY(editor.Start());
    QTRY_VERIFY(CDiskWatcher::Instance()->WatchedPaths().contains(editor.path));
    WriteFile(editor.path, kOnDisk);
    QTRY_COMPARE_WITH_TIMEOUT(editor.pView->GetBytes(), kOnDisk, 10000);
    // Replaced by a rename, the new file is watched in its turn.
    ChangeOnDisk(QStringLiteral("replaced by a rename"), editor.path);
    WriteFile(editor.path + QStringLiteral(".tmp"), kRead);
    QVERIFY(::rename(QFile::encodeName(editor.path + QStringLiteral(".tmp")).constData(),
                     QFile::encodeName(editor.path).constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(editor.pView->GetBytes(), kRead, 10000);
    WriteFile(editor.path, kOnDisk + "// again\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(editor.pView->GetBytes(), kOnDisk + "// again\r\n", 10000);
    QVERIFY(editor.app.Prompts().asked.empty());
}

// Without a notification (a file system that gives none, a system out of watches) the
// change is found when the program is active again.
void TestDiskChanges::activationChecksWithoutNotifications()
{
    EditorFixture editor;
    QVERIFY(editor.Start());
    CDiskWatcher* pWatcher = CDiskWatcher::Instance();
    auto* pNotifications = pWatcher->findChild<QFileSystemWatcher*>();
    QVERIFY(pNotifications);
    const QSignalBlocker noNotifications(pNotifications);
    QTRY_VERIFY(!pWatcher->IsCheckPending());
    WriteFile(editor.path, kOnDisk);
    ProcessEvents();
    QVERIFY(!pWatcher->IsCheckPending());
    QCOMPARE(editor.pView->GetBytes(), kRead);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!pWatcher->IsCheckPending());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(editor.pView->GetBytes(), kOnDisk);
    QCOMPARE(CaretLine(editor.pView), 3L);
    QVERIFY(editor.app.Prompts().asked.empty());
}

QTEST_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"
