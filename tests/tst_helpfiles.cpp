// The help file readers: WinHelp files (halibut-made and written here for the compressed
// forms), javadoc folders (made by javadoc) and their damaged forms.

#include "HlpTestWriter.h"
#include "help/CHelpSource.h"
#include "help/CHlpFile.h"
#include "help/CHlpFileSystem.h"
#include "help/CHlpPhrases.h"
#include "help/CHlpPicture.h"
#include "help/CHlpTopicFile.h"
#include "help/CJavadocIndex.h"
#include "help/CJavadocSource.h"
#include "help/HlpCodec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace W = HlpTestWriter;

namespace
{

// Builds one LZ77 back reference: the length less 3 in the top four bits and the distance less 1
// in the low twelve. That allows lengths 3 to 18 and distances 1 to 4096. For example, length 5 at
// distance 2 gives (2 << 12) | 1 = 0x2001.
QByteArray Pair(int length, int distance)
{
    QByteArray b;
    W::Put16(b, ((length - 3) << 12) | (distance - 1));
    return b;
}

// False when the file cannot be opened or not all bytes were taken. The file is closed when the
// function returns, so another process can read it right after.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Null means that Load refused the bytes; its error text is dropped. A file that is damaged but
// still readable gives an object whose Problems() is not empty, and the damage tests rely on that
// difference.
std::unique_ptr<CHlpFile> LoadHelp(const QByteArray& bytes, const QByteArray& cnt = {})
{
    auto help = std::make_unique<CHlpFile>();
    QString error;
    if (!help->Load(bytes, cnt, &error))
        return nullptr;
    return help;
}

// Reads everything a viewer would; a damaged file must survive this.
void ReadAll(const CHelpSource& source)
{
    // The results are thrown away: what counts is that each call returns. Keywords are followed to
    // their topics, and each topic is read as title, text and HTML, since the two forms may fail
    // in different places.
    for (const QString& keyword : source.Keywords())
        source.TopicsForKeyword(keyword);
    for (int i = 0; i < source.TopicCount(); ++i) {
        source.TopicTitle(i);
        source.TopicText(i);
        source.TopicHtml(i);
    }
    source.Contents();
}

// Writes a contents tree as one line so that a single comparison checks its order, nesting and
// targets. A heading "A" without a topic, holding "B" that leads to a topic titled "C", becomes
// "A[B=C]"; neighbours are parted by semicolons.
QString Titles(const std::vector<HelpContentsNode>& nodes, const CHelpSource& source)
{
    QStringList parts;
    for (const HelpContentsNode& node : nodes) {
        QString part = node.title;
        // A negative topic marks a heading that leads to no page; then no equals sign is written.
        if (node.topic >= 0)
            part += QLatin1Char('=') + source.TopicTitle(node.topic);
        if (!node.children.empty())
            part += QLatin1Char('[') + Titles(node.children, source) + QLatin1Char(']');
        parts.append(part);
    }
    return parts.join(QLatin1Char(';'));
}

// A help source written by halibut from a small document.
const char kHalibutSource[] = R"(\title Sample Help

\cfg{winhelp-filename}{sample.hlp}

\C{strings} Working with strings

The \i{String} class holds text. Use \i\c{println} to print a line.

A second paragraph.

\H{print} Printing output

The method \i{println} writes a line and \i{print} does not end it.

\C{numbers} Numbers

Numbers are \i{Integer} values, printed by println too. \I{Caf\u00e9}

\IM{String} String class
\IM{String} Text
)";

// Synthetic topics long enough for several blocks, with a table, a jump and a macro. The
// words are drawn at random (with a fixed seed) so that LZ77 cannot pack them too well.
std::vector<W::Topic> LongTopics()
{
    // Has to return the same topics on each call: CompressedFixture writes one result into a file,
    // and compressedFile calls again to learn what it should read back.
    std::vector<W::Topic> topics;
    QRandomGenerator random(42);
    // Gives a word of 2 to 9 letters from a to z. The generator is held by reference, so each word
    // carries its sequence on.
    auto word = [&random]() {
        QByteArray w;
        const int length = 2 + random.bounded(8);
        for (int i = 0; i < length; ++i)
            w.append(char('a' + random.bounded(26)));
        return w;
    };
    // Six topics with twelve paragraphs each, and 20 to 119 random words a paragraph, so that the
    // text runs over several blocks.
    for (int t = 0; t < 6; ++t) {
        W::Topic topic;
        topic.title = "Topic number " + QByteArray::number(t);
        topic.context = "ctx_" + QByteArray::number(t);
        topic.keywords = {"common", "key" + QByteArray::number(t)};
        for (int p = 0; p < 12; ++p) {
            QByteArray text =
                "Paragraph " + QByteArray::number(p) + " of topic " + QByteArray::number(t) + ":";
            const int words = 20 + random.bounded(100);
            for (int k = 0; k < words; ++k)
                text += ' ' + word();
            // This sentence holds several entries of CompressedFixture's phrase list, so phrase
            // compression has something to replace among the random words.
            text += " The quick brown fox jumps over the lazy dog near the river bank.";
            topic.paragraphs.push_back({W::Text(text)});
        }
        topics.push_back(topic);
    }
    // A paragraph of several pieces whose jump names a later topic by its context, so the reader
    // has to resolve a target that it meets before the topic itself.
    topics[1].paragraphs.push_back({W::Text("See "), W::Jump("ctx_4"), W::Text("topic four"),
                                    W::HotspotEnd(), W::Text(" for more.")});
    // Holds one of each awkward piece: a macro hotspot, a line break, a tab inside text, a tab as
    // its own code, and a picture between two pieces of text.
    topics[2].paragraphs.push_back(
        {W::Text("Press "), W::Macro("ExecProgram(\"evil\")"), W::Text("here"), W::HotspotEnd(),
         W::LineBreak(), W::Text("a\tb"), W::Tab(), W::Text("c"), W::Picture(), W::Text("end")});
    topics[3].table = {{"Name", "Value"}, {"alpha", "1"}, {"beta", "2"}};
    return topics;
}

} // namespace

class TestHelpFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lz77_data();
    void lz77();
    void contextHash();
    void classicPhrases();
    void hallPhraseLengths_data();
    void hallPhraseLengths();
    void hallExpansion();

    void halibutFile();
    void halibutContents();
    void helpDump_data();
    void helpDump();
    void helpDumpFailures_data();
    void helpDumpFailures();

    void compressedFile_data();
    void compressedFile();
    void deepKeywordTree();
    void truncatedFiles_data();
    void truncatedFiles();
    void corruptedFiles();
    void damagedStructures_data();
    void damagedStructures();
    void damageSaidOnThePage();
    void untitledTopics();
    void keywordLinkMacros_data();
    void keywordLinkMacros();
    void keywordLinks();
    void pictures_data();
    void pictures();
    void fontsAndLayout();

    void searchIndex_data();
    void searchIndex();
    void indexPages_data();
    void indexPages();
    void classList();
    void javadocFolder();
    void javadocLegacyFolders_data();
    void javadocLegacyFolders();
    void javadocLookup_data();
    void javadocLookup();
    void helpDumpJavadoc();

private:
    QByteArray CompressedFixture(int flags, W::Phrases phrases);
    QString HalibutHelp(QTemporaryDir& dir);
    QString JavadocFolder(QTemporaryDir& dir, const QStringList& options);
    const CHelpSource* LookupFolder();

    // Declared before m_lookupSource so that it is destroyed after it: the source goes first and
    // then the folder it was opened from. Both stay for the whole run, so the rows of
    // javadocLookup can share one javadoc call.
    QTemporaryDir m_lookupDir;
    std::unique_ptr<CHelpSource> m_lookupSource;

    QString m_halibut;
    QString m_javadoc;
    QString m_helpDump;
};

// Qt Test calls this once before the other tests. A tool that is not on the path leaves its string
// empty, which the tests check in order to skip. The dump program's path is only put together
// here; its tests look for the file themselves.
void TestHelpFiles::initTestCase()
{
    m_halibut = QStandardPaths::findExecutable(QStringLiteral("halibut"));
    m_javadoc = QStandardPaths::findExecutable(QStringLiteral("javadoc"));
    const QString buildDir = qEnvironmentVariable("VESK_BUILD_DIR");
    m_helpDump = QDir(buildDir).filePath(QStringLiteral("vesk-helpdump"));
}

// ---- codecs -------------------------------------------------------------------------------

void TestHelpFiles::lz77_data()
{
    // In this packing a flag byte rules the next eight items, lowest bit first: 0 means a literal
    // byte, 1 a two-byte back reference as built by Pair.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("damaged");

    // Flag byte 0 and eight literals. The size 9 is given because the data starts with a NUL, at
    // which a plain C string would end.
    QTest::newRow("literals") << QByteArray("\0abcdefgh", 9) << 100 << QByteArray("abcdefgh")
                              << false;
    // Flag 0x02 makes the first item a literal and the second a reference. Eighteen bytes from
    // distance 1 repeat the single "a", giving 19 in all. The copy has to go byte by byte, since
    // it reads what it has just written. The literal is split because \x02a would be read as one
    // escape.
    QTest::newRow("run from one byte") << (QByteArray("\x02"
                                                      "a",
                                                      2) +
                                           Pair(18, 1))
                                       << 100 << QByteArray(19, 'a') << false;
    // Flag 0x04: "a" and "b" are literals, then five bytes from distance 2 run on over the copy
    // itself as "ababa".
    QTest::newRow("overlapping copy") << (QByteArray("\x04"
                                                     "ab",
                                                     3) +
                                          Pair(5, 2))
                                      << 100 << QByteArray("abababa") << false;
    // After eight items a new flag byte is due. 0x01 makes the next item a reference: four bytes
    // from eight back, which is "abcd" again.
    QTest::newRow("second flag byte")
        << (QByteArray("\0abcdefgh", 9) + QByteArray("\x01", 1) + Pair(4, 8)) << 100
        << QByteArray("abcdefghabcd") << false;
    // Distance 5 with one byte written would read before the output. Decoding stops there, keeps
    // the "a" and reports damage.
    QTest::newRow("reference before the start") << (QByteArray("\x02"
                                                               "a",
                                                               2) +
                                                    Pair(3, 5))
                                                << 100 << QByteArray("a") << true;
    // Reaching the limit ends the output and is not counted as damage.
    QTest::newRow("output limit") << QByteArray("\0abcdefgh", 9) << 3 << QByteArray("abc") << false;
    // The limit falls inside a copy of 18 bytes: the output stops at 5, not after the whole copy.
    QTest::newRow("limit inside a copy") << (QByteArray("\x02"
                                                        "a",
                                                        2) +
                                             Pair(18, 1))
                                         << 5 << QByteArray(5, 'a') << false;
    // The flag announces a reference but one of its two bytes is missing. The half pair is dropped
    // and the text before it stays, without a report of damage.
    QTest::newRow("pair cut off by the end") << QByteArray("\x02"
                                                           "a\x01",
                                                           3)
                                             << 100 << QByteArray("a") << false;
    QTest::newRow("empty") << QByteArray() << 100 << QByteArray() << false;
}

void TestHelpFiles::lz77()
{
    QFETCH(QByteArray, input);
    QFETCH(int, limit);
    QFETCH(QByteArray, expected);
    QFETCH(bool, damaged);
    // Starts as the opposite of what is expected, so a decoder that does not set the flag fails in
    // both kinds of row.
    bool wasDamaged = !damaged;
    QCOMPARE(HlpCodec::DecompressLz77(input, limit, &wasDamaged), expected);
    QCOMPARE(wasDamaged, damaged);
}

void TestHelpFiles::contextHash()
{
    // The same name in any case is the same topic; the empty name has its own value.
    QCOMPARE(HlpCodec::ContextHash("Intro_Topic.1"), HlpCodec::ContextHash("INTRO_topic.1"));
    QCOMPARE(HlpCodec::ContextHash(""), 1u);
    // Names that differ in their last digit alone, and below the same letters in another order,
    // must get different values; a plain sum of the letters would fail the second check.
    QVERIFY(HlpCodec::ContextHash("t00000001") != HlpCodec::ContextHash("t00000002"));
    QVERIFY(HlpCodec::ContextHash("ab") != HlpCodec::ContextHash("ba"));
    // Halibut computes the hashes of its own topics; the contents test resolves them.
}

void TestHelpFiles::classicPhrases()
{
    const QList<QByteArray> phrases = {"the ", "help", "window", "x"};
    // The same table is read once with packed and once with plain phrase text, and has to come out
    // equal.
    for (const bool lz77 : {false, true}) {
        CHlpPhrases table;
        QVERIFY(table.LoadClassic(W::ClassicPhrasesFile(phrases, lz77), lz77));
        QCOMPARE(table.GetScheme(), CHlpPhrases::Scheme::Classic);
        QCOMPARE(table.Count(), 4);
        QCOMPARE(table.Phrase(2), QByteArray("window"));
        QVERIFY(!table.Damaged());

        // Even codes give the phrase, odd ones add a space; other bytes stay.
        bool damaged = true;
        // With 1 as the first byte the second is the code: 2 is phrase 1, "help"; 5 is odd, so
        // phrase 2, "window", and a space. "A", "B" and the NUL pass through, 4 + 1 + 7 + 1 + 1 =
        // 14 bytes. The literal is split because A and B are hex digits and would join the escape
        // before them.
        const QByteArray codes = QByteArray("\x01\x02"
                                            "A\x01\x05"
                                            "B\x00",
                                            7);
        QCOMPARE(table.Expand(codes, 100, &damaged), QByteArray("helpAwindow B\0", 14));
        QVERIFY(!damaged);
        // A code past the table is skipped and marks the text damaged.
        QCOMPARE(table.Expand(QByteArray("a\x0F\xFFz"), 100, &damaged), QByteArray("az"));
        QVERIFY(damaged);
        // A code cut off at the end.
        QCOMPARE(table.Expand(QByteArray("a\x01"), 100, &damaged), QByteArray("a"));
        QVERIFY(damaged);
        // Code 4 is "window", and the limit of 3 cuts inside the phrase, as it does inside a copy
        // in LZ77.
        QCOMPARE(table.Expand(QByteArray("\x01\x04", 2), 3, &damaged), QByteArray("win"));
    }
    CHlpPhrases bad;
    // LoadClassic refuses these four bytes by returning false. A bad code in the text, by
    // contrast, only sets Expand's damaged flag and the rest is still expanded.
    QVERIFY(!bad.LoadClassic(QByteArray("\x02\x00\x34\x12", 4), true));
}

void TestHelpFiles::hallPhraseLengths_data()
{
    // The number of bits with which HallPhraseFiles packs the phrase lengths in the index. Each
    // row repeats the whole table with another value.
    QTest::addColumn<int>("bitCount");
    for (int bits = 0; bits <= 5; ++bits)
        QTest::newRow(qPrintable(QStringLiteral("bit count %1").arg(bits))) << bits;
}

void TestHelpFiles::hallPhraseLengths()
{
    QFETCH(int, bitCount);
    QList<QByteArray> phrases;
    // Lengths at and beside powers of two (7, 8, 9 and 16, 17), long ones, and a short one last.
    // Each phrase has its own letter, so one length misread shifts what follows and shows up as
    // wrong letters.
    for (const int length : {1, 2, 3, 7, 8, 9, 16, 17, 33, 64, 100, 5})
        phrases.append(QByteArray(length, char('a' + phrases.size())));
    for (const bool lz77 : {false, true}) {
        // The index holds the packed lengths and the image the phrase text. Only the text can be
        // LZ77-packed, so both forms are tried with the same lengths.
        const auto [index, image] = W::HallPhraseFiles(phrases, bitCount, lz77);
        CHlpPhrases table;
        QVERIFY(table.LoadHall(index, image));
        QCOMPARE(table.GetScheme(), CHlpPhrases::Scheme::Hall);
        QVERIFY(!table.Damaged());
        QCOMPARE(table.Count(), phrases.size());
        for (int i = 0; i < phrases.size(); ++i)
            QCOMPARE(table.Phrase(i), phrases[i]);
    }
}

void TestHelpFiles::hallExpansion()
{
    // "p0" to "p399": the text names the number, so a wrong phrase is seen at once in a failure.
    QList<QByteArray> phrases;
    for (int i = 0; i < 400; ++i)
        phrases.append("p" + QByteArray::number(i));
    const auto [index, image] = W::HallPhraseFiles(phrases, 2, true);
    CHlpPhrases table;
    QVERIFY(table.LoadHall(index, image));
    // phrase 5, phrase 128 + 256 + 3, three literals, four spaces, two NULs
    const QByteArray codes = QByteArray("\x0A"
                                        "\x05\x03"
                                        "\x13xyz"
                                        "\x37"
                                        "\x1F",
                                        9);
    // Traced: 0x0A is even, so phrase 5; 0x05 with 0x03 is phrase 128 + 1 * 256 + 3 = 387; 0x13
    // takes (0x13 >> 3) + 1 = 3 literals; 0x37 gives 3 + 1 spaces and 0x1F 1 + 1 NULs. In bytes
    // that is 2 + 4 + 3 + 4 + 2 = 15, and the size must be given because of the NULs.
    bool damaged = true;
    QCOMPARE(table.Expand(codes, 100, &damaged), QByteArray("p5p387xyz    \0\0", 15));
    QVERIFY(!damaged);
    // A literal run longer than the rest, and a phrase past the table.
    QCOMPARE(table.Expand(QByteArray("\x1Bxy"), 100, &damaged), QByteArray("xy"));
    // 0x1B asks for 4 literals and two are left: those two are kept and the lack is reported.
    QVERIFY(damaged);
    // These two bytes ask for phrase 128 + 63 * 256 + 255 = 16511 of 400, so nothing is put out.
    QCOMPARE(table.Expand(QByteArray("\xFD\xFF", 2), 100, &damaged), QByteArray());
    QVERIFY(damaged);
    // Phrase lengths claimed past the image.
    CHlpPhrases shortImage;
    // Half an image still loads: LoadHall returns true and reports the loss through Damaged(), so
    // the phrases that are whole can still be used.
    QVERIFY(shortImage.LoadHall(index, image.left(image.size() / 2)));
    QVERIFY(shortImage.Damaged());
    CHlpPhrases truncatedIndex;
    QVERIFY(truncatedIndex.LoadHall(index.left(30), image));
    QVERIFY(truncatedIndex.Damaged());
    // Phrases whose lengths were lost with the end of the index do not count, so Count() is no
    // larger than what could be read.
    QVERIFY(truncatedIndex.Count() < 400);
}

// ---- halibut files ------------------------------------------------------------------------

QString TestHelpFiles::HalibutHelp(QTemporaryDir& dir)
{
    // An empty result stands for any failure: no halibut, a source that could not be written, a
    // run over 60 seconds or an exit code other than 0. Callers check m_halibut first, so that an
    // absent tool skips the test and a failing one fails it.
    if (m_halibut.isEmpty())
        return {};
    const QString source = dir.filePath(QStringLiteral("sample.but"));
    if (!WriteFile(source, kHalibutSource))
        return {};
    QProcess halibut;
    // The output is named without a folder, so halibut writes it, and the .cnt file that goes with
    // it, into its working directory.
    halibut.setWorkingDirectory(dir.path());
    halibut.start(m_halibut, {QStringLiteral("--winhelp=sample.hlp"), source});
    if (!halibut.waitForFinished(60000) || halibut.exitCode() != 0)
        return {};
    return dir.filePath(QStringLiteral("sample.hlp"));
}

void TestHelpFiles::halibutFile()
{
    if (m_halibut.isEmpty())
        QSKIP("halibut is not installed (Debian package halibut); it writes the .hlp fixtures");
    QTemporaryDir dir;
    const QString path = HalibutHelp(dir);
    // Past the skip above, an empty path means that halibut ran and failed, which is a failure of
    // the test.
    QVERIFY(!path.isEmpty());
    QString error;
    const auto help = CHlpFile::Open(path, &error);
    QVERIFY2(help, qPrintable(error));
    // An intact file must be read without a complaint. Otherwise a reader that reported problems
    // all the time would pass the damage tests.
    QVERIFY2(help->Problems().isEmpty(), qPrintable(help->Problems().join(QLatin1Char('\n'))));
    QCOMPARE(help->Title(), QStringLiteral("Sample Help"));

    // The index's own order (halibut sorts by byte value).
    QCOMPARE(help->Keywords(), QStringList({QStringLiteral("Café"), QStringLiteral("Integer"),
                                            QStringLiteral("String class"), QStringLiteral("Text"),
                                            QStringLiteral("print"), QStringLiteral("println")}));
    // Topic 0 is the page titled "Contents"; the chapters and the section of the source are topics
    // 1 to 3, and the checks below use these numbers.
    const QStringList titles = help->TopicTitles();
    QCOMPARE(titles.mid(1), QStringList({QStringLiteral("Chapter 1: Working with strings"),
                                         QStringLiteral("Section 1.1: Printing output"),
                                         QStringLiteral("Chapter 2: Numbers")}));

    // A keyword in two topics, found whatever its case; one in one topic.
    const QList<int> println = help->TopicsForKeyword(QStringLiteral("PrintLn"));
    // "println" is marked in chapter 1 and in section 1.1. Chapter 2 uses the word in its text
    // without marking it, so it must not be listed.
    QCOMPARE(println.size(), 2);
    QCOMPARE(help->TopicTitle(println[0]), titles[1]);
    QCOMPARE(help->TopicTitle(println[1]), titles[2]);
    QCOMPARE(help->TopicsForKeyword(QStringLiteral("integer")), QList<int>{3});
    QCOMPARE(help->TopicsForKeyword(QStringLiteral("text")), QList<int>{1});
    // A keyword must match whole; the beginning of one finds nothing.
    QVERIFY(help->TopicsForKeyword(QStringLiteral("Strin")).isEmpty());

    const QString text = help->TopicText(1);
    QVERIFY2(text.contains(QStringLiteral("The String class holds text. Use println to print a "
                                          "line.\nA second paragraph.")),
             qPrintable(text));
    // A topic's text ends where the next topic starts.
    QVERIFY(!text.contains(QStringLiteral("Numbers are")));
    QVERIFY(help->TopicText(3).contains(QStringLiteral("Numbers are Integer values")));
    // Halibut links a chapter to its sections: the link leads to the section's topic.
    QVERIFY2(help->TopicHtml(1).contains(QStringLiteral("<a href=\"topic:2\">")),
             qPrintable(help->TopicHtml(1)));
}

void TestHelpFiles::halibutContents()
{
    if (m_halibut.isEmpty())
        QSKIP("halibut is not installed (Debian package halibut); it writes the .hlp fixtures");
    QTemporaryDir dir;
    const QString path = HalibutHelp(dir);
    QVERIFY(!path.isEmpty());
    // The .cnt beside it: headings hold topics, named by context and found by their hash.
    {
        // Opened in a block of its own, so that this object is gone before the .cnt file is
        // renamed and the help file opened again. The null pointer says that no error text is
        // wanted.
        const auto help = CHlpFile::Open(path, nullptr);
        QVERIFY(help);
        // The text before each equals sign comes from the .cnt file and the text after it is the
        // topic's own title, which is how "Title page" leads to "Contents".
        QCOMPARE(Titles(help->Contents(), *help),
                 QStringLiteral("Title page=Contents;"
                                "Chapter 1: Working with strings[Chapter 1: Working with "
                                "strings=Chapter 1: Working with strings;Section 1.1: Printing "
                                "output=Section 1.1: Printing output];"
                                "Chapter 2: Numbers[Chapter 2: Numbers=Chapter 2: Numbers]"));
        // The context is given with a capital T, and the hash takes no notice of case.
        QCOMPARE(help->TopicForContext(QStringLiteral("T00000001")), 2);
    }
    // Without one, the topics in order.
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("sample.cnt")),
                          dir.filePath(QStringLiteral("SAMPLE.CNT.old"))));
    // The file's missing partner is no error. The list is then flat, with each topic's title as
    // its label, so both sides of each equals sign are the same.
    const auto help = CHlpFile::Open(path, nullptr);
    QVERIFY(help);
    QCOMPARE(Titles(help->Contents(), *help),
             QStringLiteral("Contents=Contents;Chapter 1: Working with strings=Chapter 1: "
                            "Working with strings;Section 1.1: Printing output=Section 1.1: "
                            "Printing output;Chapter 2: Numbers=Chapter 2: Numbers"));
}

void TestHelpFiles::helpDump_data()
{
    // The file name is left out, as it is not known until the test has made its folder; helpDump
    // inserts it after the option.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("keywords") << QStringList{QStringLiteral("--keywords")}
                              << QByteArray("Café\nInteger\nString class\nText\nprint\nprintln\n");
    QTest::newRow("titles") << QStringList{QStringLiteral("--titles")}
                            << QByteArray("Contents\nChapter 1: Working with strings\nSection "
                                          "1.1: Printing output\nChapter 2: Numbers\n");
    // The keyword is stored as "Integer" and asked for in capitals: the program's lookup has to
    // ignore case too. The title comes first and then the text.
    QTest::newRow("topic") << QStringList{QStringLiteral("--topic"), QStringLiteral("INTEGER")}
                           << QByteArray("Chapter 2: Numbers\nNumbers are Integer values, printed "
                                         "by println too.\n");
}

void TestHelpFiles::helpDump()
{
    if (m_halibut.isEmpty())
        QSKIP("halibut is not installed (Debian package halibut); it writes the .hlp fixtures");
    if (!QFile::exists(m_helpDump))
        QSKIP("vesk-helpdump is not built beside the tests (VESK_BUILD_DIR)");
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = HalibutHelp(dir);
    QVERIFY(!path.isEmpty());
    // Gives the order option, file, keyword, for example --topic sample.hlp INTEGER.
    arguments.insert(1, path);
    QProcess dump;
    dump.start(m_helpDump, arguments);
    QVERIFY(dump.waitForFinished(60000));
    // Checked before the output, so that a failed run is reported as such and not as a text that
    // differs.
    QCOMPARE(dump.exitCode(), 0);
    QCOMPARE(dump.readAllStandardOutput(), expected);
}

void TestHelpFiles::helpDumpFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file PATH names; null: no file
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("missing file") << QByteArray() << QStringList{QStringLiteral("--keywords")};
    QTest::newRow("not a help file")
        << QByteArray("plain text, not help") << QStringList{QStringLiteral("--titles")};
    // The file itself is good and holds the keyword "alpha" only, so the failure can come from
    // nothing but the lookup.
    QTest::newRow("no such keyword")
        << W::HelpFile({W::Topic{"Only", "only", {"alpha"}, {{W::Text("Hi")}}, {}}}, {})
        << QStringList{QStringLiteral("--topic"), QStringLiteral("beta")};
}

void TestHelpFiles::helpDumpFailures()
{
    if (!QFile::exists(m_helpDump))
        QSKIP("vesk-helpdump is not built beside the tests (VESK_BUILD_DIR)");
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.hlp"));
    // A null array means that no file is written. An empty but non-null one would be written as an
    // empty file, so isNull and not isEmpty is the test.
    if (!content.isNull())
        QVERIFY(WriteFile(path, content));
    arguments.insert(1, path);
    QProcess dump;
    dump.start(m_helpDump, arguments);
    QVERIFY(dump.waitForFinished(60000));
    // After a crash the exit code has no meaning, so the kind of exit is checked before it.
    QCOMPARE(dump.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dump.exitCode(), 1);
    // On failure nothing may go to standard output, where a script would take it for a result; the
    // message goes to standard error under the program's name.
    QVERIFY(dump.readAllStandardOutput().isEmpty());
    QVERIFY(dump.readAllStandardError().startsWith("vesk-helpdump: "));
}

// ---- files written here ---------------------------------------------------------------------

QByteArray TestHelpFiles::CompressedFixture(int flags, W::Phrases phrases)
{
    // Writes the topics of LongTopics with the given block flags and phrase scheme. The content
    // does not depend on them, so the rows that use it differ only in packing.
    W::Options options;
    options.flags = flags;
    options.phrases = phrases;
    options.phraseList = {"quick brown fox", "jumps over",   "the lazy dog", "river bank",
                          "Paragraph",       "Topic number", "topic"};
    // Filler that occurs nowhere in the text. With the seven entries before it, it moves the last
    // phrase to index 147, past the 128 that a single byte can name.
    for (int i = 0; i < 140; ++i)
        options.phraseList.append("unused phrase " + QByteArray::number(i));
    options.phraseList.append("of topic"); // the 148th: a two-byte code in Hall compression
    return W::HelpFile(LongTopics(), options);
}

void TestHelpFiles::compressedFile_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("phrases");
    // Three kinds of block and three phrase schemes are combined into nine rows. The flag values
    // 0, 4 and 8 go into the file as they are.
    const struct {
        const char* name;
        int flags;
    } blocks[] = {{"plain 4K", 0}, {"LZ77 4K", 4}, {"LZ77 2K", 8}};
    const struct {
        const char* name;
        W::Phrases phrases;
    } schemes[] = {{"no phrases", W::Phrases::None},
                   {"|Phrases", W::Phrases::Classic},
                   {"Hall", W::Phrases::Hall}};
    for (const auto& b : blocks) {
        for (const auto& s : schemes)
            QTest::addRow("%s, %s", b.name, s.name) << b.flags << int(s.phrases);
    }
}

void TestHelpFiles::compressedFile()
{
    QFETCH(int, flags);
    QFETCH(int, phrases);
    const QByteArray bytes = CompressedFixture(flags, W::Phrases(phrases));
    QVERIFY(!bytes.isEmpty());
    // The fixture has what it is meant to show: several blocks, the phrase files.
    CHlpFileSystem files;
    QVERIFY(files.Open(bytes));
    // The size as stored must exceed two blocks, 8192 bytes or 4096 with flag 8, so that links and
    // text really run from one block into the next. If LongTopics were made much shorter this
    // check would fail first.
    QVERIFY(files.File("|TOPIC").size() > 2 * (flags == 8 ? 2048 : 4096));
    // Each scheme brings its own internal file. Checking both names shows that the writer used the
    // scheme asked for and not the other one.
    QCOMPARE(files.Contains("|Phrases"), W::Phrases(phrases) == W::Phrases::Classic);
    QCOMPARE(files.Contains("|PhrIndex"), W::Phrases(phrases) == W::Phrases::Hall);
    const auto help = LoadHelp(bytes);
    QVERIFY(help);
    QVERIFY2(help->Problems().isEmpty(), qPrintable(help->Problems().join(QLatin1Char('\n'))));
    const std::vector<W::Topic> topics = LongTopics();
    QCOMPARE(help->TopicCount(), int(topics.size()));
    QCOMPARE(help->Title(), QStringLiteral("Test Help"));

    // Built in the sorted order that the index returns: "common" before "key0" to "key5".
    QStringList keywords{QStringLiteral("common")};
    for (int t = 0; t < int(topics.size()); ++t)
        keywords.append(QStringLiteral("key%1").arg(t));
    QCOMPARE(help->Keywords(), keywords);
    QCOMPARE(help->TopicsForKeyword(QStringLiteral("COMMON")), QList<int>({0, 1, 2, 3, 4, 5}));

    // Every topic's title and whole text, wherever its links lie in the blocks.
    for (int t = 0; t < int(topics.size()); ++t) {
        QCOMPARE(help->TopicTitle(t), QString::fromLatin1(topics[size_t(t)].title));
        QCOMPARE(help->TopicsForKeyword(QStringLiteral("key%1").arg(t)), QList<int>{t});
        QStringList paragraphs;
        // Only paragraphs of one piece are gathered. The mixed paragraphs of topics 1 and 2 and
        // the table of topic 3 come after these, so the joined text must be the beginning of the
        // topic's text; the endings are checked below.
        for (const auto& paragraph : topics[size_t(t)].paragraphs) {
            if (paragraph.size() == 1)
                paragraphs.append(QString::fromLatin1(paragraph.front().text));
        }
        const QString text = help->TopicText(t);
        QVERIFY2(text.startsWith(paragraphs.join(QLatin1Char('\n'))), qPrintable(text.left(300)));
        // The contexts were written as "ctx_0" and so on; capitals must lead to the same topic.
        QCOMPARE(help->TopicForContext(QStringLiteral("CTX_%1").arg(t)), t);
    }
    // A jump links to its topic; a macro is shown as text and is no link.
    QVERIFY(help->TopicText(1).endsWith(QStringLiteral("See topic four for more.")));
    QVERIFY(help->TopicHtml(1).contains(QStringLiteral("<a href=\"topic:4\">topic four</a>")));
    // In plain text the line break becomes a newline, both kinds of tab become a tab character,
    // and the picture leaves nothing, so "c" and "end" meet as "cend".
    QVERIFY(help->TopicText(2).endsWith(QStringLiteral("Press here\na\tb\tcend")));
    QVERIFY(!help->TopicHtml(2).contains(QStringLiteral("<a ")));
    QVERIFY(!help->TopicText(2).contains(QStringLiteral("ExecProgram")));
    // A table is read as text with a tab between cells and a newline between rows.
    QVERIFY2(help->TopicText(3).endsWith(QStringLiteral("Name\tValue\nalpha\t1\nbeta\t2")),
             qPrintable(help->TopicText(3).right(100)));
}

void TestHelpFiles::deepKeywordTree()
{
    // Small pages give the keyword tree index levels above its leaves.
    std::vector<W::Topic> topics(3);
    QStringList expected;
    // The keywords are dealt out to the three topics in turn, and starting at 1000 gives them all
    // four digits, so the order in which they are made is also their sorted order. The last,
    // keyword1299, has i = 299 and 299 % 3 = 2, hence topic 2.
    for (int i = 0; i < 300; ++i) {
        const QByteArray keyword = "keyword" + QByteArray::number(1000 + i);
        topics[size_t(i % 3)].keywords.append(keyword);
        expected.append(QString::fromLatin1(keyword));
    }
    for (int t = 0; t < 3; ++t) {
        topics[size_t(t)].title = "T" + QByteArray::number(t);
        topics[size_t(t)].paragraphs = {{W::Text("text " + QByteArray::number(t))}};
    }
    W::Options options;
    // 64 bytes hold only a few keywords, so 300 of them need many leaves and more than one index
    // level.
    options.treePageSize = 64;
    const QByteArray bytes = W::HelpFile(topics, options);
    // Finds the keyword tree by its header; 0x40 in it is the page size of 64 set above, so the
    // two have to change together.
    const qsizetype tree = bytes.indexOf(QByteArray("\x3B\x29\x02\x00\x40\x00"
                                                    "z4",
                                                    8));
    QVERIFY(tree > 0);
    // The tree's depth is read from the header so that the test cannot pass on a tree that came
    // out flat.
    QVERIFY2(uchar(bytes[tree + 32]) >= 3, "the tree should have at least three levels");
    const auto help = LoadHelp(bytes);
    QVERIFY(help);
    QVERIFY(help->Problems().isEmpty());
    QCOMPARE(help->Keywords(), expected);
    QCOMPARE(help->TopicsForKeyword(QStringLiteral("keyword1299")), QList<int>{2});
    QCOMPARE(help->TopicText(2), QStringLiteral("text 2"));
}

void TestHelpFiles::truncatedFiles_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("phrases");
    // One plain file and one for each phrase scheme, the latter with different LZ77 blocks, so
    // that a cut falls into each kind of packed data.
    QTest::newRow("plain") << 0 << int(W::Phrases::None);
    QTest::newRow("LZ77 and |Phrases") << 4 << int(W::Phrases::Classic);
    QTest::newRow("LZ77 2K and Hall") << 8 << int(W::Phrases::Hall);
}

void TestHelpFiles::truncatedFiles()
{
    QFETCH(int, flags);
    QFETCH(int, phrases);
    const QByteArray whole = CompressedFixture(flags, W::Phrases(phrases));
    const auto complete = LoadHelp(whole);
    QVERIFY(complete);
    // Taken from the whole file as the measure for what a cut file may still list.
    const QStringList keywords = complete->Keywords();
    // Every cut: what is read is a part of what is there, and nothing breaks.
    for (qsizetype cut = 0; cut < whole.size(); cut += 1 + cut / 16) {
        // The step is 1 + cut / 16: each length is tried below 16, and at 1600 the next cut is 101
        // bytes on. This tests the header closely without a run for each byte. The loop ends short
        // of the full size, at which there would be no problem to report.
        const auto help = LoadHelp(whole.left(cut));
        // Refusing the file is a fair answer as well; the checks below are for files that were
        // opened.
        if (!help)
            continue;
        ReadAll(*help);
        // A file that opens although its end is missing must say so.
        QVERIFY(!help->Problems().isEmpty());
        // A cut may lose keywords but must not invent any, which would point to text read from the
        // wrong place.
        for (const QString& keyword : help->Keywords())
            QVERIFY(keywords.contains(keyword));
        QVERIFY(help->TopicCount() <= complete->TopicCount());
    }
}

void TestHelpFiles::corruptedFiles()
{
    const QByteArray whole = CompressedFixture(4, W::Phrases::Hall);
    // The seed is fixed, so a round that fails will fail again with the same bytes.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = whole;
        // One to eight bytes are overwritten at random places. Nothing is checked about the
        // content, since a change may fall where it does no harm; the test is that loading and
        // reading come to an end.
        const int changes = 1 + random.bounded(8);
        for (int i = 0; i < changes; ++i)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        const auto help = LoadHelp(bytes);
        if (help)
            ReadAll(*help);
    }
}

void TestHelpFiles::damagedStructures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // What has to survive the damage. A row whose whole file was lost because of one bad structure
    // would show smaller numbers here.
    QTest::addColumn<int>("topics");   // still read
    QTest::addColumn<int>("keywords"); // still read
    QTest::addColumn<QString>("lastText");

    std::vector<W::Topic> topics;
    for (int t = 0; t < 4; ++t)
        topics.push_back({"Title " + QByteArray::number(t),
                          "c" + QByteArray::number(t),
                          {"k" + QByteArray::number(t)},
                          {{W::Text("Body " + QByteArray::number(t))}},
                          {}});
    W::Options small;
    // Pages of 32 bytes spread even four keywords over more than one leaf, which the leaf loop
    // below needs.
    small.treePageSize = 32;
    const QByteArray good = W::HelpFile(topics, small);

    // A leaf whose next page is itself: each page is read once.
    QByteArray loop = good;
    // Finds the keyword tree as in deepKeywordTree, here with 0x20 for the page size of 32. The
    // offset is used again for the row with the impossible depth.
    const qsizetype kwTree = loop.indexOf(QByteArray("\x3B\x29\x02\x00\x20\x00"
                                                     "z4",
                                                     8));
    QVERIFY(kwTree > 0);
    // The first page is a leaf (leaves come first); point its next to page 0.
    loop[kwTree + 38 + 6] = 0;
    // The page number takes two bytes, and both have to be cleared to name page 0.
    loop[kwTree + 38 + 7] = 0;
    // Two keywords are left, those on the first page: it is read once, and the pages behind it can
    // no longer be reached. Topics do not depend on this tree and all four remain.
    QTest::newRow("leaf loop") << loop << 4 << 2 << QStringLiteral("Body 3");

    // The text of the first topic points back at its header: the later topics keep the
    // titles |TTLBTREE gives them, without text.
    QByteArray backwards = good;
    const qsizetype topic = backwards.indexOf(QByteArray("Title 0"));
    // The text link follows the title; its NextBlock is at +12.
    W::Set32(backwards, topic + 7 + 12, 12);
    // The last text is expected empty because the chain ends at the link that points back. Topic 0
    // keeps its text, as that link was read before its pointer was followed.
    QTest::newRow("chain pointing back") << backwards << 4 << 4 << QString();

    // Keyword data offsets past |KWDATA.
    QByteArray kwdata = good;
    const qsizetype k3 = kwdata.indexOf(QByteArray("k3\0", 3));
    QVERIFY(k3 > 0);
    // The offset lies five bytes on: three for the name with its NUL and two for the field
    // between. 0x7FFFFFF0 is so close to the top of a signed 32-bit number that adding 16 to it
    // overflows, which makes a careless range check go wrong too.
    W::Set32(kwdata, k3 + 5, 0x7FFFFFF0);
    // All four keywords are still listed; only the way from k3 to its topics is gone.
    QTest::newRow("keyword data outside") << kwdata << 4 << 4 << QStringLiteral("Body 3");

    // A directory entry pointing outside the file loses that file only.
    QByteArray directory = good;
    // Searched from the end to reach the directory entry. The offset of the internal file follows
    // the ten bytes of its name and NUL.
    const qsizetype ttl = directory.lastIndexOf(QByteArray("|TTLBTREE\0", 10));
    W::Set32(directory, ttl + 10, 0x7FFFFFF0);
    // The title tree is lost, yet titles and topics are complete, because the topics carry their
    // titles themselves.
    QTest::newRow("file outside") << directory << 4 << 4 << QStringLiteral("Body 3");

    // A tree deeper than it has pages.
    QByteArray deep = good;
    deep[kwTree + 32] = 100;
    // With a depth of 100 no leaf can be reached, so no keyword is left, while the topics are read
    // as before.
    QTest::newRow("impossible depth") << deep << 4 << 0 << QStringLiteral("Body 3");
}

void TestHelpFiles::damagedStructures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, topics);
    QFETCH(int, keywords);
    QFETCH(QString, lastText);
    const auto help = LoadHelp(bytes);
    // None of these forms of damage may keep the file from being opened; they have to show up in
    // Problems() instead.
    QVERIFY(help);
    ReadAll(*help);
    QVERIFY(!help->Problems().isEmpty());
    QCOMPARE(help->TopicCount(), topics);
    // Checks the last title as well as the first text, so that both ends of the file are seen to
    // be read.
    QCOMPARE(help->TopicTitle(topics - 1), QStringLiteral("Title %1").arg(topics - 1));
    QCOMPARE(help->TopicText(0), QStringLiteral("Body 0"));
    QCOMPARE(help->TopicText(topics - 1), lastText);
    QCOMPARE(help->Keywords().size(), keywords);
}

void TestHelpFiles::damageSaidOnThePage()
{
    const QString note = CHlpTopicFile::DamageNote();
    const std::vector<W::Topic> topics = {
        {"Whole", "whole", {}, {{W::Text("All of it.")}}, {}},
        {"Broken",
         "broken",
         {},
         {{W::Text("Before the picture")}, {W::Picture(), W::Text("after it")}},
         {}}};
    QByteArray bytes = W::HelpFile(topics, {});
    // The undamaged file comes first: if the note were on its pages already, finding it later
    // would prove nothing.
    const auto intact = LoadHelp(bytes);
    QVERIFY(intact);
    for (int topic = 0; topic < intact->TopicCount(); ++topic)
        QVERIFY(!intact->TopicHtml(topic).contains(note));

    // The picture's size, a packed long, made negative: the rest of its record is lost.
    const qsizetype picture = bytes.indexOf(QByteArray("\x86\x22\x08\x80", 4));
    QVERIFY(picture > 0);
    // Two bytes are replaced by two others, so the file keeps its length and no other offset
    // moves.
    bytes[picture + 2] = '\xFE';
    bytes[picture + 3] = '\x7F';
    const auto damaged = LoadHelp(bytes);
    QVERIFY(damaged);
    // The note belongs on the page that lost something and not on the others.
    QVERIFY(!damaged->TopicHtml(0).contains(note));
    const QString html = damaged->TopicHtml(1);
    // What stands before the damage is still shown, together with the note.
    QVERIFY2(html.contains(QLatin1String("Before the picture")), qPrintable(html));
    QVERIFY2(html.contains(note), qPrintable(html));
    // The note is part of the page alone; the plain text does not carry it, so it cannot get mixed
    // up with the topic's words.
    QVERIFY(!damaged->TopicText(1).contains(note));

    // The chain of links broken inside a topic.
    QByteArray cut = W::HelpFile(topics, {});
    const qsizetype title = cut.indexOf(QByteArray("Whole"));
    // The title is 5 bytes long, and the field to change lies 12 bytes into the link after it, as
    // in the row "chain pointing back".
    W::Set32(cut, title + 5 + 12, 12); // the text link's NextBlock points back
    const auto broken = LoadHelp(cut);
    QVERIFY(broken);
    QVERIFY(broken->TopicHtml(0).contains(note));
}

void TestHelpFiles::untitledTopics()
{
    // A title is made up for topics that have none. The first topic opens with an empty paragraph,
    // the second has no text at all, and the last is one word of 100 letters.
    const std::vector<W::Topic> topics = {
        {"", "a", {"k"}, {{}, {W::Text("  First   words here,")}, {W::Text("then more.")}}, {}},
        {"", "b", {}, {}, {}},
        {"Titled", "c", {}, {{W::Text("Text")}}, {}},
        {"", "d", {}, {{W::Text(QByteArray(100, 'x'))}}, {}}};
    const auto help = LoadHelp(W::HelpFile(topics, {}));
    QVERIFY(help);
    // The title is the first paragraph that has words, with its runs of spaces made single; "then
    // more." belongs to the next one. A long text is cut to 79 characters and an ellipsis, 80
    // together. Without any text it is "(untitled)".
    QCOMPARE(
        help->TopicTitles(),
        QStringList({QStringLiteral("First words here,"), QStringLiteral("(untitled)"),
                     QStringLiteral("Titled"), QString(79, QLatin1Char('x')) + QChar(0x2026)}));
}

void TestHelpFiles::keywordLinkMacros_data()
{
    // The keywords of the first ALink or KLink; empty: none ("A:" or "K:" before them).
    QTest::addColumn<QByteArray>("macro");
    QTest::addColumn<QString>("link");
    QTest::newRow("ALink") << QByteArray("ALink(`see-also;printing', 2)")
                           << QStringLiteral("A:see-also|printing");
    QTest::newRow("short, double quotes")
        << QByteArray("AL(\"strings\",0,`',`main')") << QStringLiteral("A:strings");
    QTest::newRow("KLink, unquoted") << QByteArray("KLink(String)") << QStringLiteral("K:String");
    QTest::newRow("KL, any case, blanks around")
        << QByteArray("kl( ` print ; println ' )") << QStringLiteral("K:print|println");
    QTest::newRow("hotspot mark") << QByteArray("!ALink(x)") << QStringLiteral("A:x");
    QTest::newRow("after another macro")
        << QByteArray("SetPopupColor(255,255,0):KLink(`a;b')") << QStringLiteral("K:a|b");
    QTest::newRow("inside an open quote") << QByteArray("Broken(`x;ALink(y)") << QString();
    QTest::newRow("keyword with a comma in quotes")
        << QByteArray("KL(`a, b;c')") << QStringLiteral("K:a, b|c");
    QTest::newRow("other macro") << QByteArray("JumpId(`other.hlp', `ctx')") << QString();
    QTest::newRow("no keywords") << QByteArray("ALink(`;')") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("open parenthesis only") << QByteArray("KLink(") << QString();
}

void TestHelpFiles::keywordLinkMacros()
{
    QFETCH(QByteArray, macro);
    QFETCH(QString, link);
    const std::optional<HlpCodec::KeywordLink> parsed = HlpCodec::ParseKeywordLink(macro);
    const QString got = parsed
                            ? (parsed->associative ? QStringLiteral("A:") : QStringLiteral("K:")) +
                                  parsed->keywords.join(QLatin1Char('|'))
                            : QString();
    QCOMPARE(got, link);
}

void TestHelpFiles::keywordLinks()
{
    // "See also" hotspots as the help compiler writes them: a macro (0xC8) before the
    // hotspot's text, the A-keywords in |AWBTREE beside the index's |KWBTREE.
    std::vector<W::Topic> topics = {
        {"Overview",
         "overview",
         {"start"},
         {{W::Text("See "), W::Macro("ALink(`printing;strings', 0)"), W::Text("related"),
           W::HotspotEnd(), W::Text(", "), W::Macro("KL(`start')"), W::Text("the index"),
           W::HotspotEnd(), W::Text(" and "), W::Macro("ExecFile(notepad)"), W::Text("a macro"),
           W::HotspotEnd(), W::Text(".")},
          {W::Picture(1), W::Text("a picture")}},
         {}},
        {"Zebra printing", "zp", {"start"}, {{W::Text("Z")}}, {}},
        {"Printing", "printing", {}, {{W::Text("P")}}, {}},
        {"Strings", "strings", {}, {{W::Text("S")}}, {}}};
    W::Options options;
    options.aKeywords = {{1, {"printing"}}, {2, {"printing", "strings"}}, {3, {"strings"}}};
    // The same macros on a picture's hotspots (0xC8 visible, 0xCC invisible).
    W::Bitmap picture;
    picture.bits = 4;
    picture.width = 6;
    picture.height = 2;
    picture.palette = {0xFF0000, 0x00FF00};
    picture.rows = QByteArray("\x01\x01\x01\0\x10\x10\x10\0", 8);
    picture.hotspots = {{0, 0, 2, 2, 0xC8, "ALink(`printing;strings', 0)"},
                        {2, 0, 2, 2, 0xCC, "KL(`start')"},
                        {4, 0, 2, 2, 0xC8, "ExecFile(notepad)"}};
    options.pictures[1] = W::Shg(picture);
    const auto help = LoadHelp(W::HelpFile(topics, options));
    QVERIFY(help);
    QVERIFY2(help->Problems().isEmpty(), qPrintable(help->Problems().join(u'\n')));
    // The A-keywords are no entries of the index.
    QCOMPARE(help->Keywords(), QStringList{QStringLiteral("start")});

    QStringList links;
    QStringList linked;
    QString inLink;
    for (const HlpItem& item : help->TopicContent(0).items) {
        if (item.kind == HlpItem::LinkBegin) {
            links.append(item.link);
            inLink = QStringLiteral("");
        } else if (item.kind == HlpItem::LinkEnd) {
            linked.append(inLink);
            inLink.clear();
        } else if (item.kind == HlpItem::Text && !inLink.isNull()) {
            inLink += item.text;
        }
    }
    // The macro that is not a list of topics leaves its text unlinked.
    QCOMPARE(links, QStringList(
                        {QStringLiteral("alink:printing;strings"), QStringLiteral("klink:start")}));
    QCOMPARE(linked, QStringList({QStringLiteral("related"), QStringLiteral("the index")}));
    const HlpTopicContent content = help->TopicContent(0);
    QCOMPARE(content.pictures.size(), size_t(1));
    QStringList pictureLinks;
    for (const HlpHotspot& hotspot : content.pictures[0].hotspots)
        pictureLinks.append(hotspot.link);
    QCOMPARE(pictureLinks, QStringList({QStringLiteral("alink:printing;strings"),
                                        QStringLiteral("klink:start"), QString()}));

    // The topics of all the keywords, each once, by title; K-keywords from the index.
    QCOMPARE(
        help->TopicsForKeywordLink(true, {QStringLiteral("PRINTING"), QStringLiteral("strings")}),
        QList<int>({2, 3, 1}));
    QCOMPARE(help->TopicsForKeywordLink(true, {QStringLiteral("strings")}), QList<int>({2, 3}));
    QCOMPARE(help->TopicsForKeywordLink(false, {QStringLiteral("start")}), QList<int>({0, 1}));
    QCOMPARE(help->TopicsForKeywordLink(false, {QStringLiteral("printing")}), QList<int>());
    QCOMPARE(help->TopicsForKeywordLink(true, {QStringLiteral("nothing")}), QList<int>());
}

void TestHelpFiles::pictures_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<quint32>>("pixels"); // 0xRRGGBB, the top row first
    QTest::addColumn<bool>("damaged");
    const quint32 red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    const quint32 black = 0;

    // Four bits a pixel; the bottom row comes first, each row padded to four bytes.
    W::Bitmap four;
    four.bits = 4;
    four.width = 3;
    four.height = 2;
    four.palette = {red, green, blue, white};
    // Two pixels a byte, high half first. The bottom row 30 10 is 3, 0, 1: white, red, green. The
    // top row 01 20 is 0, 1, 2: red, green, blue. Three pixels take two bytes, and two more pad
    // the row to four.
    four.rows = QByteArray("\x30\x10\0\0\x01\x20\0\0", 8);
    const QList<quint32> fourPixels = {red, green, blue, white, red, green};
    // The same picture is stored in each of the four packings, and the pixels must not depend on
    // which one was used.
    for (const int packing : {0, 1, 2, 3}) {
        four.packing = packing;
        QTest::addRow("4 bits, packing %d", packing) << W::Shg(four) << 3 << fourPixels << false;
    }
    W::Bitmap full;
    full.bits = 24;
    full.width = 2;
    full.height = 1;
    // The bytes of a pixel stand as blue, green, red, so 00 00 FF is red and FF 00 00 is blue. The
    // last two bytes pad the six to eight.
    full.rows = QByteArray("\0\0\xFF\xFF\0\0\0\0", 8);
    QTest::newRow("24 bits") << W::Shg(full) << 2 << QList<quint32>{red, blue} << false;
    W::Bitmap eight;
    eight.bits = 8;
    eight.width = 4;
    eight.height = 1;
    eight.packing = 2;
    // Three colours where eight bits could name 256. The pixels use the indexes 0 to 2 only, so a
    // short palette is no damage.
    eight.palette = {red, green, blue};
    eight.rows = QByteArray("\x02\x01\x00\x02", 4);
    QTest::newRow("8 bits, fewer colours")
        << W::Shg(eight) << 4 << QList<quint32>{blue, green, red, blue} << false;
    // Device dependent: black and white, the top row first, rows padded to two bytes.
    W::Bitmap mono;
    mono.type = 5;
    mono.bits = 1;
    mono.width = 10;
    mono.height = 2;
    // Ten pixels take two bytes, high bit first: A0 00 starts with 1010000000 and 7F C0 with
    // 0111111111. The remaining six bits of each row are padding. A 1 is white.
    mono.rows = QByteArray("\xA0\x00\x7F\xC0", 4);
    QList<quint32> monoPixels;
    for (const char* row : {"1010000000", "0111111111"})
        for (const char* bit = row; *bit; ++bit)
            monoPixels.append(*bit == '1' ? white : black);
    QTest::newRow("device dependent, 1 bit") << W::Shg(mono) << 10 << monoPixels << false;
    // Bits missing at the end: the rest is white, and said.
    W::Bitmap cut = four;
    cut.packing = 0;
    // Four bytes are the bottom row alone. It comes first in the file, so it is whole, and the top
    // row is the one filled with white.
    cut.rows = cut.rows.left(4);
    QTest::newRow("bits cut short")
        << W::Shg(cut) << 3 << QList<quint32>{white, white, white, white, red, green} << true;
    W::Bitmap odd = four;
    // A refused picture has width 0 and no pixels, here for a bit count that does not exist.
    odd.bits = 3;
    QTest::newRow("no such bit count") << W::Shg(odd) << 0 << QList<quint32>{} << true;
    W::Bitmap huge = four;
    // 100000 times 100000 is ten thousand million pixels, more than 32 bits can count. The picture
    // has to be refused by its size, although the data behind it is short.
    huge.width = 100000;
    huge.height = 100000;
    QTest::newRow("too large") << W::Shg(huge) << 0 << QList<quint32>{} << true;
    QTest::newRow("no picture") << QByteArray("\x6C\x50\x01\x00\xFF\xFF", 6) << 0
                                << QList<quint32>{} << true;
}

void TestHelpFiles::pictures()
{
    QFETCH(QByteArray, picture);
    QFETCH(int, width);
    QFETCH(QList<quint32>, pixels);
    QFETCH(bool, damaged);
    // Starts as the opposite of the expected value, as in lz77, so the decoder has to set it
    // either way.
    bool wasDamaged = !damaged;
    const HlpPicture decoded = CHlpPicture::Decode(picture, &wasDamaged);
    QCOMPARE(decoded.width, width);
    QList<quint32> got;
    // The top byte of a pixel is masked off, as the rows give colours as 0xRRGGBB.
    for (const quint32 pixel : decoded.pixels)
        got.append(pixel & 0xFFFFFF);
    QCOMPARE(got, pixels);
    QCOMPARE(wasDamaged, damaged);
    // Every cut of the picture is read without harm.
    for (qsizetype n = 0; n < picture.size(); ++n)
        CHlpPicture::Decode(picture.left(n));
}

void TestHelpFiles::fontsAndLayout()
{
    W::Options options;
    // Topics name these by position: W::Font(1) is the bold Arial. Sizes are in half points, so 28
    // is 14 points. The two symbol faces are there because their characters have to be translated.
    options.fonts = {{"Arial", 20, 3, 0, 0},
                     {"Arial", 28, 3, 1, 0x800000},
                     {"Courier New", 18, 1, 0, 0},
                     {"Wingdings", 20, 5, 0, 0},
                     {"Symbol", 20, 2, 0, 0}};
    W::Bitmap picture;
    picture.bits = 4;
    picture.width = 3;
    picture.height = 2;
    picture.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    picture.rows = QByteArray("\x30\x10\0\0\x01\x20\0\0", 8);
    // The first hotspot names the context of the second topic and must become a link. The second
    // names a macro and must not.
    picture.hotspots = {{0, 0, 2, 2, 0xE3, "other"}, {2, 0, 1, 2, 0xC8, "macro"}};
    // Stored under the number 3, which W::Picture(3) asks for; nothing is stored for 7.
    options.pictures[3] = W::Shg(picture);
    std::vector<W::Topic> topics(2);
    // Four paragraphs: a heading, a line with an indent and two tab stops, one with symbol
    // characters, and one with two pictures. The second paragraph's layout is checked by its
    // numbers below.
    topics[0] = {"Layout",
                 "layout",
                 {"layout"},
                 {{W::Font(1), W::Text("Heading")},
                  {W::Layout(72, {144, W::RightTab(288)}), W::Font(0), W::Text("a"), W::Tab(),
                   W::Text("b"), W::Tab(), W::Font(2), W::Text("code()")},
                  {W::Font(3), W::Text("\x9F"), W::Font(0), W::Text(" item "), W::Font(4),
                   W::Text("a\xB3"
                           "b")},
                  {W::Picture(3), W::Picture(7)}},
                 {}};
    topics[1] = {"Other", "other", {}, {{W::Text("Elsewhere.")}}, {}};
    const auto help = LoadHelp(W::HelpFile(topics, options));
    QVERIFY(help);
    // The missing picture 7 counts neither as a problem of the file nor, further down, as damage
    // of the topic.
    QVERIFY2(help->Problems().isEmpty(), qPrintable(help->Problems().join(QLatin1Char('\n'))));
    QCOMPARE(help->Fonts().size(), size_t(5));
    const HlpFont& heading = help->Fonts()[1];
    QCOMPARE(heading.face, QStringLiteral("Arial"));
    QCOMPARE(heading.halfPoints, 28);
    QVERIFY(heading.bold && !heading.italic);
    QCOMPARE(heading.colour, 0x800000u);
    // Courier New is taken for fixed pitch and Arial is not.
    QVERIFY(help->Fonts()[2].FixedPitch());
    QVERIFY(!help->Fonts()[0].FixedPitch());

    const HlpTopicContent content = help->TopicContent(0);
    QVERIFY(!content.damaged);
    // The items come in reading order. They are sorted into texts, paragraph formats and pictures,
    // and each text gets its font number in front, so that one comparison checks both.
    QStringList texts;
    std::vector<HlpParagraphFormat> formats;
    std::vector<int> pictures;
    for (const HlpItem& item : content.items) {
        if (item.kind == HlpItem::Text)
            texts.append(QString::number(item.font) + QLatin1Char(':') + item.text);
        else if (item.kind == HlpItem::Paragraph)
            formats.push_back(item.format);
        else if (item.kind == HlpItem::Picture)
            pictures.push_back(item.value);
    }
    // The symbol faces' characters are what they draw: a bullet; alpha, greater-or-equal
    // and beta.
    QCOMPARE(texts,
             QStringList({QStringLiteral("1:Heading"), QStringLiteral("0:a"), QStringLiteral("0:b"),
                          QStringLiteral("2:code()"), QStringLiteral("3:\u2022"),
                          QStringLiteral("0: item "), QStringLiteral("4:\u03B1\u2265\u03B2")}));
    // One format for each paragraph, including those that set no layout of their own.
    QCOMPARE(formats.size(), size_t(4));
    QCOMPARE(formats[1].leftIndent, 72);
    // The stops keep their positions as written. A plain number makes a left tab, and RightTab a
    // right one.
    QCOMPARE(formats[1].tabs.size(), size_t(2));
    QCOMPARE(formats[1].tabs[0].position, 144);
    QCOMPARE(formats[1].tabs[0].type, HlpTabStop::Left);
    QCOMPARE(formats[1].tabs[1].position, 288);
    QCOMPARE(formats[1].tabs[1].type, HlpTabStop::Right);
    // |bm3 is there, |bm7 is not; the jump hotspot leads to its topic, the macro to nothing.
    QCOMPARE(pictures, std::vector<int>({0, -1}));
    // Only the picture that was found is stored. An item's value is its index here, so 0 is the
    // first, and the missing one has -1.
    QCOMPARE(content.pictures.size(), size_t(1));
    QCOMPARE(content.pictures[0].width, 3);
    QCOMPARE(content.pictures[0].hotspots.size(), size_t(2));
    QCOMPARE(content.pictures[0].hotspots[0].link, QStringLiteral("topic:1"));
    QVERIFY(content.pictures[0].hotspots[1].link.isEmpty());
}

// ---- javadoc ------------------------------------------------------------------------------

void TestHelpFiles::searchIndex_data()
{
    using Kind = CJavadocIndex::Kind;
    // A script as javadoc writes it: an assignment followed by an array of objects. Anything after
    // the array has to be passed over.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected"); // keyword | url | title

    // The first entry has no package and is dropped. A nested type is found by its last part,
    // "Inner", though its page is Outer.Inner.html. "<Unnamed>" adds no folder. java.lang gets the
    // folder java.base from the table of modules, because the entry itself names none.
    QTest::newRow("JDK 17 types")
        << QByteArray(
               R"js(typeSearchIndex = [{"l":"All Classes and Interfaces","u":"allclasses-index.html"},{"p":"java.lang","l":"String"},{"p":"demo","l":"Outer.Inner"},{"p":"<Unnamed>","l":"Top"}];updateSearchResults();)js")
        << int(Kind::Type)
        << QStringList{QStringLiteral("String|java.base/java/lang/String.html|String in java.lang"),
                       QStringLiteral("Inner|demo/Outer.Inner.html|Outer.Inner in demo"),
                       QStringLiteral("Top|Top.html|Top")};
    // The keyword is the name without its parameters, but a constructor keeps its signature,
    // "T()", so the bare class name leads to the type alone. A module given in the entry is used
    // as the folder. Where there is no "u", the label serves as the anchor, as with "f".
    QTest::newRow("JDK 17 members")
        << QByteArray(
               R"js(memberSearchIndex = [{"p":"java.io","c":"PrintStream","l":"println(String)","u":"println(java.lang.String)"},{"m":"mod","p":"p","c":"C","l":"f"},{"p":"<Unnamed>","c":"T","l":"T()","u":"%3Cinit%3E()"}])js")
        << int(Kind::Member)
        << QStringList{QStringLiteral("println|java.base/java/io/"
                                      "PrintStream.html#println(java.lang.String)|println(String) "
                                      "in java.io.PrintStream"),
                       QStringLiteral("f|mod/p/C.html#f|f in p.C"),
                       QStringLiteral("T()|T.html#%3Cinit%3E()|T() in T")};
    // The older index calls the anchor "url" instead of "u" and writes it in another form, which
    // is taken over unchanged.
    QTest::newRow("JDK 9 members")
        << QByteArray(
               R"js(memberSearchIndex = [{"p":"demo","c":"A","l":"run(int)","url":"run-int-"}])js")
        << int(Kind::Member)
        << QStringList{QStringLiteral("run|demo/A.html#run-int-|run(int) in demo.A")};
    // "All Packages" is a link to a page and no package, so it is left out. The others lead to
    // their summary page, under the module's folder when the entry names one.
    QTest::newRow("packages")
        << QByteArray(
               R"js(packageSearchIndex = [{"l":"All Packages","u":"allpackages-index.html"},{"m":"java.base","l":"java.lang"},{"l":"demo"}])js")
        << int(Kind::Package)
        << QStringList{QStringLiteral(
                           "java.lang|java.base/java/lang/package-summary.html|package java.lang"),
                       QStringLiteral("demo|demo/package-summary.html|package demo")};
    // A tag has its address in "u"; without it there is nowhere to go, and the entry is dropped.
    QTest::newRow("modules and tags")
        << QByteArray(
               R"js(tagSearchIndex = [{"l":"term","h":"class demo.A","u":"demo/A.html#term"},{"l":"nolink"}])js")
        << int(Kind::Tag)
        << QStringList{QStringLiteral("term|demo/A.html#term|term in class demo.A")};
    // Input that cannot be parsed gives an empty list and no error, here because an object stands
    // where the array should be and the bracket after it is not closed.
    QTest::newRow("not an array") << QByteArray("typeSearchIndex = {}; [") << int(Kind::Type)
                                  << QStringList{};
    QTest::newRow("broken JSON") << QByteArray(R"js(x = [{"l":"A", "p": ])js") << int(Kind::Type)
                                 << QStringList{};
}

void TestHelpFiles::searchIndex()
{
    QFETCH(QByteArray, script);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    // Stands for the package index that is read before the others. Packages not named in it, such
    // as demo, get no module folder.
    const QHash<QString, QString> modules = CJavadocIndex::PackageModules(
        R"js(packageSearchIndex = [{"m":"java.base","l":"java.lang"},{"m":"java.base","l":"java.io"}])js");
    QStringList found;
    for (const auto& entry :
         CJavadocIndex::ParseSearchIndex(script, CJavadocIndex::Kind(kind), modules))
        found.append(entry.keyword + QLatin1Char('|') + entry.url + QLatin1Char('|') + entry.title);
    QCOMPARE(found, expected);
}

void TestHelpFiles::indexPages_data()
{
    // An index page and the folder it lies in, relative to the documentation's root. Links on the
    // page are relative to that folder and have to be brought back to the root.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected"); // keyword | url | title

    // Tags and attributes in capitals, and links that begin with "./", which is dropped. The title
    // is the text of the whole entry without its tags, over the line break and the second link;
    // the description after DD is not part of it.
    QTest::newRow("JDK 1.x, upper case")
        << QByteArray("<DL>\n<DT><A HREF=\"./demo/Greeter.html#println(java.lang.String)\"><B>"
                      "println(String)</B></A> - \nMethod in class demo.<A HREF=\"./demo/"
                      "Greeter.html\">Greeter</A>\n<DD>Prints a line.\n<DT><A HREF=\"./demo/"
                      "Greeter.html\"><B>Greeter</B></A> - class demo.<A HREF=\"./demo/"
                      "Greeter.html\">Greeter</A>.<DD>&nbsp;\n</DL>")
        << QString()
        << QStringList{
               QStringLiteral("println|demo/Greeter.html#println(java.lang.String)|println(String) "
                              "- Method in class demo.Greeter"),
               QStringLiteral("Greeter|demo/Greeter.html|Greeter - class demo.Greeter.")};
    // From index-files/ the link "../demo/..." leads to demo/. A link that climbs out of the
    // documentation, one to the folder itself, one to the web and an entry without a link are all
    // left out. A package keeps its full dotted name as its keyword.
    QTest::newRow("JDK 8, split index")
        << QByteArray("<dl>\n<dt><span class=\"memberNameLink\"><a href=\"../demo/util/Counter.html"
                      "#increment--\">increment()</a></span> - Method in class demo.util.<a href="
                      "\"../demo/util/Counter.html\" title=\"class in demo.util\">Counter</a></dt>"
                      "\n<dd>\n<div class=\"block\">Adds &amp; counts.</div>\n</dd>\n<dt><a href="
                      "\"../demo/util/package-summary.html\">demo.util</a> - package demo.util</dt>"
                      "<dt><a href=\"../../outside.html\">escape</a></dt>"
                      "<dt><a href=\"../\">the folder itself</a></dt>"
                      "<dt><a href=\"http://example.invalid/x.html\">web</a></dt>"
                      "<dt><span>no link</span></dt></dl>")
        << QStringLiteral("index-files/")
        << QStringList{
               QStringLiteral("increment|demo/util/Counter.html#increment--|increment() - Method "
                              "in class demo.util.Counter"),
               QStringLiteral(
                   "demo.util|demo/util/package-summary.html|demo.util - package demo.util")};
    // The link's end tag is missing, so the entry is not complete and nothing is taken.
    QTest::newRow("unclosed tags")
        << QByteArray("<dt><a href=\"a.html\">A") << QString() << QStringList{};
}

void TestHelpFiles::indexPages()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    QStringList found;
    for (const auto& entry : CJavadocIndex::ParseIndexPage(html, folder))
        found.append(entry.keyword + QLatin1Char('|') + entry.url + QLatin1Char('|') + entry.title);
    QCOMPARE(found, expected);
}

void TestHelpFiles::classList()
{
    // The package comes from the folders of the link and not from the title: Thing has no title
    // and is still in old.pkg. Links without a folder, such as the overview and the help page, are
    // no classes and are left out.
    const QByteArray frame =
        "<h1 class=\"bar\">All Classes</h1>\n<div class=\"indexContainer\">\n<ul>\n"
        "<li><a href=\"demo/Greeter.html\" title=\"class in demo\" target=\"classFrame\">"
        "Greeter</a></li>\n<li><a href=\"demo/Shape.html\" title=\"interface in demo\" target="
        "\"classFrame\"><span class=\"interfaceName\">Shape</span></a></li>\n<li><a href="
        "\"overview-summary.html\">Overview</a></li>\n<li><A HREF=\"old/pkg/Thing.html\">Thing"
        "</A></li>\n<li><a href=\"help-doc.html\">Help</a></li></ul></div>";
    QStringList found;
    for (const auto& entry : CJavadocIndex::ParseClassList(frame, QString()))
        found.append(entry.keyword + QLatin1Char('|') + entry.packageName + QLatin1Char('|') +
                     entry.url);
    QCOMPARE(found, QStringList({QStringLiteral("Greeter|demo|demo/Greeter.html"),
                                 QStringLiteral("Shape|demo|demo/Shape.html"),
                                 QStringLiteral("Thing|old.pkg|old/pkg/Thing.html")}));
}

QString TestHelpFiles::JavadocFolder(QTemporaryDir& dir, const QStringList& options)
{
    // Writes two small packages and runs javadoc over them, returning the output folder or an
    // empty string on failure. There are three println methods in two classes, two of them
    // overloads, which the lookup tests count on.
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src + QLatin1String("/demo/util"));
    WriteFile(src + QLatin1String("/demo/Greeter.java"), R"(package demo;
/** Says hello to people. */
public class Greeter {
    /** The greeting used. */
    public String greeting = "Hello";
    /** Prints a line of text.
     * @param s the text */
    public void println(String s) { System.out.println(s); }
    /** Prints a number on its own line.
     * @param n the number */
    public void println(int n) { System.out.println(n); }
}
)");
    WriteFile(src + QLatin1String("/demo/util/Counter.java"), R"(package demo.util;
/** Counts things. */
public class Counter {
    /** Adds one.
     * @return the new count */
    public int increment() { return 1; }
    /** Prints the count. */
    public void println() { }
}
)");
    const QString out = dir.filePath(QStringLiteral("api"));
    QProcess javadoc;
    // The caller's options go at the end, after the subpackages option and its value, so that they
    // cannot come between an option and its argument.
    javadoc.start(m_javadoc, QStringList{QStringLiteral("-quiet"), QStringLiteral("-d"), out,
                                         QStringLiteral("-sourcepath"), src,
                                         QStringLiteral("-subpackages"), QStringLiteral("demo")} +
                                 options);
    // Javadoc gets three minutes, against one for halibut; a run that takes longer counts as
    // failed.
    if (!javadoc.waitForFinished(180000) || javadoc.exitCode() != 0)
        return {};
    return out;
}

void TestHelpFiles::javadocFolder()
{
    if (m_javadoc.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");
    QTemporaryDir dir;
    const QString out = JavadocFolder(dir, {});
    QVERIFY(!out.isEmpty());
    QString error;
    // Opened through its index.html here and through the folder itself at the end; both have to
    // give the same keywords.
    const auto source = CHelpSource::Open(out + QLatin1String("/index.html"), &error);
    QVERIFY2(source, qPrintable(error));
    QVERIFY(source->Problems().isEmpty());

    const QStringList keywords = source->Keywords();
    for (const char* k :
         {"Counter", "demo", "demo.util", "Greeter", "greeting", "increment", "println"})
        QVERIFY2(keywords.contains(QLatin1String(k)), k);
    // In index order, whatever the case.
    QStringList sorted = keywords;
    // The sort is stable, so keywords equal but for case keep the order in which the source gave
    // them. The comparison therefore tests the order whatever the case and asks nothing about
    // ties.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(keywords, sorted);

    // println: three methods in two classes, each at its own anchor.
    const QList<int> println = source->TopicsForKeyword(QStringLiteral("PRINTLN"));
    // Two overloads in Greeter and one method in Counter. Keywords are joined by name, while each
    // topic keeps its own address.
    QCOMPARE(println.size(), 3);
    int stringTopic = -1;
    for (const int topic : println) {
        const QUrl url = source->TopicUrl(topic);
        QVERIFY(url.isLocalFile());
        QVERIFY(QFile::exists(url.toLocalFile()));
        // Decoded first, because brackets may be written as percent codes in an address.
        QVERIFY(url.fragment(QUrl::FullyDecoded).startsWith(QLatin1String("println(")));
        if (source->TopicTitle(topic) == QLatin1String("println(String) in demo.Greeter"))
            stringTopic = topic;
    }
    QVERIFY(stringTopic >= 0);
    const QString text = source->TopicText(stringTopic);
    QVERIFY2(text.contains(QLatin1String("Prints a line of text.")), qPrintable(text));
    // The text of a method is its own part of the page; the overload beside it, with the
    // description "Prints a number", must not come along.
    QVERIFY(!text.contains(QLatin1String("Prints a number")));

    // The class name is the type's alone; its constructor goes by its signature.
    const QList<int> greeter = source->TopicsForKeyword(QStringLiteral("greeter"));
    QCOMPARE(greeter.size(), 1);
    QCOMPARE(source->TopicTitle(greeter[0]), QStringLiteral("Greeter in demo"));
    QVERIFY(source->TopicText(greeter[0]).contains(QLatin1String("Says hello to people.")));
    // A type's address is the page itself, without an anchor.
    QVERIFY(source->TopicUrl(greeter[0]).fragment().isEmpty());
    const QList<int> constructor = source->TopicsForKeyword(QStringLiteral("Greeter()"));
    QCOMPARE(constructor.size(), 1);
    QCOMPARE(source->TopicTitle(constructor[0]), QStringLiteral("Greeter() in demo.Greeter"));

    // Packages with their types below them; demo.util stands beside demo and not inside it,
    // although its folder does.
    QCOMPARE(Titles(source->Contents(), *source),
             QStringLiteral("demo=package demo[Greeter=Greeter in demo];"
                            "demo.util=package demo.util[Counter=Counter in demo.util]"));
    // The folder itself names the same source.
    const auto byFolder = CHelpSource::Open(out, &error);
    QVERIFY(byFolder);
    QCOMPARE(byFolder->Keywords(), keywords);
}

void TestHelpFiles::javadocLegacyFolders_data()
{
    QTest::addColumn<QStringList>("options");
    // The two shapes of the older index: one page for everything, or a page for each letter in a
    // folder of its own, whose links begin one level up.
    QTest::newRow("index-all.html") << QStringList{};
    QTest::newRow("index-files") << QStringList{QStringLiteral("-splitindex")};
}

void TestHelpFiles::javadocLegacyFolders()
{
    if (m_javadoc.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString out = JavadocFolder(dir, options);
    QVERIFY(!out.isEmpty());
    // Without the search indexes, as JDK 8 and earlier wrote it, with their class list.
    for (const QString& name : QDir(out).entryList({QStringLiteral("*-search-index.js")}))
        QVERIFY(QFile::remove(QDir(out).filePath(name)));
    // Javadoc's own run gives no such class list to rely on, so a small one is written, in the
    // form that classList tests.
    QVERIFY(WriteFile(out + QLatin1String("/allclasses-frame.html"),
                      "<ul><li><a href=\"demo/Greeter.html\" title=\"class in demo\">Greeter</a>"
                      "</li><li><a href=\"demo/util/Counter.html\" title=\"class in demo.util\">"
                      "Counter</a></li></ul>"));
    QString error;
    const auto source = CHelpSource::Open(out, &error);
    QVERIFY2(source, qPrintable(error));
    const QStringList keywords = source->Keywords();
    for (const char* k :
         {"Counter", "demo", "demo.util", "Greeter", "greeting", "increment", "println"})
        QVERIFY2(keywords.contains(QLatin1String(k)), k);
    const QList<int> println = source->TopicsForKeyword(QStringLiteral("println"));
    QCOMPARE(println.size(), 3);
    for (const int topic : println) {
        // This wording comes from the index pages, which proves that they were read and not the
        // search indexes.
        QVERIFY(source->TopicTitle(topic).contains(QLatin1String("Method in class")));
        QVERIFY(source->TopicText(topic).contains(QLatin1String("Print")));
    }
    // The name occurs twice: once as the label in the contents and once in the title of the topic
    // it leads to.
    QCOMPARE(Titles(source->Contents(), *source).count(QLatin1String("Greeter")), 2);
    QVERIFY(source->TopicsForKeyword(QStringLiteral("Counter")).size() >= 1);
}

// Packages, a nested type, generics, overloads, constructors, two types of one name.
const CHelpSource* TestHelpFiles::LookupFolder()
{
    if (m_lookupSource || m_javadoc.isEmpty())
        return m_lookupSource.get();
    const QString src = m_lookupDir.filePath(QStringLiteral("src"));
    QDir().mkpath(src + QLatin1String("/demo/util"));
    WriteFile(src + QLatin1String("/demo/util/NameMap.java"), R"(package demo.util;
/** Names to values.
 * @param <K> the names
 * @param <V> the values */
public class NameMap<K, V> {
    /** An empty map. */
    public NameMap() { }
    /** A map with room.
     * @param size the room */
    public NameMap(int size) { }
    /** One name and its value.
     * @param <K> the name
     * @param <V> the value */
    public static class Entry<K, V> {
        /** Makes one. */
        public Entry() { }
        /** The name.
         * @return the name */
        public K getKey() { return null; }
    }
    /** The entries.
     * @return them */
    public Stream stream() { return null; }
    /** Makes an entry.
     * @param <K> the name
     * @param <V> the value
     * @param k the name
     * @param v the value
     * @return the entry */
    public static <K, V> Entry<K, V> entry(K k, V v) { return null; }
}
)");
    WriteFile(src + QLatin1String("/demo/util/Stream.java"), R"(package demo.util;
/** Values one after another. */
public interface Stream { }
)");
    WriteFile(src + QLatin1String("/demo/util/List.java"), R"(package demo.util;
/** A list of demo.util.
 * @param <E> the elements */
public interface List<E> { }
)");
    WriteFile(src + QLatin1String("/demo/List.java"), R"(package demo;
/** A list of demo.
 * @param <E> the elements */
public interface List<E> { }
)");
    WriteFile(src + QLatin1String("/demo/Text.java"), R"(package demo;
/** Some text. */
public class Text {
    /** No text. */
    public Text() { }
    /** A number as text.
     * @param i the number
     * @return the text */
    public static Text valueOf(int i) { return null; }
    /** A truth as text.
     * @param b the truth
     * @return the text */
    public static Text valueOf(boolean b) { return null; }
    /** The text's characters.
     * @return them */
    public demo.util.Stream stream() { return null; }
}
)");
    const QString out = m_lookupDir.filePath(QStringLiteral("api"));
    QProcess javadoc;
    javadoc.start(m_javadoc, {QStringLiteral("-quiet"), QStringLiteral("-d"), out,
                              QStringLiteral("-sourcepath"), src, QStringLiteral("-subpackages"),
                              QStringLiteral("demo")});
    if (!javadoc.waitForFinished(180000) || javadoc.exitCode() != 0)
        return nullptr;
    m_lookupSource = CHelpSource::Open(out, nullptr);
    return m_lookupSource.get();
}

void TestHelpFiles::javadocLookup_data()
{
    // The pages a word leads to, relative to the folder, sorted; empty when none.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("pages");
    const QString nameMap = QStringLiteral("demo/util/NameMap.html");
    const QString entry = QStringLiteral("demo/util/NameMap.Entry.html");
    QTest::newRow("type") << "NameMap" << QStringList{nameMap};
    QTest::newRow("type, other case") << "namemap" << QStringList{nameMap};
    QTest::newRow("diamond") << "NameMap<>" << QStringList{nameMap};
    QTest::newRow("type arguments") << "NameMap<String, List<Integer>>" << QStringList{nameMap};
    QTest::newRow("cut at a comma") << "NameMap<String" << QStringList{nameMap};
    QTest::newRow("nested type") << "NameMap.Entry" << QStringList{entry};
    QTest::newRow("nested type alone") << "Entry" << QStringList{entry};
    QTest::newRow("qualified type") << "demo.util.NameMap" << QStringList{nameMap};
    QTest::newRow("qualified nested type") << "demo.util.NameMap.Entry" << QStringList{entry};
    QTest::newRow("member before a type of other case")
        << "NameMap.entry" << QStringList{nameMap + QStringLiteral("#entry(K,V)")};
    QTest::newRow("nested type in any case") << "namemap.ENTRY" << QStringList{entry};
    QTest::newRow("member of a nested type")
        << "NameMap.Entry.getKey" << QStringList{entry + QStringLiteral("#getKey()")};
    QTest::newRow("overloads of a type")
        << "Text.valueOf"
        << QStringList{QStringLiteral("demo/Text.html#valueOf(boolean)"),
                       QStringLiteral("demo/Text.html#valueOf(int)")};
    QTest::newRow("qualified member")
        << "demo.Text.valueOf"
        << QStringList{QStringLiteral("demo/Text.html#valueOf(boolean)"),
                       QStringLiteral("demo/Text.html#valueOf(int)")};
    QTest::newRow("constructor by signature")
        << "NameMap(int)" << QStringList{nameMap + QStringLiteral("#%3Cinit%3E(int)")};
    QTest::newRow("two types of one name")
        << "List"
        << QStringList{QStringLiteral("demo/List.html"), QStringLiteral("demo/util/List.html")};
    QTest::newRow("one of them") << "demo.util.List<E>"
                                 << QStringList{QStringLiteral("demo/util/List.html")};
    QTest::newRow("package") << "demo.util"
                             << QStringList{QStringLiteral("demo/util/package-summary.html")};
    QTest::newRow("word in an expression")
        << "!Text" << QStringList{QStringLiteral("demo/Text.html")};
    QTest::newRow("member of a variable")
        << "myText.valueOf"
        << QStringList{QStringLiteral("demo/Text.html#valueOf(boolean)"),
                       QStringLiteral("demo/Text.html#valueOf(int)")};
    QTest::newRow("type and members of a name in two cases")
        << "stream"
        << QStringList{QStringLiteral("demo/Text.html#stream()"),
                       QStringLiteral("demo/util/NameMap.html#stream()"),
                       QStringLiteral("demo/util/Stream.html")};
    QTest::newRow("type of the exact case")
        << "Stream" << QStringList{QStringLiteral("demo/util/Stream.html")};
    QTest::newRow("no such member") << "Text.nothing" << QStringList{};
    QTest::newRow("unknown") << "Nothing" << QStringList{};
}

void TestHelpFiles::javadocLookup()
{
    if (m_javadoc.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");
    QFETCH(QString, word);
    QFETCH(QStringList, pages);
    const CHelpSource* source = LookupFolder();
    QVERIFY(source);
    const HelpLookup found = source->Lookup(word);
    const QString folder =
        QUrl::fromLocalFile(m_lookupDir.filePath(QStringLiteral("api/"))).toString();
    QStringList got;
    for (const int topic : found.topics) {
        const QString url = source->TopicUrl(topic).toString(QUrl::FullyEncoded);
        QVERIFY2(url.startsWith(folder), qPrintable(url));
        got.append(url.mid(folder.size()));
    }
    // A type is offered before the members of its name.
    const auto isType = [](const QString& page) { return !page.contains(QLatin1Char('#')); };
    QVERIFY2(std::is_partitioned(got.begin(), got.end(), isType), qPrintable(got.join(u' ')));
    got.sort();
    QCOMPARE(got, pages);
    QCOMPARE(found.keyword.isEmpty(), pages.isEmpty());
}

void TestHelpFiles::helpDumpJavadoc()
{
    if (m_javadoc.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");
    if (!QFile::exists(m_helpDump))
        QSKIP("vesk-helpdump is not built beside the tests (VESK_BUILD_DIR)");
    QTemporaryDir dir;
    const QString out = JavadocFolder(dir, {});
    QVERIFY(!out.isEmpty());
    // A class page's text: the class, not the comments javadoc marks its parts with, nor
    // the navigation and its script notice.
    QProcess dump;
    // The keyword carries type arguments, though Greeter has none, so the program has to use the
    // tolerant lookup and not a search for the exact keyword.
    dump.start(m_helpDump, {QStringLiteral("--topic"), out, QStringLiteral("Greeter<String>")});
    QVERIFY(dump.waitForFinished(60000));
    QCOMPARE(dump.exitCode(), 0);
    const QString text = QString::fromUtf8(dump.readAllStandardOutput());
    QVERIFY2(text.contains(QLatin1String("Says hello to people.")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Prints a line of text.")), qPrintable(text));
    // Pieces of comments, their rulers and the navigation. Each of them in the output would mean
    // that more than the class's own part was taken from the page.
    for (const char* absent : {"<!--", "-->", "=====", "JavaScript", "SUMMARY"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
}

// Runs under a QCoreApplication, without a display. The help readers must therefore get along
// without widgets or fonts.
QTEST_GUILESS_MAIN(TestHelpFiles)
#include "tst_helpfiles.moc"
