// The search across files: its hits for a table of searches compared with a plain scan
// of every line, the files it passes over (binary, hidden, other names), an open
// editor's text searched instead of its file, the bound of hits kept, replacements, and
// Stop during a long search.

#include "TestSupport.h"

#include "search/CFileSearcher.h"
#include "search/CSearchEngine.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace QTest
{
template <> char* toString(const std::vector<std::tuple<QString, int, int, QString>>& hits)
{
    QString text;
    for (const auto& [file, line, column, matched] : hits)
        text += QStringLiteral("\n  %1:%2:%3 [%4]").arg(file).arg(line).arg(column).arg(matched);
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

namespace
{
// A hit as both sides can say it: file, line, column in bytes, the text matched.
using Hit = std::tuple<QString, int, int, QString>;

struct Result {
    std::vector<Hit> hits;
    std::vector<CFileHits> files;
    CSearchStats stats;
};

Result RunSearch(const CSearchQuery& query, const CSearchEngine::Snapshots& snapshots = {})
{
    CSearchEngine engine;
    Result result;
    QObject::connect(&engine, &CSearchEngine::FileSearched,
                     [&](const CFileHits& file) { result.files.push_back(file); });
    QSignalSpy finished(&engine, &CSearchEngine::Finished);
    if (!engine.Start(query, snapshots)) {
        result.stats = engine.Stats();
        return result;
    }
    if (!finished.wait(60000))
        qFatal("the search did not end");
    result.stats = engine.Stats();
    for (const CFileHits& file : result.files) {
        for (const CSearchHit& hit : file.hits)
            result.hits.emplace_back(QFileInfo(file.strPath).fileName(), hit.nLine,
                                     int(hit.nColumn),
                                     hit.strLine.mid(hit.nMatchStart, hit.nMatchLength));
    }
    std::sort(result.hits.begin(), result.hits.end());
    return result;
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

// The plain scan: every line of every text, one expression of Qt's own over it.
std::vector<Hit> PlainScan(const QMap<QString, QByteArray>& texts, const QString& strFind,
                           bool bCase, bool bWord, bool bRegex)
{
    QString pattern = bRegex ? strFind : QRegularExpression::escape(strFind);
    if (bWord)
        pattern = QStringLiteral("(?<!\\w)") + pattern + QStringLiteral("(?!\\w)");
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!bCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression re(pattern, options);
    std::vector<Hit> hits;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const bool bUtf8 = IsUtf8(it.value());
        QStringList lines =
            (bUtf8 ? QString::fromUtf8(it.value()) : QString::fromLatin1(it.value()))
                .split(QLatin1Char('\n'));
        if (it.value().endsWith('\n'))
            lines.removeLast();
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            for (auto m = re.globalMatch(line); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const QString before = line.left(match.capturedStart());
                const qsizetype nColumn = bUtf8 ? before.toUtf8().size() : before.size();
                hits.emplace_back(it.key(), i + 1, int(nColumn), match.captured());
            }
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// A small tree: sources in folders and subfolders, CR LF and LF, UTF-8 and Latin-1, and
// files the search passes over.
class Tree
{
public:
    Tree()
    {
        Add("Alpha.java", "class Alpha {\n    int alpha = 1; // ALPHA alphabet\n}\n");
        Add("sub/Beta.java", "import a.alpha;\r\n\r\nclass Beta { alpha(); x.alpha_2(); }\r\n");
        Add("sub/deep/page.html", "<p>alpha</p>\n<p>Alphas</p>");
        Add("sub/Utf.java", "// Größe alpha\nString größe = \"GRÖSSE\";\n");
        Add("Latin.java", QByteArray("// caf\xe9 alpha\nint CAF\xc9;\n"));
        Add("Long.java", QByteArray(1000, 'x') + " alpha " + QByteArray(1000, 'y') + "\n");
        // Passed over: a file with a NUL, another name, hidden ones.
        WriteFile(m_dir.filePath("Binary.java"), QByteArray("alpha\0alpha\n", 12));
        WriteFile(m_dir.filePath("notes.txt"), "alpha\n");
        WriteFile(m_dir.filePath(".hidden/H.java"), "alpha\n");
        WriteFile(m_dir.filePath(".H.java"), "alpha\n");
    }
    QString Folder() const { return m_dir.path(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The texts searched, by file name.
    QMap<QString, QByteArray> texts;

    CSearchQuery Query(const QString& strFind, bool bCase, bool bWord, bool bRegex) const
    {
        CSearchQuery query;
        query.strFind = strFind;
        query.options = {bCase, bWord, bRegex};
        query.strFolder = Folder();
        return query;
    }

private:
    void Add(const QString& name, const QByteArray& bytes)
    {
        WriteFile(m_dir.filePath(name), bytes);
        texts.insert(QFileInfo(name).fileName(), bytes);
    }
    QTemporaryDir m_dir;
};
} // namespace

class TestSearchEngine : public QObject
{
    Q_OBJECT
private slots:
    void searchesMatchAPlainScan_data();
    void searchesMatchAPlainScan();
    void passesOverFilesThatAreNotText();
    void searchesAnOpenEditorsText();
    void keepsHitsUpToTheBound();
    void listedFilesAndMissingOnes();
    void longLinesAreCutAroundTheMatch();
    void replacementsWithGroupsAndLineEnds();
    void matchAcrossLinesIsShownAtItsFirst();
    void expressionInErrorFindsNothing();
    void stopEndsALongSearch();
};

void TestSearchEngine::searchesMatchAPlainScan_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("bCase");
    QTest::addColumn<bool>("bWord");
    QTest::addColumn<bool>("bRegex");
    QTest::addColumn<int>("nAtLeast");
    QTest::newRow("literal") << "alpha" << false << false << false << 10;
    QTest::newRow("case") << "Alpha" << true << false << false << 2;
    QTest::newRow("whole word") << "alpha" << false << true << false << 6;
    QTest::newRow("whole word and case") << "ALPHA" << true << true << false << 1;
    QTest::newRow("non-ASCII, case not counted") << "GRÖSSE" << false << false << false << 1;
    QTest::newRow("Latin-1 text") << "café" << false << false << false << 1;
    QTest::newRow("expression with groups") << "(al)(pha)\\w*" << false << false << true << 10;
    QTest::newRow("expression at line starts")
        << "^[ \\t]*(int|class)\\b" << true << false << true << 3;
    QTest::newRow("empty matches at every line start") << "^" << false << false << true << 12;
    QTest::newRow("nothing matches") << "omega" << false << false << false << 0;
    QTest::newRow("expression that matches nothing")
        << "alpha(?=\\d{3})" << false << false << true << 0;
}

void TestSearchEngine::searchesMatchAPlainScan()
{
    QFETCH(QString, find);
    QFETCH(bool, bCase);
    QFETCH(bool, bWord);
    QFETCH(bool, bRegex);
    QFETCH(int, nAtLeast);
    const Tree tree;
    const Result result = RunSearch(tree.Query(find, bCase, bWord, bRegex));
    const std::vector<Hit> expected = PlainScan(tree.texts, find, bCase, bWord, bRegex);
    QCOMPARE(result.hits, expected);
    QVERIFY2(int(expected.size()) >= nAtLeast, "the table's case finds what it is meant to");
    QCOMPARE(result.stats.nHits, qsizetype(expected.size()));
    // The texts and the binary file.
    QCOMPARE(result.stats.nFilesSearched, qsizetype(tree.texts.size() + 1));
    QCOMPARE(result.stats.nFilesWithHits, qsizetype(result.files.size()));
    QCOMPARE(result.stats.HitsNotKept(), qsizetype(0));
    // The files come as they are done, each with its place in the listing's order and
    // the count of its hits.
    std::vector<std::pair<qsizetype, QString>> order;
    for (const CFileHits& file : result.files) {
        QCOMPARE(file.nTotal, qsizetype(file.hits.size()));
        order.emplace_back(file.nOrder, QDir(tree.Folder()).relativeFilePath(file.strPath));
    }
    std::sort(order.begin(), order.end());
    QStringList listed;
    for (const auto& entry : order)
        listed << entry.second;
    const QStringList listing = {"Alpha.java",    "Latin.java",   "Long.java",
                                 "sub/Beta.java", "sub/Utf.java", "sub/deep/page.html"};
    QStringList expectedOrder;
    for (const QString& name : listing) {
        if (std::any_of(expected.begin(), expected.end(), [&](const Hit& hit) {
                return std::get<0>(hit) == QFileInfo(name).fileName();
            }))
            expectedOrder << name;
    }
    QCOMPARE(listed, expectedOrder);
}

void TestSearchEngine::passesOverFilesThatAreNotText()
{
    const Tree tree;
    const Result result = RunSearch(tree.Query("alpha", false, false, false));
    QCOMPARE(result.stats.nBinarySkipped, qsizetype(1));
    for (const CFileHits& file : result.files) {
        const QString name = QFileInfo(file.strPath).fileName();
        QVERIFY2(name != "Binary.java" && name != "notes.txt" && !name.startsWith('.'),
                 qPrintable(name));
    }
    // Patterns are matched without regard to case, and name several kinds.
    CSearchQuery query = tree.Query("alpha", false, false, false);
    query.strPatterns = " *.TXT ; Sub*.java";
    const Result other = RunSearch(query);
    QCOMPARE(other.hits, std::vector<Hit>({{"notes.txt", 1, 0, "alpha"}}));
    // Without subfolders, only the folder's own files.
    query = tree.Query("alpha", false, false, false);
    query.bSubfolders = false;
    const Result top = RunSearch(query);
    QCOMPARE(top.stats.nFilesSearched, qsizetype(4));
}

void TestSearchEngine::searchesAnOpenEditorsText()
{
    const Tree tree;
    CSearchEngine::Snapshots snapshots;
    // The editor holds CR LF and text not yet saved; the file on disk is not read.
    snapshots.insert(tree.Path("Alpha.java"), {"// unsaved\r\nalpha beta ALPHA\r\n", true});
    const Result result = RunSearch(tree.Query("alpha", false, false, false), snapshots);
    const auto it = std::find_if(result.files.begin(), result.files.end(), [](const CFileHits& f) {
        return f.strPath.endsWith("/Alpha.java");
    });
    QVERIFY(it != result.files.end());
    QVERIFY(it->bFromEditor);
    QCOMPARE(it->hits.size(), size_t(2));
    QCOMPARE(it->hits[0].nLine, 2);
    QCOMPARE(it->hits[1].nColumn, qsizetype(11));
    QCOMPARE(it->hits[1].strLine, QStringLiteral("alpha beta ALPHA"));
    QMap<QString, QByteArray> texts = tree.texts;
    texts["Alpha.java"] = "// unsaved\r\nalpha beta ALPHA\r\n";
    QCOMPARE(result.hits, PlainScan(texts, "alpha", false, false, false));
}

void TestSearchEngine::keepsHitsUpToTheBound()
{
    const Tree tree;
    CSearchQuery query = tree.Query("alpha", false, false, false);
    const qsizetype nAll = RunSearch(query).stats.nHits;
    QVERIFY(nAll > 5);
    query.nMaxHits = 5;
    const Result result = RunSearch(query);
    QCOMPARE(result.hits.size(), size_t(5));
    QCOMPARE(result.stats.nHitsKept, qsizetype(5));
    QCOMPARE(result.stats.nHits, nAll);
    QCOMPARE(result.stats.HitsNotKept(), nAll - 5);
    qsizetype nTotal = 0;
    for (const CFileHits& file : result.files)
        nTotal += qsizetype(file.hits.size());
    QCOMPARE(nTotal, qsizetype(5));
}

void TestSearchEngine::listedFilesAndMissingOnes()
{
    const Tree tree;
    CSearchQuery query = tree.Query("alpha", true, true, false);
    query.strFolder.clear();
    query.files = {tree.Path("sub/Beta.java"), tree.Path("Gone.java"), tree.Path("sub"),
                   tree.Path("notes.txt")};
    const Result result = RunSearch(query);
    QCOMPARE(result.stats.nFilesSearched, qsizetype(4));
    QCOMPARE(result.stats.nUnreadable, qsizetype(2)); // missing, and a folder
    QCOMPARE(result.hits, std::vector<Hit>({{"Beta.java", 1, 9, "alpha"},
                                            {"Beta.java", 3, 13, "alpha"},
                                            {"notes.txt", 1, 0, "alpha"}}));
    // The files come as they are done; their places are those of the list.
    std::vector<qsizetype> orders;
    for (const CFileHits& file : result.files)
        orders.push_back(file.nOrder);
    std::sort(orders.begin(), orders.end());
    QCOMPARE(orders, std::vector<qsizetype>({0, 3}));
}

void TestSearchEngine::longLinesAreCutAroundTheMatch()
{
    const Tree tree;
    CSearchQuery query = tree.Query("alpha", true, false, false);
    query.strPatterns = "Long.java";
    const Result result = RunSearch(query);
    QCOMPARE(result.files.size(), size_t(1));
    const CSearchHit& hit = result.files[0].hits.at(0);
    QCOMPARE(hit.nColumn, qsizetype(1001));
    QVERIFY(hit.strLine.size() <= CFileSearcher::kMaxLineBytes);
    QCOMPARE(hit.strLine.mid(hit.nMatchStart, hit.nMatchLength), QStringLiteral("alpha"));
    QVERIFY(hit.nMatchStart > 0);

    // A cut never splits a UTF-8 character.
    const QByteArray text = QByteArray().append(QString(300, QChar(0x00e9)).toUtf8()) + "alpha" +
                            QString(300, QChar(0x00e9)).toUtf8();
    CSearchQuery plain;
    plain.strFind = "alpha";
    CFileSearcher searcher(plain);
    CFileHits hits;
    const std::atomic<bool> bStop{false};
    QVERIFY(searcher.Search(
        text.constData(), text.size(), true, hits, [] { return true; }, bStop));
    QCOMPARE(hits.hits.size(), size_t(1));
    QVERIFY(!hits.hits[0].strLine.contains(QChar::ReplacementCharacter));
    QCOMPARE(hits.hits[0].strLine.mid(hits.hits[0].nMatchStart, 5), QStringLiteral("alpha"));
}

void TestSearchEngine::replacementsWithGroupsAndLineEnds()
{
    struct Case {
        const char* text;
        const char* find;
        bool bRegex;
        const char* replace;
        QList<QByteArray> replacements;
    };
    const Case cases[] = {
        {"ab ab\n", "(a)(b)", true, "\\2\\1", {"ba", "ba"}},
        {"ab\r\nx\r\n", "a(b)", true, "<\\1\\n>", {"<b\r\n>"}},
        {"ab\nx\n", "a(b)", true, "<\\1\\n>", {"<b\n>"}},
        {"a.b\n", "a.b", false, "\\1\\n", {"\\1\\n"}},
        {"x\n", "^", true, "> ", {"> "}},
    };
    for (const Case& c : cases) {
        CSearchQuery query;
        query.strFind = c.find;
        query.options.bRegex = c.bRegex;
        query.bReplace = true;
        query.strReplace = c.replace;
        CFileSearcher searcher(query);
        CFileHits hits;
        const std::atomic<bool> bStop{false};
        const QByteArray text(c.text);
        QVERIFY(searcher.Search(
            text.constData(), text.size(), true, hits, [] { return true; }, bStop));
        QList<QByteArray> got;
        for (const CSearchHit& hit : hits.hits) {
            got << hit.replacement;
            QCOMPARE(hit.matched, text.mid(hit.nOffset, hit.nLength));
        }
        QCOMPARE(got, c.replacements);
    }
}

void TestSearchEngine::matchAcrossLinesIsShownAtItsFirst()
{
    // An expression sees the whole text, as Find does in an editor: \\s takes line ends.
    const Tree tree;
    const Result result = RunSearch(tree.Query("alpha;\\s+class", true, false, true));
    QCOMPARE(result.hits.size(), size_t(1));
    const CSearchHit& hit = result.files.at(0).hits.at(0);
    QCOMPARE(hit.nLine, 1);
    QCOMPARE(hit.strLine, QStringLiteral("import a.alpha;"));
    QCOMPARE(hit.strLine.mid(hit.nMatchStart, hit.nMatchLength), QStringLiteral("alpha;"));
    QCOMPARE(hit.nLength, qsizetype(15));
}

void TestSearchEngine::expressionInErrorFindsNothing()
{
    const Tree tree;
    CSearchEngine engine;
    QSignalSpy finished(&engine, &CSearchEngine::Finished);
    QVERIFY(!engine.Start(tree.Query("(unclosed", false, false, true)));
    QVERIFY(engine.Stats().strError.contains("at character"));
    QVERIFY(!engine.IsRunning());
    QVERIFY(!engine.Start(tree.Query("", false, false, false)));
    ProcessEvents();
    QCOMPARE(finished.count(), 0);
}

void TestSearchEngine::stopEndsALongSearch()
{
    // Every file has a hit at its start, then makes the expression backtrack until its
    // step limit: hundreds of such files take seconds, unless stopped.
    QTemporaryDir dir;
    const int nFiles = 400;
    const QByteArray text = "b" + QByteArray(4000, 'a') + "\n";
    for (int i = 0; i < nFiles; ++i)
        WriteFile(dir.filePath(QStringLiteral("S%1.java").arg(i, 3, 10, QLatin1Char('0'))), text);
    const int nThreadsBefore = CSearchEngine::nThreads;
    CSearchEngine::nThreads = 2;
    CSearchQuery query;
    query.strFind = "(a|aa)*[bc]";
    query.options.bRegex = true;
    query.strFolder = dir.path();
    CSearchEngine engine;
    int nFound = 0;
    connect(&engine, &CSearchEngine::FileSearched, [&](const CFileHits&) {
        if (nFound++ == 0)
            engine.Stop();
    });
    QSignalSpy finished(&engine, &CSearchEngine::Finished);
    QVERIFY(engine.Start(query));
    QVERIFY(finished.wait(60000));
    CSearchEngine::nThreads = nThreadsBefore;
    QVERIFY(!engine.IsRunning());
    QVERIFY(engine.Stats().bStopped);
    QVERIFY(nFound >= 1);
    QVERIFY2(engine.Stats().nFilesSearched < nFiles,
             qPrintable(QString::number(engine.Stats().nFilesSearched)));
    // The step limit is reported, not taken for "no more hits".
    QVERIFY(!engine.Stats().strError.isEmpty());
    // A new search after a stopped one runs to its end.
    const Tree tree;
    const Result again = RunSearch(tree.Query("alpha", true, true, false));
    QVERIFY(!again.stats.bStopped);
    QCOMPARE(again.hits, PlainScan(tree.texts, "alpha", true, true, false));
}

QTEST_MAIN(TestSearchEngine)
#include "tst_searchengine.moc"
