// Saving writes into what the user named: an ordinary file replaced atomically with its
// owner, group and mode; a file with other names, of an owner this user cannot give, or
// in a folder that takes no new file, written in place; anything but a regular file
// never written. A full disk says so and leaves the old text, and a Save As that fails
// leaves no empty file behind.

#include "OtherUser.h"
#include "SmallDisk.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "framework/CDocument.h"
#include "framework/CRecentFileList.h"
#include "framework/CSaveFile.h"
#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/FrameworkIds.h"
#include "framework/StringTable.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The defaults describe a save whose open() failed: no way chosen, nothing written.
struct Saved {
    bool bOk = false;
    QString error;
    CSaveFile::Way way = CSaveFile::Way::None;
};

// One whole save as the program does it: open, write, commit. The way is read after open(), which
// is where it gets decided, and the error text last, so that it covers a failure at any of the
// steps.
Saved Save(const QString& path, const QByteArray& bytes)
{
    CSaveFile file(path);
    Saved result;
    if (file.open(QIODevice::WriteOnly)) {
        result.way = file.GetWay();
        // commit() is reached only when every byte was accepted; after a short write the file is
        // cancelled instead, so a partial text is never committed.
        result.bOk = file.write(bytes) == bytes.size() && file.commit();
        if (!result.bOk)
            file.cancelWriting();
    }
    result.error = file.ErrorText();
    return result;
}

// What the tests compare before and after a save. An ino of 0 means that there was nothing at the
// path.
struct Inode {
    ino_t ino = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0; // type and permission bits
    nlink_t links = 0;
};

// With bFollow a symbolic link gives the file it leads to, without it the link itself. A path that
// cannot be examined gives the all-zero default, which callers use as "not there".
Inode InodeOf(const QString& path, bool bFollow = true)
{
    struct stat st {
    };
    const QByteArray name = EncodeFileName(path);
    if ((bFollow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return {};
    return Inode{st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

// Every name in a folder, hidden ones included: a temporary file left behind shows.
QStringList Names(const QString& dir)
{
    // QDir::System is needed to have pipes, sockets and dangling links listed as well. The order
    // by name lets two lists be compared directly.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// 13 and 25 bytes: the different lengths make a leftover tail visible. The full disk tests repeat
// kNew 20000 times, which is 500,000 bytes.
const QByteArray kOld = "class Old {}\n";
const QByteArray kNew = "class New { int added; }\n";
} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private slots:
    void replacesOrdinaryFiles_data();
    void replacesOrdinaryFiles();
    void refusesWhatIsNoRegularFile_data() { SpecialFiles::AddRows(); }
    void refusesWhatIsNoRegularFile();
    void hardLinkKeepsEveryName();
    void leftoverOfAKilledReplaceGoes();
    void anotherOwnerSavedByRoot();
    void anotherOwnerSavedByAUser();
    void readOnlyFolder();
    void fullDisk_data();
    void fullDisk();

    void editorSavesIntoWhatItOpened();
    void editorRefusesAFileTurnedIntoAPipe();
    void saveAsOntoAFullDisk();
    void projectEntryBytesReachTheFile();
};

// The body looks for words inside these strings: anything containing "link" gets a symbolic link,
// and only "new" and "dangling link" start without the target.
void TestSaving::replacesOrdinaryFiles_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("new file") << "new";
    QTest::newRow("ordinary file, mode 0640") << "ordinary";
    QTest::newRow("symbolic link to a file") << "link";
    QTest::newRow("link to a link to a file") << "link to link";
    QTest::newRow("link to a file not made yet") << "dangling link";
}

void TestSaving::replacesOrdinaryFiles()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    const QString target = dir.filePath("Real.java");
    QString path = target;
    if (setup != "new" && setup != "dangling link") {
        WriteFile(target, kOld);
        // 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that
        // was not carried over shows.
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    if (setup.contains("link")) {
        path = dir.filePath("Link.java");
        // The link's text is relative and is resolved from the folder the link lies in. In the
        // dangling row it names a file that the save itself has to create.
        QVERIFY(::symlink("Real.java", EncodeFileName(path).constData()) == 0);
        if (setup == "link to link") {
            path = dir.filePath("Second.java");
            QVERIFY(::symlink("Link.java", EncodeFileName(path).constData()) == 0);
        }
    }
    // Taken once the setup is complete, so the save is the only thing that can change them.
    // before.ino is 0 in the two rows that start without a target.
    const QStringList namesBefore = Names(dir.path());
    const Inode before = InodeOf(target);

    const Saved saved = Save(path, kNew);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(ReadFile(target), kNew);
    const Inode after = InodeOf(target);
    QVERIFY(S_ISREG(after.mode));
    if (before.ino) {
        // A new file renamed over the old one, with the old one's mode.
        QCOMPARE(int(saved.way), int(CSaveFile::Way::Replace));
        QVERIFY(after.ino != before.ino);
        QCOMPARE(after.mode & 07777, mode_t(0640));
        QCOMPARE(after.uid, before.uid);
        QCOMPARE(after.gid, before.gid);
    } else {
        QCOMPARE(int(saved.way), int(CSaveFile::Way::NewFile));
        // The umask can only be read by setting it, so it is put back at once. With 022 a new file
        // gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(after.mode & 07777, mode_t(0666 & ~mask));
    }
    // Links stay links; nothing else appears beside the file.
    if (path != target)
        QVERIFY(S_ISLNK(InodeOf(path, false).mode));
    // The names from before, plus the target if the save made it: {Link.java} becomes {Link.java,
    // Real.java} in the dangling row. Sorted again because Names() returns them sorted.
    QStringList expected = namesBefore;
    if (!expected.contains("Real.java"))
        expected = QStringList(expected << "Real.java");
    expected.sort();
    QCOMPARE(Names(dir.path()), expected);
}

void TestSaving::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    // Opening a named pipe to write can block until somebody reads from it, so the guard is in
    // place before any special file is touched.
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    // The entry itself is examined, not what it may lead to. An unchanged inode and mode
    // afterwards mean that it was neither replaced nor given other permissions.
    const Inode before = InodeOf(path, false);
    const QStringList names = Names(files.Folder());
    const Saved saved = Save(path, kNew);
    QVERIFY(!saved.bOk);
    // Only the ending is common to all kinds; the start names the kind, as in "It is a named pipe,
    // not a file."
    QVERIFY2(saved.error.endsWith("not a file."), qPrintable(saved.error));
    const Inode after = InodeOf(path, false);
    QCOMPARE(after.ino, before.ino);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(Names(files.Folder()), names);
}

// Renaming a new file over one name would leave the other name with the old text, so a file with
// two links has to be written in place.
void TestSaving::hardLinkKeepsEveryName()
{
    QTemporaryDir dir;
    const QString first = WriteFile(dir.filePath("A.java"), kOld);
    const QString second = dir.filePath("other/B.java");
    QVERIFY(QDir().mkpath(dir.filePath("other")));
    QVERIFY(::link(EncodeFileName(first).constData(), EncodeFileName(second).constData()) == 0);
    const Inode before = InodeOf(first);

    // 25,000 bytes now and 13 in the second save: if the file were not cut to length, 24,987 bytes
    // of the longer text would remain.
    const QByteArray longer = kNew.repeated(1000);
    Saved saved = Save(first, longer);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(int(saved.way), int(CSaveFile::Way::InPlace));
    QCOMPARE(ReadFile(second), longer);
    // And shorter again: the rest of the longer text goes.
    saved = Save(second, kOld);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(ReadFile(first), kOld);
    QCOMPARE(InodeOf(first).ino, before.ino);
    QCOMPARE(InodeOf(first).links, nlink_t(2));
    QCOMPARE(Names(dir.path()), (QStringList{"A.java", "other"}));
}

// A replace killed between naming its complete file and the rename left that file
// beside the source. The next save that succeeds removes it, and nothing else: not a
// file a live save holds, one with another name, a link, another user's, another
// source's, nor a name a save does not give.
void TestSaving::leftoverOfAKilledReplaceGoes()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath("A.java"), kOld);
    WriteFile(dir.filePath(".A.java.vesk-k1lled00"), kNew);
    const QString inUse = WriteFile(dir.filePath(".A.java.vesk-inuse000"), kNew);
    const int fdInUse = ::open(EncodeFileName(inUse).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fdInUse >= 0);
    QCOMPARE(::flock(fdInUse, LOCK_EX | LOCK_NB), 0);
    const QString linked = WriteFile(dir.filePath(".A.java.vesk-linked00"), kNew);
    QCOMPARE(::link(EncodeFileName(linked).constData(),
                    EncodeFileName(dir.filePath("kept.java")).constData()),
             0);
    QCOMPARE(::symlink("A.java", EncodeFileName(dir.filePath(".A.java.vesk-symlink0")).constData()),
             0);
    WriteFile(dir.filePath(".B.java.vesk-k1lled00"), kNew);
    WriteFile(dir.filePath(".A.java.vesk-k1lled"), kNew);
    WriteFile(dir.filePath(".A.java.vesk-K1LLED00"), kNew);
    QStringList kept = {".A.java.vesk-K1LLED00",
                        ".A.java.vesk-inuse000",
                        ".A.java.vesk-k1lled",
                        ".A.java.vesk-linked00",
                        ".A.java.vesk-symlink0",
                        ".B.java.vesk-k1lled00",
                        "A.java",
                        "kept.java"};
    if (::geteuid() == 0) {
        const QString theirs = WriteFile(dir.filePath(".A.java.vesk-theirs00"), kNew);
        QCOMPARE(::chown(EncodeFileName(theirs).constData(), kOtherUserId, kOtherUserId), 0);
        kept << ".A.java.vesk-theirs00";
        kept.sort();
    }

    const Saved saved = Save(path, kNew);
    ::close(fdInUse);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(int(saved.way), int(CSaveFile::Way::Replace));
    QCOMPARE(ReadFile(path), kNew);
    QCOMPARE(Names(dir.path()), kept);
    // The next save, with the lock let go, takes that one too.
    QVERIFY(Save(path, kOld).bOk);
    kept.removeOne(".A.java.vesk-inuse000");
    QCOMPARE(Names(dir.path()), kept);
}

// Root can give the new file to the old owner, so here a foreign owner is no obstacle to
// replacing. Mode 0604 is one that no usual umask produces.
void TestSaving::anotherOwnerSavedByRoot()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another owner needs root");
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath("Theirs.java"), kOld);
    QVERIFY(::chown(EncodeFileName(path).constData(), kOtherUserId, kOtherUserId) == 0);
    QVERIFY(::chmod(EncodeFileName(path).constData(), 0604) == 0);
    const Saved saved = Save(path, kNew);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(int(saved.way), int(CSaveFile::Way::Replace));
    const Inode after = InodeOf(path);
    QCOMPARE(after.uid, uid_t(kOtherUserId));
    QCOMPARE(after.gid, gid_t(kOtherUserId));
    QCOMPARE(after.mode & 07777, mode_t(0604));
    QCOMPARE(ReadFile(path), kNew);
}

void TestSaving::anotherOwnerSavedByAUser()
{
    // A file of root's that the other user may write, in a folder they may write: a
    // replace would make it theirs, so it is written in place.
    const QByteArray handed = qgetenv("VESK_TEST_SAVE_PATH");
    // This function runs twice. Root prepares the file and starts the same test again as the other
    // user, who lands in this branch and finds the path in the environment. Without a path the
    // test was started by an ordinary user and there is nothing to save.
    if (::geteuid() != 0) {
        if (handed.isEmpty())
            QSKIP("needs root to make a file of another owner; runs as root");
        const Saved saved = Save(QFile::decodeName(handed), kNew);
        QVERIFY2(saved.bOk, qPrintable(saved.error));
        QCOMPARE(int(saved.way), int(CSaveFile::Way::InPlace));
        return;
    }
    QTemporaryDir dir;
    // QTemporaryDir makes its folder private to its owner. Opened to all, it would accept a new
    // file from the other user, so the owner of the file is the only reason left for writing in
    // place.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = WriteFile(dir.filePath("Roots.java"), kOld);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    const Inode before = InodeOf(path);
    qputenv("VESK_TEST_SAVE_PATH", QFile::encodeName(path));
    QString output;
    QString skip;
    const bool bPassed = RunCurrentTestAsOtherUser(&output, &skip);
    // Removed before any check can leave the function, so that later tests do not inherit it.
    qunsetenv("VESK_TEST_SAVE_PATH");
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    QVERIFY2(bPassed, qPrintable(output));
    const Inode after = InodeOf(path);
    // The other user's run only sees its own result; root then confirms that the same inode, owner
    // and mode carry the new text.
    QCOMPARE(after.ino, before.ino);
    QCOMPARE(after.uid, uid_t(0));
    QCOMPARE(after.mode & 07777, mode_t(0666));
    QCOMPARE(ReadFile(path), kNew);
    QCOMPARE(Names(dir.path()), QStringList{"Roots.java"});
}

void TestSaving::readOnlyFolder()
{
    // Permission bits do not stop root, so as root the test would prove nothing.
    AS_OTHER_USER_WHEN_ROOT();
    QTemporaryDir dir;
    const QString writable = WriteFile(dir.filePath("Mine.java"), kOld);
    const QString readOnly = WriteFile(dir.filePath("Locked.java"), kOld);
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    // Done after both files exist: the folder can now be listed and entered, but takes no new
    // name, which rules out a temporary file and a rename.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const Inode before = InodeOf(writable);

    // The writable file is written in place; the other cannot be written at all.
    const Saved saved = Save(writable, kNew.repeated(3));
    const Saved refused = Save(readOnly, kNew);
    // Restored before the first check, since a failing check returns at once and the temporary
    // folder could then not be emptied.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(saved.bOk, qPrintable(saved.error));
    QCOMPARE(int(saved.way), int(CSaveFile::Way::InPlace));
    QCOMPARE(ReadFile(writable), kNew.repeated(3));
    QCOMPARE(InodeOf(writable).ino, before.ino);
    QVERIFY(!refused.bOk);
    QCOMPARE(refused.error, QString("Permission denied."));
    QCOMPARE(ReadFile(readOnly), kOld);
}

// One row for each way of writing: an ordinary file is replaced, one with two names is written in
// place, and a new one is created.
void TestSaving::fullDisk_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("ordinary file") << "ordinary";
    QTest::newRow("file with two names") << "hard link";
    QTest::newRow("new file") << "new";
}

void TestSaving::fullDisk()
{
    QFETCH(QString, setup);
    SmallDisk disk(256 * 1024);
    if (disk.Path().isEmpty())
        QSKIP(qPrintable(disk.WhyNot()));
    const QString path = disk.Path() + "/A.java";
    if (setup != "new")
        WriteFile(path, kOld);
    if (setup == "hard link")
        QVERIFY(::link(EncodeFileName(path).constData(),
                       EncodeFileName(disk.Path() + "/B.java").constData()) == 0);
    // Filled after the files are made and before the names are taken, so whatever filling adds is
    // in both lists.
    QVERIFY(disk.Fill());
    const QStringList names = Names(disk.Path());

    // 500,000 bytes do not fit on a disk of 262,144 even when it is empty, so the save cannot
    // succeed by luck.
    const Saved saved = Save(path, kNew.repeated(20000));
    QVERIFY(!saved.bOk);
    QCOMPARE(saved.error, QString("The disk is full."));
    // In the row with two names the file is written in place, so the old text survives only if it
    // is not given up before there is room for the new one.
    if (setup == "new")
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(ReadFile(path), kOld);
    QCOMPARE(Names(disk.Path()), names);
}

// --- through the editor ----------------------------------------------------------------

void TestSaving::editorSavesIntoWhatItOpened()
{
    // A source with a second name, opened through a symbolic link: Save writes the one
    // file, and every name shows the new text.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    // Three names lead to one file: src/A.java and B.java are hard links, and Link.java points to
    // the first. The save goes through the link and is read back through B.java.
    const QString real = WriteFile(dir.filePath("src/A.java"), kOld);
    const QString other = dir.filePath("B.java");
    QVERIFY(::link(EncodeFileName(real).constData(), EncodeFileName(other).constData()) == 0);
    const QString link = dir.filePath("Link.java");
    QVERIFY(::symlink("src/A.java", EncodeFileName(link).constData()) == 0);
    CDravoltView* pView = app.OpenEditor(link);
    QVERIFY(pView);
    // SCI_ADDTEXT inserts at the caret, which therefore has to be at the end first; 3 is the
    // length of the text in bytes.
    pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3, "//\n");
    QVERIFY(pView->GetDocument()->DoFileSave());
    QCOMPARE(ReadFile(other), kOld + "//\n");
    QVERIFY(S_ISLNK(InodeOf(link, false).mode));
    QCOMPARE(InodeOf(real).links, nlink_t(2));
    // Saving through a link must not pass for a file changed on disk, which would have asked a
    // question.
    QVERIFY(app.Prompts().asked.empty());
}

void TestSaving::editorRefusesAFileTurnedIntoAPipe()
{
    HangGuard guard;
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath("A.java"), kOld);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    // mkfifo() fails on a name that exists, so the file has to go first. The document is already
    // open and knows nothing of the exchange.
    QVERIFY(QFile::remove(path));
    QVERIFY(::mkfifo(EncodeFileName(path).constData(), 0600) == 0);
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3, "//\n");
    app.Prompts().AnswerMessage(IDYES); // the question about the file changed on disk
    QVERIFY(!pView->GetDocument()->DoFileSave());
    // The last message, because the question answered above comes before it.
    QCOMPARE(app.Prompts().MessageTexts().constLast(),
             AfxLoadString(AFX_IDP_FAILED_TO_SAVE_DOC)
                 .arg(path, QStringLiteral("It is a named pipe, not a file.")));
    QVERIFY(S_ISFIFO(InodeOf(path).mode));
    // The text is still only in the editor, so the document must go on counting as unsaved.
    QVERIFY(pView->GetDocument()->IsModified());
}

void TestSaving::saveAsOntoAFullDisk()
{
    SmallDisk disk(128 * 1024);
    if (disk.Path().isEmpty())
        QSKIP(qPrintable(disk.WhyNot()));
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    // The source lies on an ordinary disk and only the target's is full, so the failure can come
    // from the copy alone.
    const QString path = WriteFile(dir.filePath("A.java"), kNew.repeated(20000));
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QVERIFY(disk.Fill());
    const QStringList names = Names(disk.Path());

    const QString target = disk.Path() + "/Copy.java";
    app.Prompts().AnswerFile(target, false);
    app.Command(ID_FILE_SAVE_AS);
    const QString expected =
        AfxLoadString(AFX_IDP_FAILED_TO_SAVE_DOC).arg(target, QStringLiteral("The disk is full."));
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{expected});
    // No empty file is left, and the document keeps its name.
    QCOMPARE(Names(disk.Path()), names);
    // Path, title and recent files may change only once the new file is written; otherwise the
    // next Save would go to a file that does not exist.
    QCOMPARE(pView->GetDocument()->GetPathName(), path);
    QCOMPARE(pView->GetDocument()->GetTitle(), QString("A.java"));
    QCOMPARE(app.App().GetRecentFileList()->GetAt(0), path);
}

void TestSaving::projectEntryBytesReachTheFile()
{
    // A project entry whose name is Latin-1, not UTF-8: the tree shows it with U+FFFD,
    // and opening and saving it reach that very file.
    ProjectFixture f;
    QVERIFY(f.Start());
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the e would become part of \xdf.
    const QByteArray name = "Gr\xfc\xdf"
                            "e.java";
    // The folder is obtained by cutting the "a" off the path. The name is then joined as bytes,
    // since a detour through QString would lose the two Latin-1 ones.
    const QByteArray pathBytes = QFile::encodeName(f.Path("a")).chopped(1) + name;
    const int fd = ::open(pathBytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, kOld.constData(), size_t(kOld.size())), ssize_t(kOld.size()));
    ::close(fd);
    // The path stands behind a length of one byte, so it must not exceed 255 bytes.
    const QByteArray project = QByteArray::fromHex("020000000100") + char(pathBytes.size()) +
                               pathBytes + ShortString(name) + QByteArray(1, 0);
    const QString projectPath = WriteFile(f.Path("bytes.vesk"), project);
    CProject* pProject = f.Project();
    QVERIFY(pProject->OpenProject(projectPath, FALSE));
    // Neither byte is valid UTF-8 where it stands, so each turns into a U+FFFD of its own.
    QTreeWidgetItem* pItem = f.Item(QString("Gr\uFFFD\uFFFDe.java"));
    QVERIFY(pItem);

    // A double click as the window system delivers it: press, release, double click.
    QWidget* pViewport = f.Tree()->viewport();
    const QPoint at = f.Tree()->visualItemRect(pItem).center();
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(pViewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, at);
    ProcessEvents();
    QCOMPARE(f.app.Frame()->Editors().size(), size_t(1));
    CDravoltView* pView = f.app.Frame()->Editors().front();
    // The editor holds CR LF although the file has LF alone; the comparison after the save shows
    // that the file gets its LF back.
    QCOMPARE(pView->GetBytes(), QByteArray("class Old {}\r\n"));
    pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pView->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3, "//\n");
    QVERIFY(pView->GetDocument()->DoFileSave());
    QFile saved;
    // DecodeFileName() keeps the odd bytes so that the same file is reached again, whereas
    // QFile::decodeName() below yields the name with U+FFFD.
    QVERIFY(OpenRegularFile(saved, DecodeFileName(pathBytes)));
    QCOMPARE(saved.readAll(), kOld + "//\n");
    // Nothing was written under the name with U+FFFD.
    QVERIFY(!QFile::exists(QFile::decodeName(pathBytes)));
    // The project writes the same bytes back.
    pProject->SetModifiedFlag(TRUE);
    QVERIFY(pProject->DoFileSave());
    // Nothing in the project was changed, only the flag was set, so the written file must equal
    // the bytes it was read from, the Latin-1 name included.
    QCOMPARE(ReadFile(projectPath), project);
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
