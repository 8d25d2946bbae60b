// The project file: its exact bytes, reading damaged files, and what OpenProject and
// CloseProject leave behind after each failure.

#include "TestSupport.h"

#include "framework/CArchive.h"
#include "framework/FrameworkIds.h"
#include "framework/StringTable.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include <QBuffer>
#include <QTest>

namespace
{
QByteArray Store(CProject& project)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    project.Serialize(ar);
    return bytes;
}

// Reads bytes into project; returns false when the read failed part-way.
bool Load(CProject& project, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        project.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void writesLongCounts();
    void readsForms_data();
    void readsForms();
    void rejectsDamagedFiles_data();
    void rejectsDamagedFiles();
    void roundTripKeepsListOrder();

    void openStatesAfterFailures();
    void newProjectThatCannotBeCreated();
    void closeAsksOnlyWhenModified();
};

void TestProjectFile::writesExactBytes_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QStringList() << QString() << QByteArray::fromHex("0200000000000000");
    QTest::newRow("one file and a main class")
        << QStringList{"/w/Hello.jav"} << "Hello1"
        << QByteArray::fromHex("02000000"
                               "0100") +
               ShortString("/w/Hello.jav") + ShortString("Hello1") + QByteArray(1, 0);
    const QString s254(254, QLatin1Char('a'));
    QTest::newRow("254 characters")
        << QStringList{s254} << QString()
        << QByteArray::fromHex("020000000100fe") + s254.toLatin1() + QByteArray(2, 0);
    const QString s255(255, QLatin1Char('b'));
    QTest::newRow("255 characters")
        << QStringList{s255} << QString()
        << QByteArray::fromHex("020000000100ffff00") + s255.toLatin1() + QByteArray(2, 0);
    const QString s65533(65533, QLatin1Char('c'));
    QTest::newRow("65533 characters")
        << QStringList{s65533} << QString()
        << QByteArray::fromHex("020000000100fffdff") + s65533.toLatin1() + QByteArray(2, 0);
    const QString s65534(65534, QLatin1Char('d'));
    QTest::newRow("65534 characters") << QStringList{s65534} << QString()
                                      << QByteArray::fromHex("020000000100ffffff"
                                                             "feff0000") +
                                             s65534.toLatin1() + QByteArray(2, 0);
}

void TestProjectFile::writesExactBytes()
{
    QFETCH(QStringList, files);
    QFETCH(QString, mainClass);
    QFETCH(QByteArray, expected);
    CProject project;
    for (const QString& file : files)
        project.m_fileList.AddTail(file);
    project.m_strMainClass = mainClass;
    const QByteArray bytes = Store(project);
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void TestProjectFile::writesLongCounts()
{
    // Counts from 65535 on take 0xFFFF and 32 bits; just below, 16 bits.
    for (const int count : {65534, 65535, 70000}) {
        CProject project;
        for (int i = 0; i < count; ++i)
            project.m_fileList.AddTail(QString());
        const QByteArray bytes = Store(project);
        const auto byteAt = [&bytes](int i) { return quint32(quint8(bytes.at(i))); };
        if (count < 0xFFFF) {
            QCOMPARE(byteAt(4) | byteAt(5) << 8, quint32(count));
            QCOMPARE(bytes.size(), 4 + 2 + count + 2);
        } else {
            QCOMPARE(bytes.mid(4, 2).toHex(), QByteArray("ffff"));
            QCOMPARE(byteAt(6) | byteAt(7) << 8 | byteAt(8) << 16 | byteAt(9) << 24,
                     quint32(count));
            QCOMPARE(bytes.size(), 4 + 6 + count + 2);
        }
        CProject reread;
        QVERIFY(Load(reread, bytes));
        QCOMPARE(reread.m_fileList.GetCount(), count);
    }
}

void TestProjectFile::readsForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QString>("mainHTML");

    const QByteArray body =
        QByteArray::fromHex("0100") + ShortString("/p/A.java") + ShortString("A.java");
    QTest::newRow("version 2") << QByteArray::fromHex("02000000") + body + ShortString("a.html")
                               << QStringList{"/p/A.java"} << "A.java"
                               << "a.html";
    QTest::newRow("version 1") << QByteArray::fromHex("01000000") + body << QStringList{"/p/A.java"}
                               << "A.java"
                               << "";
    QTest::newRow("version 0 ignores the rest")
        << QByteArray::fromHex("00000000") + body + ShortString("a.html")
        << QStringList{"/p/A.java"} << "A.java"
        << "";
    QTest::newRow("version 3 ignores the rest")
        << QByteArray::fromHex("03000000") + body + ShortString("a.html")
        << QStringList{"/p/A.java"} << "A.java"
        << "";
    QTest::newRow("trailing bytes ignored")
        << QByteArray::fromHex("02000000") + body + ShortString("a.html") + "garbage"
        << QStringList{"/p/A.java"} << "A.java"
        << "a.html";
    QTest::newRow("three-byte length form read for a short string")
        << QByteArray::fromHex("020000000100ff0300") + "/x/" + QByteArray(2, 0)
        << QStringList{"/x/"} << ""
        << "";
    QTest::newRow("seven-byte length form read for a short string")
        << QByteArray::fromHex("020000000100ffffff02000000") + "ab" + QByteArray(2, 0)
        << QStringList{"ab"} << ""
        << "";
    QTest::newRow("32-bit count form read for a small count")
        << QByteArray::fromHex("02000000ffff01000000") + ShortString("z") + QByteArray(2, 0)
        << QStringList{"z"} << ""
        << "";
}

void TestProjectFile::readsForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, files);
    QFETCH(QString, mainClass);
    QFETCH(QString, mainHTML);
    CProject project;
    project.m_nVersion = 7;
    QVERIFY(Load(project, bytes));
    QCOMPARE(ProjectEntries(project), files);
    QCOMPARE(project.m_strMainClass, mainClass);
    QCOMPARE(project.m_strMainHTML, mainHTML);
    QCOMPARE(project.m_nVersion, 2);
    // The next save writes version 2 with a main HTML field.
    const QByteArray saved = Store(project);
    QCOMPARE(saved.left(4).toHex(), QByteArray("02000000"));
    QVERIFY(saved.endsWith(ShortString(mainHTML.toLatin1())));
}

void TestProjectFile::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("ends inside the version") << QByteArray::fromHex("0200") << QStringList();
    QTest::newRow("ends before the main class")
        << QByteArray::fromHex("020000000200") + ShortString("/p/A.java") + ShortString("/p/B.java")
        << QStringList{"/p/A.java", "/p/B.java"};
    QTest::newRow("ends inside an entry")
        << QByteArray::fromHex("020000000200") + ShortString("/p/A.java") +
               QByteArray::fromHex("09") + "/p/"
        << QStringList{"/p/A.java"};
    QTest::newRow("count far larger than the file")
        << QByteArray::fromHex("02000000ffffffffff7f") + ShortString("/p/A.java")
        << QStringList{"/p/A.java"};
    QTest::newRow("length far larger than the file")
        << QByteArray::fromHex("020000000100ffffffffffff7f") + "abc" << QStringList();
    QTest::newRow("16-bit character string prefix")
        << QByteArray::fromHex("020000000100fffeff02") + "ab" << QStringList();
}

void TestProjectFile::rejectsDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    CProject project;
    QVERIFY(!Load(project, bytes));
    QCOMPARE(ProjectEntries(project), kept);
}

void TestProjectFile::roundTripKeepsListOrder()
{
    // Added B then A: the list holds A first (Add File inserts at the head), and so does
    // the file.
    CProject project;
    project.m_fileList.AddHead("/p/B.java");
    project.m_fileList.AddHead("/p/A.java");
    project.m_strMainClass = "B.java";
    project.m_strMainHTML = "index.html";
    const QByteArray bytes = Store(project);
    QVERIFY(bytes.indexOf("/p/A.java") < bytes.indexOf("/p/B.java"));
    CProject reread;
    QVERIFY(Load(reread, bytes));
    QCOMPARE(ProjectEntries(reread), (QStringList{"/p/A.java", "/p/B.java"}));
    QCOMPARE(reread.m_strMainHTML, QString("index.html"));
    QCOMPARE(Store(reread), bytes);
}

void TestProjectFile::openStatesAfterFailures()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QTemporaryDir dir;

    // A missing file: the framework's message, an empty open project, not modified.
    const QString missing = dir.filePath("gone.vesk");
    QVERIFY(project->OpenProject(missing, FALSE));
    QCOMPARE(app.Prompts().MessageTexts().size(), 1);
    QVERIFY(project->m_bOpen);
    QCOMPARE(project->m_strPath, missing);
    QCOMPARE(project->m_strName, QString("gone"));
    QVERIFY(!project->IsModified());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - gone"));
    QVERIFY(project->CloseProject());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk"));

    // A zero-length file: an empty project, no message.
    const QString empty = WriteFile(dir.filePath("empty.vesk"), QByteArray());
    QVERIFY(project->OpenProject(empty, FALSE));
    QCOMPARE(app.Prompts().MessageTexts().size(), 1);
    QVERIFY(!project->IsModified());
    QVERIFY(project->CloseProject());

    // A file that ends early: the unexpected-format message, the entries read so far,
    // modified.
    const QString broken =
        WriteFile(dir.filePath("broken.vesk"),
                  QByteArray::fromHex("020000000300") + ShortString("/p/A.java"));
    QVERIFY(project->OpenProject(broken, FALSE));
    QCOMPARE(app.Prompts().MessageTexts().size(), 2);
    QVERIFY(
        app.Prompts().MessageTexts().last().contains(AfxLoadString(AFX_IDP_FAILED_INVALID_FORMAT)));
    QCOMPARE(ProjectEntries(*project), QStringList{"/p/A.java"});
    QVERIFY(project->IsModified());
    // Closing asks; Cancel keeps it open.
    app.Prompts().AnswerMessage(IDCANCEL);
    QVERIFY(!project->CloseProject());
    QVERIFY(project->m_bOpen);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - broken"));
    app.Prompts().AnswerMessage(IDNO);
    QVERIFY(project->CloseProject());
    QVERIFY(!project->m_bOpen);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestProjectFile::newProjectThatCannotBeCreated()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.vesk");
    QVERIFY(project->OpenProject(old, TRUE));
    project->m_fileList.AddHead("/p/A.java");
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    const QByteArray oldBytes = ReadFile(old);
    QVERIFY(oldBytes.contains("/p/A.java"));

    const QString bad = dir.filePath("no/such/dir/new.vesk");
    QVERIFY(!project->OpenProject(bad, TRUE));
    QCOMPARE(app.Prompts().MessageTexts().last(), QString("Error creating the file !!!"));
    QVERIFY(project->m_bOpen);
    QCOMPARE(project->m_strPath, bad);
    QVERIFY(!project->IsModified());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - new"));

    // Saving now asks for a name instead of writing over the project closed before.
    project->SetModifiedFlag(TRUE);
    app.Prompts().CancelFile();
    QVERIFY(!project->DoFileSave());
    QCOMPARE(ReadFile(old), oldBytes);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestProjectFile::closeAsksOnlyWhenModified()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath("hello.vesk"),
                                   QByteArray::fromHex("020000000000") + QByteArray(2, 0));
    QVERIFY(project->OpenProject(path, FALSE));
    QVERIFY(project->CloseProject());
    QVERIFY(app.Prompts().asked.empty());

    // New Project over an existing file: not read, empty and modified; Yes replaces it.
    const QString existing =
        WriteFile(dir.filePath("full.vesk"), QByteArray::fromHex("020000000100") +
                                                 ShortString("/p/X.java") + QByteArray(2, 0));
    QVERIFY(project->OpenProject(existing, TRUE));
    QVERIFY(project->m_fileList.IsEmpty());
    QVERIFY(project->IsModified());
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    QCOMPARE(ReadFile(existing).toHex(), QByteArray("0200000000000000"));
}

QTEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
