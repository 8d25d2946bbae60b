// The project file: its exact bytes, reading damaged files, and what OpenProject and
// CloseProject leave behind after each failure.

#include "TestSupport.h"

#include "framework/CArchive.h"
#include "framework/FrameworkIds.h"
#include "framework/StringTable.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CView.h"
#include "framework/FileSystemName.h"
#include "project/CProjectView.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Serializes straight into memory, without a path, a document save or a prompt. Locals are
// destroyed in reverse order, so the archive goes before the buffer it writes to.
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
    // QBuffer takes a pointer to a byte array it may change, which the const parameter cannot
    // give.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        project.Serialize(ar);
    } catch (const CArchiveException&) {
        // Whatever was read before the exception stays in the project, and rejectsDamagedFiles
        // compares exactly that. Other exceptions pass through and fail the test.
        return false;
    }
    return true;
}

// A string in the three-byte length form (255 to 65533 bytes).
QByteArray MediumString(const QByteArray& text)
{
    // The marker byte 0xFF, then the length with its low byte first: 5000 is 0x1388 and gives FF
    // 88 13. The range ends at 65533 because 0xFFFF leads to the 32-bit form and 0xFFFE marks
    // strings of 16-bit characters.
    const auto len = quint16(text.size());
    return QByteArray(1, char(0xFF)) + char(len & 0xFF) + char(len >> 8) + text;
}

// A path of exactly nLen bytes, in folders of 100-byte names.
QByteArray PathOfLength(int nLen)
{
    QByteArray path;
    // Each round adds a slash and 99 letters, so no single name comes near the 255-byte limit and
    // only the total length is tested. For 4095 bytes that takes 41 rounds, 4100 bytes, of which
    // the last five are cut off.
    while (path.size() < nLen)
        path += '/' + QByteArray(99, 'd');
    path.truncate(nLen);
    return path;
}

// The most memory the process has held so far, in bytes.
qint64 PeakMemory()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of zero, so the text is read in one go instead of relying on
    // the size.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line holds the peak resident size in kB. The label's six characters are dropped, the
        // first field is taken as the number, and the factor 1024 turns it into bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// A view of the project whose every update runs out of memory, as the tree does when a
// project's entries take all there is.
class CNoMemoryView : public CView
{
public:
    // It has no window. The project needs it merely as one more view to notify.
    QWidget* GetWnd() override { return nullptr; }
    void OnUpdate(CView*, LPARAM, void*) override
    {
        if (bFail)
            throw std::bad_alloc();
    }
    // Set to false when a later update has to get through, as for the close at the end of
    // noMemoryEndsInAMessage.
    bool bFail = true;
};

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
    void keepsPathBytes();
    void sparseFiles_data();
    void sparseFiles();

    void openStatesAfterFailures();
    void newProjectThatCannotBeCreated();
    void closeAsksOnlyWhenModified();
    void readInPartAsksBeforeDropping();
    void noMemoryEndsInAMessage();
    void tooManyEntries_data();
    void tooManyEntries();
};

void TestProjectFile::writesExactBytes_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QByteArray>("expected");

    // The smallest file: four bytes of version, low byte first, two of count, and a zero length
    // byte each for the main class and the main HTML file.
    QTest::newRow("empty") << QStringList() << QString() << QByteArray::fromHex("0200000000000000");
    QTest::newRow("one file and a main class")
        << QStringList{"/w/Hello.jav"} << "Hello1"
        << QByteArray::fromHex("02000000"
                               "0100") +
               ShortString("/w/Hello.jav") + ShortString("Hello1") + QByteArray(1, 0);
    // 254 is 0xFE, the largest length that fits the single length byte, as 0xFF announces a longer
    // form.
    const QString s254(254, QLatin1Char('a'));
    QTest::newRow("254 characters")
        << QStringList{s254} << QString()
        << QByteArray::fromHex("020000000100fe") + s254.toLatin1() + QByteArray(2, 0);
    // 255 needs the three-byte form: FF, then FF 00 for the length.
    const QString s255(255, QLatin1Char('b'));
    QTest::newRow("255 characters")
        << QStringList{s255} << QString()
        << QByteArray::fromHex("020000000100ffff00") + s255.toLatin1() + QByteArray(2, 0);
    // 65533 is 0xFFFD, stored as FD FF, and is the last length that the 16-bit field can hold.
    const QString s65533(65533, QLatin1Char('c'));
    QTest::newRow("65533 characters")
        << QStringList{s65533} << QString()
        << QByteArray::fromHex("020000000100fffdff") + s65533.toLatin1() + QByteArray(2, 0);
    // One more would be 0xFFFE, which has another meaning in that field. The length therefore
    // moves to 32 bits behind FF FF FF, as FE FF 00 00.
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
    // The entries go into the list directly and are not read back: the two longest are far over
    // the path limit that reading enforces, while writing takes them as they are.
    for (const QString& file : files)
        project.m_fileList.AddTail(file);
    project.m_strMainClass = mainClass;
    const QByteArray bytes = Store(project);
    // Compared first, so that a wrong length form shows as two numbers before the very long hex
    // strings are compared.
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void TestProjectFile::writesLongCounts()
{
    // Counts from 65535 on take 0xFFFF and 32 bits; just below, 16 bits.
    for (const int count : {65534, 65535, 70000}) {
        CProject project;
        // One-byte entries: the shortest that can name a file.
        for (int i = 0; i < count; ++i)
            project.m_fileList.AddTail(QStringLiteral("a"));
        const QByteArray bytes = Store(project);
        // Without the step through quint8 a byte such as 0xFF could be a negative char, and
        // widening it would fill the upper bits with ones.
        const auto byteAt = [&bytes](int i) { return quint32(quint8(bytes.at(i))); };
        if (count < 0xFFFF) {
            QCOMPARE(byteAt(4) | byteAt(5) << 8, quint32(count));
            // Version, count, two bytes for each entry (a length and the letter), and the two
            // empty strings: 4 + 2 + 131068 + 2 = 131076 for 65534 entries.
            QCOMPARE(bytes.size(), 4 + 2 + 2 * count + 2);
        } else {
            QCOMPARE(bytes.mid(4, 2).toHex(), QByteArray("ffff"));
            QCOMPARE(byteAt(6) | byteAt(7) << 8 | byteAt(8) << 16 | byteAt(9) << 24,
                     quint32(count));
            // The count field takes six bytes here, the marker and 32 bits, so 70000 entries make
            // 4 + 6 + 140000 + 2 = 140012 bytes.
            QCOMPARE(bytes.size(), 4 + 6 + 2 * count + 2);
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

    // Count, entry and main class are the same in every version. The rows differ in the version in
    // front and in what follows.
    const QByteArray body =
        QByteArray::fromHex("0100") + ShortString("/p/A.java") + ShortString("A.java");
    QTest::newRow("version 2") << QByteArray::fromHex("02000000") + body + ShortString("a.html")
                               << QStringList{"/p/A.java"} << "A.java"
                               << "a.html";
    // The file ends right after the main class. Version 1 has no main HTML field, so this is a
    // complete file and not a damaged one.
    QTest::newRow("version 1") << QByteArray::fromHex("01000000") + body << QStringList{"/p/A.java"}
                               << "A.java"
                               << "";
    // The bytes for a.html are there but are not read: the field belongs to version 2 exactly,
    // neither to lower nor to higher numbers.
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
    // The writer would store this length as the single byte 03. The reader accepts a longer form
    // than needed, as it does in the next row and for the count in the last one.
    QTest::newRow("three-byte length form read for a short string")
        << QByteArray::fromHex("020000000100ff0300") + "/x/" + QByteArray(2, 0)
        << QStringList{"/x/"} << ""
        << "";
    QTest::newRow("seven-byte length form read for a short string")
        << QByteArray::fromHex("020000000100ffffff02000000") + "ab" + QByteArray(2, 0)
        << QStringList{"ab"} << ""
        << "";
    // Both limits are inclusive: 4095 bytes for the path and 255 for a name. rejectsDamagedFiles
    // has the same two cases with one byte more.
    const QByteArray longest = PathOfLength(4095);
    QTest::newRow("path at the path limit, names at the name limit")
        << QByteArray::fromHex("020000000200") + MediumString(longest) +
               MediumString("/p/" + QByteArray(255, 'n')) + QByteArray(2, 0)
        << QStringList{QString::fromLatin1(longest), "/p/" + QString(255, 'n')} << ""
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
    // A value that is neither in the files nor the expected one, so the 2 checked below has to
    // come from the read.
    project.m_nVersion = 7;
    QVERIFY(Load(project, bytes));
    QCOMPARE(ProjectEntries(project), files);
    QCOMPARE(project.m_strMainClass, mainClass);
    QCOMPARE(project.m_strMainHTML, mainHTML);
    // It holds for the files of version 0, 1 and 3 as well. The number in the file decides what is
    // read and is not kept.
    QCOMPARE(project.m_nVersion, 2);
    // The next save writes version 2 with a main HTML field.
    const QByteArray saved = Store(project);
    QCOMPARE(saved.left(4).toHex(), QByteArray("02000000"));
    // For rows without a main HTML file this is the single zero byte of an empty string.
    QVERIFY(saved.endsWith(ShortString(mainHTML.toLatin1())));
}

void TestProjectFile::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("ends inside the version") << QByteArray::fromHex("0200") << QStringList();
    // Both entries promised by the count are there, and the read fails at the main class. A
    // complete list does not make the file valid.
    QTest::newRow("ends before the main class")
        << QByteArray::fromHex("020000000200") + ShortString("/p/A.java") + ShortString("/p/B.java")
        << QStringList{"/p/A.java", "/p/B.java"};
    // The length byte promises nine bytes and three follow. The cut-off entry is dropped, not kept
    // in part.
    QTest::newRow("ends inside an entry")
        << QByteArray::fromHex("020000000200") + ShortString("/p/A.java") +
               QByteArray::fromHex("09") + "/p/"
        << QStringList{"/p/A.java"};
    // The 32-bit count is 0x7FFFFFFF, over two thousand million entries. The read simply ends
    // where the bytes do, after the first one.
    QTest::newRow("count far larger than the file")
        << QByteArray::fromHex("02000000ffffffffff7f") + ShortString("/p/A.java")
        << QStringList{"/p/A.java"};
    QTest::newRow("length far larger than the file")
        << QByteArray::fromHex("020000000100ffffffffffff7f") + "abc" << QStringList();
    // The marker FF FE FF announces text in 16-bit characters, a form that project files do not
    // take, so the read ends before the two letters.
    QTest::newRow("16-bit character string prefix")
        << QByteArray::fromHex("020000000100fffeff02") + "ab" << QStringList();

    // Entries that cannot name a file end the read; the ones before them stay.
    const QByteArray a = ShortString("/p/A.java");
    // The count is 3 and B.java is intact, but it is lost all the same. The read stops at the bad
    // entry and does not skip over it.
    QTest::newRow("empty entry") << QByteArray::fromHex("020000000300") + a + QByteArray(1, 0) +
                                        ShortString("/p/B.java")
                                 << QStringList{"/p/A.java"};
    // The byte array is built with an explicit length, since the constructor from a plain
    // character pointer would stop at the NUL.
    QTest::newRow("entry with a NUL byte")
        << QByteArray::fromHex("020000000200") + a + ShortString(QByteArray("/p/B\0.java", 11))
        << QStringList{"/p/A.java"};
    QTest::newRow("path longer than the path limit")
        << QByteArray::fromHex("020000000200") + a + MediumString(PathOfLength(4096))
        << QStringList{"/p/A.java"};
    // The whole path has 259 bytes, far below the path limit, so it is the 256-byte name alone
    // that is refused.
    QTest::newRow("name longer than a file name may be")
        << QByteArray::fromHex("020000000200") + a + MediumString("/p/" + QByteArray(256, 'n'))
        << QStringList{"/p/A.java"};
    // Each zero byte would be an empty entry. The first one already ends the read, so neither the
    // 100000 bytes nor the huge count is worked through.
    QTest::newRow("count of 0xFFFFFFFF over zero bytes")
        << QByteArray::fromHex("02000000ffffffffffff") + QByteArray(100000, 0) << QStringList();
    // The path limit holds for the main class too, although it is no entry. The list was complete
    // by then and stays.
    QTest::newRow("main class longer than the path limit")
        << QByteArray::fromHex("020000000100") + a + MediumString(QByteArray(5000, 'M'))
        << QStringList{"/p/A.java"};
}

void TestProjectFile::rejectsDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    CProject project;
    // The failure has to be reported as well as survived: OpenProject relies on it for its message
    // and for treating the project as read in part.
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
    // Writing what was read gives the same bytes again, so a load followed by a save loses
    // nothing.
    QCOMPARE(Store(reread), bytes);
}

void TestProjectFile::keepsPathBytes()
{
    // Old projects hold names in 8-bit code pages: their bytes come back exactly, and
    // the names that are UTF-8 read as text.
    const QByteArray latin1 = "/p/Gr\xfc\xdf"
                              "e.java";
    // 0xDC starts a two-byte sequence in UTF-8 and a full stop cannot continue it, so this name is
    // not valid UTF-8.
    const QByteArray lone = "/p/\xdc.java";
    const QByteArray utf8 = "/p/\xc3\xbc.java";
    const QByteArray bytes = QByteArray::fromHex("020000000300") + ShortString(latin1) +
                             ShortString(lone) + ShortString(utf8) +
                             ShortString("Gr\xfc\xdf"
                                         "e.java") +
                             ShortString("\xe9.html");
    CProject project;
    QVERIFY(Load(project, bytes));
    const QStringList entries = ProjectEntries(project);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[2], QString::fromUtf8(utf8));
    QCOMPARE(EncodeFileName(entries[0]), latin1);
    QCOMPARE(EncodeFileName(entries[1]), lone);
    // For display the undecodable byte turns into the replacement character. That text could not
    // lead back to the file, so the entry itself must keep the byte in another form.
    QCOMPARE(DisplayFileName(entries[1]), QString("/p/\uFFFD.java"));
    QString found;
    // The main class is stored as a bare name in the same old bytes. Decoded the same way, it
    // still matches the last part of the full path.
    QVERIFY(project.FindFileByName(DecodeFileName("Gr\xfc\xdf"
                                                  "e.java"),
                                   found));
    QCOMPARE(found, entries[0]);
    // Covers the main class and the main HTML name too, which went through the same decoding and
    // encoding.
    QCOMPARE(Store(project).toHex(), bytes.toHex());
}

void TestProjectFile::sparseFiles_data()
{
    // Sizes no fuzzer reaches, in files that take no disk: the head given, then zeros
    // up to the size.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QStringList>("kept");
    const QByteArray a = ShortString("/p/A.java");
    // The length field 0000e011 is 0x11E00000, or 286 MB, and that fits into the file. The end of
    // the file cannot stop this entry, so the path limit has to.
    QTest::newRow("300 MB entry") << (qint64(300) << 20)
                                  << QByteArray::fromHex("020000000200") + a +
                                         QByteArray::fromHex("ffffff0000e011")
                                  << QStringList{"/p/A.java"};
    // After A.java the zeros begin, and the first of them is an empty entry that ends the read.
    // Otherwise the count would lead through the whole gigabyte.
    QTest::newRow("count of 0xFFFFFFFF over 1 GB of zeros")
        << (qint64(1) << 30) << QByteArray::fromHex("02000000ffffffffffff") + a
        << QStringList{"/p/A.java"};
    // The largest length that 32 bits can hold. The cast comes before the shift because 4 << 30
    // does not fit an int.
    QTest::newRow("4 GB entry in a 4 GB file")
        << (qint64(4) << 30) << QByteArray::fromHex("020000000100ffffffffffffff") << QStringList();
}

void TestProjectFile::sparseFiles()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, head);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.vesk");
    WriteFile(path, head);
    // Opened without O_TRUNC, so the head just written stays in place while the file grows behind
    // it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    // ftruncate extends the file with zeros that take no disk blocks where the file system
    // supports holes. The result is kept so that the descriptor is closed before the test may be
    // skipped.
    const bool bSized = ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!bSized)
        QSKIP("the temporary folder's file system makes no files this large");

    AppFixture app;
    QVERIFY(app.Start());
    // Measured after the application has started, so that its own memory is not counted. The peak
    // never falls, so the difference is what opening added to it. The 64 MB allowed below is far
    // less than the 286 MB the first row asks for.
    const qint64 nBefore = PeakMemory();
    CProject* project = app.App().m_pProject;
    // OpenProject returns true for a damaged file as well. The damage shows in the message, the
    // shortened list and m_bReadInPart.
    QVERIFY(project->OpenProject(path, FALSE));
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{AfxLoadString(AFX_IDP_FAILED_TO_OPEN_DOC)
                             .arg(path, AfxLoadString(AFX_IDP_FAILED_INVALID_FORMAT))});
    QCOMPARE(ProjectEntries(*project), kept);
    QVERIFY(project->m_bReadInPart);
    // Nothing was taken for what the counts and lengths claim.
    QVERIFY2(PeakMemory() - nBefore < 64LL * 1024 * 1024,
             qPrintable(QString::number(PeakMemory() - nBefore)));
}

// One project object goes through three bad files in turn, so a leftover from one would show in
// the next. The message list keeps growing: one after the missing file, still one after the empty
// file, two after the broken one.
void TestProjectFile::openStatesAfterFailures()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QTemporaryDir dir;

    // A missing file: the framework's message, an empty open project, not modified.
    const QString missing = dir.filePath("gone.vesk");
    // FALSE opens an existing file and TRUE creates a new one. A missing file still gives an open
    // project, which therefore has to be closed again.
    QVERIFY(project->OpenProject(missing, FALSE));
    QCOMPARE(app.Prompts().MessageTexts().size(), 1);
    QVERIFY(project->m_bOpen);
    QCOMPARE(project->m_strPath, missing);
    QCOMPARE(project->m_strName, QString("gone"));
    QVERIFY(!project->IsModified());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - gone"));
    // No answer is queued, so this also shows that an unmodified project closes without a
    // question.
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
    // The count says three and the file ends after the first entry.
    QVERIFY(project->OpenProject(broken, FALSE));
    QCOMPARE(app.Prompts().MessageTexts().size(), 2);
    QVERIFY(
        app.Prompts().MessageTexts().last().contains(AfxLoadString(AFX_IDP_FAILED_INVALID_FORMAT)));
    QCOMPARE(ProjectEntries(*project), QStringList{"/p/A.java"});
    // Marked as modified because the list no longer matches the file. Closing then asks, and the
    // user decides whether the shorter list replaces it.
    QVERIFY(project->IsModified());
    // Closing asks; Cancel keeps it open.
    app.Prompts().AnswerMessage(IDCANCEL);
    // False tells the caller that the project is still open, so a command that was about to
    // replace it has to stop.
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
    // The list is changed behind the project's back and no flag is set here. A new project is
    // modified from the start, so the close below asks anyway.
    project->m_fileList.AddHead("/p/A.java");
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    const QByteArray oldBytes = ReadFile(old);
    QVERIFY(oldBytes.contains("/p/A.java"));

    const QString bad = dir.filePath("no/such/dir/new.vesk");
    // Unlike a missing or damaged file on opening, a failed creation returns false. The project is
    // open under the new path even so.
    QVERIFY(!project->OpenProject(bad, TRUE));
    QCOMPARE(app.Prompts().MessageTexts().last(), QString("Error creating the file !!!"));
    QVERIFY(project->m_bOpen);
    QCOMPARE(project->m_strPath, bad);
    // A project created successfully counts as modified. This one does not, so closing it at once
    // would ask nothing.
    QVERIFY(!project->IsModified());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - new"));

    // Saving now asks for a name instead of writing over the project closed before.
    project->SetModifiedFlag(TRUE);
    app.Prompts().CancelFile();
    // The cancelled file dialog makes the save report failure. The bytes of old.vesk then show
    // that nothing was written to the earlier path.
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
    // A complete version 2 file with no entries, eight bytes long, so it opens unmodified and
    // closes without any prompt.
    const QString path = WriteFile(dir.filePath("hello.vesk"),
                                   QByteArray::fromHex("020000000000") + QByteArray(2, 0));
    QVERIFY(project->OpenProject(path, FALSE));
    QVERIFY(project->CloseProject());
    QVERIFY(app.Prompts().asked.empty());

    // New Project over an existing file: not read, empty and modified; Yes replaces it.
    const QString existing =
        WriteFile(dir.filePath("full.vesk"), QByteArray::fromHex("020000000100") +
                                                 ShortString("/p/X.java") + QByteArray(2, 0));
    // TRUE on a file that exists: its entry is not read and the file is not touched before the
    // save at the close.
    QVERIFY(project->OpenProject(existing, TRUE));
    QVERIFY(project->m_fileList.IsEmpty());
    QVERIFY(project->IsModified());
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    QCOMPARE(ReadFile(existing).toHex(), QByteArray("0200000000000000"));
}

void TestProjectFile::readInPartAsksBeforeDropping()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QTemporaryDir dir;
    const QByteArray full = QByteArray::fromHex("020000000300") + ShortString("/p/A.java") +
                            ShortString("/p/B.java") + QByteArray(1, 0) + ShortString("/p/C.java") +
                            QByteArray(2, 0);
    const QString path = WriteFile(dir.filePath("part.vesk"), full);
    QVERIFY(project->OpenProject(path, FALSE));
    QCOMPARE(ProjectEntries(*project), (QStringList{"/p/A.java", "/p/B.java"}));
    QVERIFY(project->IsModified());

    // Save: a question of its own, No by default; No writes nothing.
    app.Prompts().AnswerMessage(IDNO);
    QVERIFY(!project->DoFileSave());
    // The first prompt was the message on opening, the second is the question from this save.
    QCOMPARE(app.Prompts().asked.size(), size_t(2));
    const auto& save = app.Prompts().asked.back();
    // The text gives the path and the number of entries that were read, the two that a save would
    // write.
    QCOMPARE(save.text, AfxLoadString(IDS_PROJECT_PART_SAVE).arg(path).arg(2));
    QCOMPARE(save.nType, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    QCOMPARE(ReadFile(path), full);

    // Closing: the save question says what a save drops, No by default.
    app.Prompts().AnswerMessage(IDCANCEL);
    QVERIFY(!project->CloseProject());
    const auto& close = app.Prompts().asked.back();
    // The close question names the file without its folder, while the save question above gives
    // the full path.
    QCOMPARE(close.text, AfxLoadString(IDS_PROJECT_PART_CLOSE).arg("part.vesk").arg(2));
    // No is the default here as well, so pressing Enter without reading leaves the longer file
    // alone. Cancel is offered because a close can be called off.
    QCOMPARE(close.nType, UINT(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    QCOMPARE(ReadFile(path), full);

    // Yes writes what was read, once; after that the project is an ordinary one.
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    // Only the two entries that were read are in the file now. C.java is gone, as the question
    // said.
    QCOMPARE(ReadFile(path), ProjectBytes({"/p/A.java", "/p/B.java"}));
    QVERIFY(project->OpenProject(path, FALSE));
    QVERIFY(!project->m_bReadInPart);
    // Makes the next close ask, to show that the ordinary save question is back once the file has
    // been read in full.
    project->SetModifiedFlag(TRUE);
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(project->CloseProject());
    QCOMPARE(app.Prompts().asked.back().text, AfxLoadString(AFX_IDP_ASK_TO_SAVE).arg("part.vesk"));
    QVERIFY(app.Prompts().unexpected.empty());
}

// Memory runs out while the views are being updated, after the file itself has been read without
// trouble. The exception must end as a message and a project that can still be closed.
void TestProjectFile::noMemoryEndsInAMessage()
{
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    CNoMemoryView view;
    // The view is added before the project is opened, so that the update sent by the opening
    // reaches it and throws.
    project->AddView(&view);
    QTemporaryDir dir;
    const QByteArray bytes = ProjectBytes({"/p/A.java", "/p/B.java"});
    const QString path = WriteFile(dir.filePath("big.vesk"), bytes);

    QVERIFY(project->OpenProject(path, FALSE));
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{AfxLoadString(IDS_PROJECT_NO_MEMORY).arg(path)});
    QVERIFY(project->m_bOpen);
    // The entries that had been read are given up to free their memory, and the project is marked
    // as read in part, so that the empty list is not saved without a warning.
    QVERIFY(project->m_fileList.IsEmpty());
    QVERIFY(project->m_bReadInPart);
    // The tree shows the project without its files.
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItemCount(), 1);
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItem(0)->childCount(), 0);
    // Closing asks before writing the empty list over the file; No keeps the file.
    app.Prompts().AnswerMessage(IDNO);
    // The view has to let updates pass from here on, or the close could fail for the same reason
    // as the opening.
    view.bFail = false;
    QVERIFY(project->CloseProject());
    QCOMPARE(ReadFile(path), bytes);
    // The view is a local declared after the application and is destroyed before it, so the
    // project must let go of it first.
    project->RemoveView(&view);
}

void TestProjectFile::tooManyEntries_data()
{
    // The bound on entries, and how many a file of one-byte entries lists.
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("count");
    QTest::newRow("at a bound of 3") << qint64(3) << 3;
    QTest::newRow("one more") << qint64(3) << 4;
    // 4 MB of them, the usual bound: refused at once, the file never read.
    QTest::newRow("2,097,136 entries") << CProject::kDefaultMaxEntries << 2097136;
}

void TestProjectFile::tooManyEntries()
{
    QFETCH(qint64, bound);
    QFETCH(int, count);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    QByteArray bytes = QByteArray::fromHex("02000000") +
                       (count < 0xFFFF ? QByteArray(1, char(count)) + QByteArray(1, 0)
                                       : QByteArray::fromHex("FFFF") +
                                             QByteArray(reinterpret_cast<const char*>(&count), 4));
    for (int i = 0; i < count; ++i)
        bytes += ShortString(QByteArray(1, char('a' + i % 26)));
    bytes += QByteArray(2, 0);
    const QString path = WriteFile(dir.filePath("many.vesk"), bytes);
    const qint64 nOld = CProject::nMaxEntries;
    CProject::nMaxEntries = bound;
    CProject* project = app.App().m_pProject;
    project->OpenProject(path, FALSE);
    CProject::nMaxEntries = nOld;
    if (count <= bound) {
        QCOMPARE(ProjectEntries(*project).size(), qsizetype(count));
        QVERIFY(app.Prompts().asked.empty());
        return;
    }
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{QStringLiteral("The project file %1 lists %2 files, more than the %3 a "
                                        "project of Vesk may hold; none of them is read.")
                             .arg(path)
                             .arg(count)
                             .arg(bound)});
    QVERIFY(ProjectEntries(*project).isEmpty());
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItem(0)->childCount(), 0);
    // The file is kept from a save that would drop its entries.
    QVERIFY(project->IsModified());
    app.Prompts().AnswerMessage(IDNO);
    QVERIFY(!project->DoFileSave());
    QCOMPARE(ReadFile(path), bytes);
}

QTEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
