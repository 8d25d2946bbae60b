// Named pipes, devices, folders and sockets given wherever a file is read: a source, a
// project, the profile's project, a recent file, the help path, the profile itself.
// Each is refused with a clear reason, without blocking, and nothing else changes.

#include "OtherUser.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include "framework/CFileNameIconProvider.h"
#include "framework/CRecentFileList.h"
#include "framework/FileCheck.h"
#include "framework/FrameworkIds.h"
#include "help/CHelpSource.h"
#include "help/CHelpViewer.h"
#include "help/HelpEngine.h"
#include "project/CProject.h"
#include "project/JavaPackage.h"
#include "resources/Resource.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The reason a message gives for each kind, links followed.
QString ReasonFor(const QString& kind)
{
    if (kind.contains(QLatin1String("pipe")))
        return QStringLiteral("It is a named pipe, not a file.");
    if (kind.contains(QLatin1String("device")))
        return QStringLiteral("It is a device, not a file.");
    if (kind.contains(QLatin1String("folder")))
        return QStringLiteral("It is a folder, not a file.");
    return QStringLiteral("It is a socket, not a file.");
}

QString OpenFailure(const QString& path, const QString& kind)
{
    return QStringLiteral("Cannot open the file %1.\n%2").arg(path, ReasonFor(kind));
}

// The file type bits of what path names itself (a link is not followed).
mode_t TypeOf(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

QString OpenProjectWithOneFile(AppFixture& app, const QString& folder)
{
    const QString source = WriteFile(folder + "/p/A.java", "class A {}\n");
    const QString project = WriteFile(folder + "/p/a.vesk", ProjectBytes({source}));
    app.App().m_pProject->OpenProject(project, FALSE);
    return project;
}
} // namespace

class TestSpecialFiles : public QObject
{
    Q_OBJECT

private slots:
    void openRegularFile_data();
    void openRegularFile();
    void sourceOpen_data() { SpecialFiles::AddRows(); }
    void sourceOpen();
    void recentFile_data() { SpecialFiles::AddRows(); }
    void recentFile();
    void openProject_data() { SpecialFiles::AddRows(); }
    void openProject();
    void profilesProject_data() { SpecialFiles::AddRows(); }
    void profilesProject();
    void helpPath_data() { SpecialFiles::AddRows(); }
    void helpPath();
    void packageOfAProjectEntry_data() { SpecialFiles::AddRows(); }
    void packageOfAProjectEntry();
    void profile_data() { SpecialFiles::AddRows(); }
    void profile();
    void unreadableProfile();
    void profileNotSettings_data();
    void profileNotSettings();
    void dialogIconsByName_data();
    void dialogIconsByName();
    void dialogListsPipesWithoutWaiting();
};

void TestSpecialFiles::openRegularFile_data()
{
    SpecialFiles::AddRows();
    QTest::newRow("regular file") << QString("regular");
    QTest::newRow("link to a regular file") << QString("link to regular");
    QTest::newRow("missing") << QString("missing");
}

void TestSpecialFiles::openRegularFile()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    QString path;
    QString reason;
    if (kind == "regular" || kind == "link to regular") {
        path = WriteFile(files.Folder() + "/regular.java", "text");
        if (kind != "regular") {
            const QString link = files.Folder() + "/link.java";
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        QFile file;
        QVERIFY(OpenRegularFile(file, path, &reason));
        QCOMPARE(file.readAll(), QByteArray("text"));
        QVERIFY(StatFile(path).IsRegular());
        return;
    }
    if (kind == "missing") {
        QFile file;
        QVERIFY(!OpenRegularFile(file, files.Folder() + "/gone.java", &reason));
        QCOMPARE(reason, QString("No such file or folder."));
        QVERIFY(!StatFile(files.Folder() + "/gone.java").Exists());
        return;
    }
    QString whyNot;
    path = files.Path(kind, &whyNot);
    if (path.isEmpty())
        QSKIP(qPrintable(whyNot));
    QFile file;
    QVERIFY(!OpenRegularFile(file, path, &reason));
    QVERIFY(!file.isOpen());
    QCOMPARE(reason, ReasonFor(kind));
    QVERIFY(StatFile(path).Exists());
    QVERIFY(!StatFile(path).IsRegular());
}

void TestSpecialFiles::sourceOpen()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    AppFixture app;
    QVERIFY(app.Start());
    app.App().OpenDocumentFile(WriteFile(files.Folder() + "/Open.java", "class Open {}\n"));
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));

    app.Prompts().AnswerFile(path);
    app.Command(ID_FILE_OPEN);
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{OpenFailure(path, kind)});
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QCOMPARE(app.App().GetRecentFileList()->GetAt(0), files.Folder() + "/Open.java");
    QCOMPARE(TypeOf(path), TypeOf(files.Path(kind)));
}

void TestSpecialFiles::recentFile()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    AppFixture app;
    app.Config().WriteProfile("[Recent File List]\nFile1=" + QFile::encodeName(path) + "\n");
    QVERIFY(app.Start());
    QCOMPARE(app.App().GetRecentFileList()->GetAt(0), path);

    app.Command(ID_FILE_MRU_FILE1);
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{OpenFailure(path, kind)});
    QVERIFY(app.Frame()->Editors().empty());
    // An entry that cannot be opened leaves the list, as a missing file does.
    QCOMPARE(app.App().GetRecentFileList()->GetCount(), 0);
}

void TestSpecialFiles::openProject()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    AppFixture app;
    QVERIFY(app.Start());
    QString whyNot;
    const QString path = files.MakeAt(kind, files.Folder() + "/odd.vesk", &whyNot);
    if (path.isEmpty())
        QSKIP(qPrintable(whyNot));
    const QString current = OpenProjectWithOneFile(app, files.Folder());
    CProject* pProject = app.App().m_pProject;

    // By the command, and by name as a recent file or a double click in the tree opens
    // a project: the open project stays as it was.
    app.Prompts().AnswerFile(path);
    app.Command(ID_PROJECT_OPEN);
    QVERIFY(app.App().OpenDocumentFile(path) == nullptr);
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList({OpenFailure(path, kind), OpenFailure(path, kind)}));
    QVERIFY(pProject->m_bOpen);
    QCOMPARE(pProject->m_strPath, current);
    QCOMPARE(ProjectEntries(*pProject).size(), qsizetype(1));
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - a"));
}

void TestSpecialFiles::profilesProject()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=" + QFile::encodeName(path) + "\n");
    QVERIFY(app.Start());
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{OpenFailure(path, kind)});
    QVERIFY(!app.App().m_pProject->m_bOpen);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk"));
    QCOMPARE(TypeOf(path), TypeOf(files.Path(kind)));
}

void TestSpecialFiles::helpPath()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    QString error;
    const std::unique_ptr<CHelpSource> source = CHelpSource::Open(path, &error);
    if (kind.contains("folder")) {
        // A folder is what a javadoc help path names; this one holds no index.
        QVERIFY(!source);
        QVERIFY2(!error.contains("not a file"), qPrintable(error));
        return;
    }
    QVERIFY(!source);
    QCOMPARE(error,
             QStringLiteral("The help file %1 cannot be opened. %2").arg(path, ReasonFor(kind)));

    // The same through the help command, with the real viewer.
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = path;
    app.Command(ID_HELP_INDEX);
    QVERIFY(HelpViewer());
    QCOMPARE(HelpViewer()->Message(), error);
    DestroyHelpViewer();
}

void TestSpecialFiles::packageOfAProjectEntry()
{
    // The build reads the head of each source for its package: a project entry that is
    // not a file has none, and is not waited on.
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    SPECIAL_FILE_OR_SKIP(files, kind, path);
    QCOMPARE(ReadDeclaredPackage(path), QString());
    const QString real = WriteFile(files.Folder() + "/Real.java", "package com.acme;\n");
    QCOMPARE(ReadDeclaredPackage(real), QString("com.acme"));
}

void TestSpecialFiles::profile()
{
    QFETCH(QString, kind);
    HangGuard guard;
    SpecialFiles files;
    AppFixture app;
    QString whyNot;
    const QString profilePath = files.MakeAt(kind, app.Config().ProfilePath(), &whyNot);
    if (profilePath.isEmpty())
        QSKIP(qPrintable(whyNot));
    const mode_t type = TypeOf(profilePath);

    QVERIFY(app.Start());
    const QString expected =
        QStringLiteral("The settings cannot be read from %1.\n%2\nVesk starts with its default "
                       "settings, and changes to them are not kept.")
            .arg(profilePath, ReasonFor(kind));
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{expected});
    QVERIFY(app.App().m_szHelpPath.isEmpty());

    // The run goes on with settings of its own; the profile is never replaced.
    app.App().m_szHelpPath = "/usr/share/help/api.hlp";
    app.App().OpenDocumentFile(WriteFile(files.Folder() + "/Seen.java", "class Seen {}\n"));
    QVERIFY(app.Close());
    app.Exit();
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    QCOMPARE(TypeOf(profilePath), type);
}

void TestSpecialFiles::unreadableProfile()
{
    // A regular profile its user may not read: defaults, said once, and the file is
    // left as it was.
    AS_OTHER_USER_WHEN_ROOT();
    AppFixture app;
    app.Config().WriteProfile("[Help]\nPath=/kept.hlp\n");
    QVERIFY(QFile::setPermissions(app.Config().ProfilePath(), QFile::WriteOwner));
    QVERIFY(app.Start());
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    QVERIFY(app.Prompts().MessageTexts().front().contains("\nPermission denied.\n"));
    QVERIFY(app.App().m_szHelpPath.isEmpty());
    app.App().m_szHelpPath = "/changed.hlp";
    QVERIFY(app.Close());
    app.Exit();
    QFile::setPermissions(app.Config().ProfilePath(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(app.Config().ReadProfile(), QByteArray("[Help]\nPath=/kept.hlp\n"));
}

void TestSpecialFiles::profileNotSettings_data()
{
    // A profile that is no settings file: its size beyond the file (sparse) when not
    // empty, its text, and why it is not read.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 251);
    QTest::newRow("binary") << qint64(0) << binary
                            << QStringLiteral("It holds bytes that are not text.");
    QTest::newRow("a line of no key")
        << qint64(0) << QByteArray("[Help]\nPath=/kept.hlp\nnot a setting\n")
        << QStringLiteral("Line 3 is neither a section nor a key.");
    QTest::newRow("200 MB") << qint64(200) << QByteArray("[Help]\nPath=/kept.hlp\n")
                            << QStringLiteral(
                                   "It is larger than 8 MB, far larger than settings are.");
}

void TestSpecialFiles::profileNotSettings()
{
    // Defaults, said once, and the file left as it was however the run changes them.
    QFETCH(qint64, size);
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    AppFixture app;
    app.Config().WriteProfile(text);
    if (size > 0)
        QVERIFY(QFile::resize(app.Config().ProfilePath(), size << 20));
    const FileStatus was = StatFile(app.Config().ProfilePath());
    QVERIFY(app.Start());
    QCOMPARE(
        app.Prompts().MessageTexts(),
        QStringList{QStringLiteral("The settings cannot be read from %1.\n%2\nVesk starts with "
                                   "its default settings, and changes to them are not kept.")
                        .arg(app.Config().ProfilePath(), reason)});
    QVERIFY(app.App().m_szHelpPath.isEmpty());
    app.App().m_szHelpPath = "/changed.hlp";
    QVERIFY(!app.App().WriteProfileString("Help", "Other", "x")); // not written
    // Kept for this run alone.
    QCOMPARE(app.App().GetProfileString("Help", "Other"), QString("x"));
    QVERIFY(app.Close());
    app.Exit();
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    const FileStatus now = StatFile(app.Config().ProfilePath());
    QCOMPARE(now.nSize, was.nSize);
    QCOMPARE(now.nModifiedNs, was.nModifiedNs);
    QCOMPARE(now.nInode, was.nInode);
    QFile file(app.Config().ProfilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(text.size()), text);
}

namespace
{
// A folder of files whose contents a look at them would wait on or be misled by: a
// named pipe no one writes (its open waits), one held open for writing with nothing
// in it (its read waits), and files whose first bytes say something else than their
// names.
struct DialogFolder {
    QTemporaryDir dir;
    int fdWriter = -1;
    DialogFolder()
    {
        const QByteArray silent = QFile::encodeName(dir.filePath("silent"));
        const QByteArray held = QFile::encodeName(dir.filePath("held.java"));
        QVERIFY(::mkfifo(silent.constData(), 0600) == 0);
        QVERIFY(::mkfifo(held.constData(), 0600) == 0);
        fdWriter = ::open(held.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fdWriter >= 0);
        WriteFile(dir.filePath("A.java"), "\x89PNG\r\n\x1a\n");
        WriteFile(dir.filePath("notes"), "%PDF-1.4\n");
        QVERIFY(QDir().mkdir(dir.filePath("sub")));
    }
    ~DialogFolder()
    {
        if (fdWriter >= 0)
            ::close(fdWriter);
    }
};
} // namespace

void TestSpecialFiles::dialogIconsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("pipe that no one writes") << "silent"
                                             << "Named pipe";
    QTest::newRow("pipe whose read blocks") << "held.java"
                                            << "Named pipe";
    QTest::newRow("a source that begins as a picture")
        << "A.java" << QMimeDatabase().mimeTypeForName("text/x-java").comment();
    QTest::newRow("no name to go by, the head of a PDF") << "notes"
                                                         << "File";
    QTest::newRow("folder") << "sub"
                            << "Folder";
    // A regular file of the system whose read waits for the kernel's next message.
    QTest::newRow("/proc/kmsg") << "/proc/kmsg"
                                << "File";
}

void TestSpecialFiles::dialogIconsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    HangGuard guard;
    DialogFolder folder;
    CFileNameIconProvider provider;
    if (name.startsWith(u'/') && !QFileInfo(name).isReadable())
        QSKIP("Only a user who may read the kernel's messages has a read that waits there.");
    const QFileInfo info(name.startsWith(u'/') ? name : folder.dir.filePath(name));
    QCOMPARE(provider.type(info), type);
    QVERIFY(!provider.icon(info).isNull());
}

void TestSpecialFiles::dialogListsPipesWithoutWaiting()
{
    // The dialog as Vesk makes it lists the folder, types and all, from the names: its
    // lister waits on no file (it shows no pipes, but looks at every file it shows).
    HangGuard guard;
    DialogFolder folder;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    CFileNameIconProvider::UseFor(dialog);
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    QVERIFY(pModel);
    QSignalSpy loaded(pModel, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(folder.dir.path());
    dialog.show();
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    const QModelIndex root = pModel->index(folder.dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(pModel->rowCount(root), 3, 30000);
    const auto typeOf = [&](const QString& name) {
        const QModelIndex item = pModel->index(folder.dir.filePath(name));
        return pModel->data(item.siblingAtColumn(2)).toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(typeOf("notes"), QString("File"), 20000);
    QCOMPARE(typeOf("A.java"), QMimeDatabase().mimeTypeForName("text/x-java").comment());
    QCOMPARE(typeOf("sub"), QString("Folder"));
    dialog.hide();
}

QTEST_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"
