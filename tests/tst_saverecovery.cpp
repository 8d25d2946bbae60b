// A save in place (a file with a second name) keeps the old text in a recovery copy
// until the new one is on the disk: a process killed in the middle of the write leaves
// the copy, which puts the old bytes back exactly. At the next start a copy whose file
// is whole (old or new) goes unasked; any other is offered: put back, keep the file, or
// open both.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "framework/CDocument.h"
#include "framework/CSaveFile.h"
#include "framework/CSaveRecovery.h"
#include "framework/FileSystemName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const QByteArray kOld = QByteArray("class Old { int kept; }\n").repeated(40);
const QByteArray kNew = QByteArray("class New { int written; }\n").repeated(8000);

QStringList RecoveryFolders()
{
    return QDir(CSaveRecovery::StateFolder())
        .entryList({QStringLiteral("saving-*")}, QDir::Dirs | QDir::Hidden);
}

ino_t InodeOf(const QString& path)
{
    struct stat st {
    };
    return ::stat(EncodeFileName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A file with a second name, so that a save writes into it.
QString LinkedFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = WriteFile(dir.filePath("A.java"), bytes);
    if (::link(EncodeFileName(path).constData(),
               EncodeFileName(dir.filePath("B.java")).constData()) != 0)
        return {};
    return path;
}

bool Save(const QString& path, const QByteArray& bytes, QString* pError = nullptr)
{
    CSaveFile file(path);
    const bool bOk =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (pError)
        *pError = file.ErrorText();
    return bOk;
}

// What a save in place that was killed leaves: the copy of the old text and its record,
// and in the file what the test says.
void LeaveCopy(const QString& path, const QByteArray& onDisk)
{
    const QByteArray name = EncodeFileName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    {
        CSaveRecovery recovery;
        QVERIFY2(recovery.Keep(fd, name, kNew.size(),
                               QCryptographicHash::hash(kNew, QCryptographicHash::Sha256)),
                 qPrintable(recovery.ErrorText()));
    }
    ::close(fd);
    // Written as the save would, in place.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.write(onDisk) == onDisk.size());
    QVERIFY(file.resize(onDisk.size()));
}
} // namespace

class TestSaveRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedInTheMiddleOfTheWrite();
    void copyGoesWhenTheSaveIsDone();
    void noPlaceForTheCopy();
    void offeredAtTheNextStart_data();
    void offeredAtTheNextStart();
    void copyOfARunningSaveLeftAlone();

private:
    std::unique_ptr<ScopedConfigHome> m_home;
};

void TestSaveRecovery::init()
{
    // The last one puts back the environment first.
    m_home.reset();
    m_home = std::make_unique<ScopedConfigHome>();
}

void TestSaveRecovery::killedInTheMiddleOfTheWrite()
{
    QTemporaryDir dir;
    const QString path = LinkedFile(dir, kOld);
    QVERIFY(!path.isEmpty());
    const ino_t inode = InodeOf(path);

    // The child stages the new text, then may not make a file larger than half of it:
    // the write over the old text is killed (SIGXFSZ) with half of it done.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        CSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kNew) != kNew.size())
            ::_exit(2);
        const rlimit limit{rlim_t(kNew.size() / 2), rlim_t(kNew.size() / 2)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        file.commit();
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ,
             qPrintable(QString("child ended with status %1").arg(status)));
    const QByteArray mixed = ReadFile(path);
    QVERIFY(mixed != kOld && mixed != kNew);
    QVERIFY(mixed.startsWith(kNew.left(kOld.size())));

    const std::vector<CSaveRecovery::Leftover> left = CSaveRecovery::Leftovers();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left[0].path, path);
    QCOMPARE(int(left[0].state), int(CSaveRecovery::Leftover::State::Neither));
    QCOMPARE(ReadFile(left[0].copy), kOld);
    QString error;
    QVERIFY2(CSaveRecovery::Restore(left[0], &error), qPrintable(error));
    QCOMPARE(ReadFile(path), kOld);
    QCOMPARE(InodeOf(path), inode);
    QCOMPARE(ReadFile(dir.filePath("B.java")), kOld);
    QCOMPARE(RecoveryFolders(), QStringList());
}

void TestSaveRecovery::copyGoesWhenTheSaveIsDone()
{
    QTemporaryDir dir;
    const QString linked = LinkedFile(dir, kOld);
    QVERIFY(!linked.isEmpty());
    const QString single = WriteFile(dir.filePath("C.java"), kOld);
    QString error;
    QVERIFY2(Save(linked, kNew, &error), qPrintable(error));
    QVERIFY2(Save(single, kNew, &error), qPrintable(error));
    QCOMPARE(ReadFile(dir.filePath("B.java")), kNew);
    QCOMPARE(ReadFile(single), kNew);
    QCOMPARE(RecoveryFolders(), QStringList());
    QVERIFY(CSaveRecovery::Leftovers().empty());
}

void TestSaveRecovery::noPlaceForTheCopy()
{
    // The state folder's place is taken by a file: the save writes nothing and says why.
    QTemporaryDir dir;
    const QString path = LinkedFile(dir, kOld);
    QVERIFY(!path.isEmpty());
    WriteFile(m_home->StatePath(), "not a folder");
    QString error;
    QVERIFY(!Save(path, kNew, &error));
    QCOMPARE(ReadFile(path), kOld);
    QVERIFY2(error.contains(CSaveRecovery::StateFolder()), qPrintable(error));
    QVERIFY2(error.contains("Not a directory"), qPrintable(error));
}

void TestSaveRecovery::offeredAtTheNextStart_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<bool>("bFileGone");
    QTest::addColumn<int>("nAnswer"); // 0: nothing asked
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("bCopyStays");
    QTest::addColumn<int>("nEditors");

    const QByteArray mixed = kNew.left(kNew.size() / 2) + kOld;
    QTest::newRow("the old text") << kOld << false << 0 << kOld << false << 0;
    QTest::newRow("the new text") << kNew << false << 0 << kNew << false << 0;
    QTest::newRow("a mix, put back") << mixed << false << int(IDYES) << kOld << false << 0;
    QTest::newRow("a mix, kept") << mixed << false << int(IDNO) << mixed << false << 0;
    QTest::newRow("a mix, both opened") << mixed << false << int(IDCANCEL) << mixed << true << 2;
    QTest::newRow("the new text cut short")
        << kNew.left(kNew.size() - 1) << false << int(IDYES) << kOld << false << 0;
    QTest::newRow("file gone, put back")
        << QByteArray() << true << int(IDYES) << kOld << false << 0;
}

void TestSaveRecovery::offeredAtTheNextStart()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, bFileGone);
    QFETCH(int, nAnswer);
    QFETCH(QByteArray, after);
    QFETCH(bool, bCopyStays);
    QFETCH(int, nEditors);

    // The fixture names the state folder: it is made first.
    AppFixture app;
    QTemporaryDir dir;
    const QString path = LinkedFile(dir, kOld);
    QVERIFY(!path.isEmpty());
    const ino_t inode = InodeOf(path);
    LeaveCopy(path, onDisk);
    if (QTest::currentTestFailed())
        return;
    if (bFileGone)
        QVERIFY(QFile::remove(path));
    // A folder whose save stopped before its record was written: the file was never
    // touched, and it goes unasked whatever the file holds.
    QVERIFY(QDir().mkpath(CSaveRecovery::StateFolder() + "/saving-early"));
    WriteFile(CSaveRecovery::StateFolder() + "/saving-early/A.java", "partial");

    if (nAnswer)
        app.Prompts().AnswerMessage(nAnswer);
    QVERIFY(app.Start());
    const QStringList asked = app.Prompts().MessageTexts();
    QCOMPARE(asked.size(), nAnswer ? 1 : 0);
    if (nAnswer) {
        QVERIFY2(asked[0].contains(path) && asked[0].contains(CSaveRecovery::StateFolder()),
                 qPrintable(asked[0]));
    }
    QVERIFY(app.Prompts().unexpected.empty());
    QCOMPARE(ReadFile(path), after);
    if (!bFileGone)
        QCOMPARE(InodeOf(path), inode);
    QCOMPARE(RecoveryFolders().size(), bCopyStays ? 1 : 0);
    QCOMPARE(int(app.Frame()->Editors().size()), nEditors);
    if (nEditors) {
        QStringList opened;
        for (CDravoltView* pView : app.Frame()->Editors())
            opened << pView->GetDocument()->GetPathName();
        QVERIFY(opened.contains(path));
        const std::vector<CSaveRecovery::Leftover> left = CSaveRecovery::Leftovers();
        QCOMPARE(left.size(), size_t(1));
        QVERIFY(opened.contains(left[0].copy));
        QCOMPARE(ReadFile(left[0].copy), kOld);
    }
}

void TestSaveRecovery::copyOfARunningSaveLeftAlone()
{
    // Another Vesk is in the middle of a save in place: its copy is locked, and a start
    // neither asks about it nor takes it away.
    AppFixture app;
    QTemporaryDir dir;
    const QString path = LinkedFile(dir, kOld);
    QVERIFY(!path.isEmpty());
    const QByteArray name = EncodeFileName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    CSaveRecovery running;
    QVERIFY(running.Keep(fd, name, kNew.size(),
                         QCryptographicHash::hash(kNew, QCryptographicHash::Sha256)));
    ::close(fd);
    WriteFile(path, kNew.left(100));

    QVERIFY(app.Start());
    QCOMPARE(app.Prompts().MessageTexts(), QStringList());
    QCOMPARE(RecoveryFolders().size(), 1);
    running.Drop();
    QCOMPARE(RecoveryFolders(), QStringList());
}

QTEST_MAIN(TestSaveRecovery)
#include "tst_saverecovery.moc"
