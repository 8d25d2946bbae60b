// The help viewer as the help engine shows it: keywords with one, several and no topics,
// the contents, javadoc pages, and paths it cannot read.

#include "TestSupport.h"

#include "HlpTestWriter.h"
#include "editor/CDravoltView.h"
#include "framework/CDocument.h"
#include "help/CHelpPopup.h"
#include "help/CHelpTopicView.h"
#include "help/CHelpViewer.h"
#include "help/CTopicsFoundDlg.h"
#include "help/HelpEngine.h"

#include "framework/WinHelp.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QToolButton>
#include <QTreeWidget>

namespace W = HlpTestWriter;

namespace
{

// Strings (String, println), Printing (println, print), Numbers (Integer), with a .cnt.
QByteArray SampleHelp()
{
    // The position of a topic in this vector is its number in the viewer: Strings is 0, Printing 1
    // and Numbers 2. Links such as "topic:2" and "popup:1" in the tests rest on this order, so a
    // topic added in front would shift them.
    std::vector<W::Topic> topics(3);
    topics[0] = {"Strings",
                 "strings",
                 {"String", "println"},
                 {{W::Text("The String class holds text. See "), W::Jump("numbers"),
                   W::Text("numbers"), W::HotspotEnd(), W::Text(".")},
                  {W::Text("A "), W::Popup("printing"), W::Text("note"), W::HotspotEnd(),
                   W::Text(" on printing.")}},
                 {}};
    topics[1] = {
        "Printing", "printing", {"println", "print"}, {{W::Text("println ends a line.")}}, {}};
    topics[2] = {"Numbers", "numbers", {"Integer"}, {{W::Text("Numbers are Integer values.")}}, {}};
    W::Options options;
    options.title = "Sample Help";
    return W::HelpFile(topics, options);
}

// The leading digit is the level. "1 Text" has no "=context" part and so is a book holding the two
// level 2 entries after it; "1 Numbers=numbers" is a topic at the top. The tree thus has two top
// items, the first with two children.
const QByteArray kSampleContents = ":Title Sample Help\n"
                                   "1 Text\n"
                                   "2 Strings=strings\n"
                                   "2 Printing=printing\n"
                                   "1 Numbers=numbers\n";

// A javadoc folder as JDK 17 writes it, cut down to one class.
void WriteJavadoc(const QString& folder)
{
    WriteFile(folder + QStringLiteral("/index.html"),
              "<html><head><title>Demo API</title></head><body></body></html>");
    // The array is followed by a function call, as in a script a browser runs, so a reader has to
    // stop at the end of the array and not expect pure JSON.
    WriteFile(folder + QStringLiteral("/type-search-index.js"),
              R"js(typeSearchIndex = [{"p":"demo","l":"Greeter"}];updateSearchResults();)js");
    // "l" is the label a keyword is matched with and "u" the anchor in the page. They differ here,
    // println(String) against println(java.lang.String), so a test can tell which one became the
    // URL's fragment.
    WriteFile(
        folder + QStringLiteral("/member-search-index.js"),
        R"js(memberSearchIndex = [{"p":"demo","c":"Greeter","l":"println(String)","u":"println(java.lang.String)"}];)js");
    WriteFile(folder + QStringLiteral("/package-search-index.js"),
              R"js(packageSearchIndex = [{"l":"demo"}];)js");
    WriteFile(folder + QStringLiteral("/demo/package-summary.html"),
              "<html><body><h1>Package demo</h1></body></html>");
    // The filler paragraphs push the println section far below the top of the page. Without them
    // the page could fit in the view, and the check that opening a member scrolls down would fail.
    QByteArray page = "<html><body><main><h1>Class Greeter</h1><p>Says hello.</p>";
    for (int i = 0; i < 80; ++i)
        page += "<p>Filler line " + QByteArray::number(i) + ".</p>";
    // The section's id must equal the "u" value in the member index, or the anchor is not found.
    // One link is relative to the demo folder and the other leads to the web; the viewer treats
    // the two kinds differently.
    page += "<section id=\"println(java.lang.String)\"><h3>println</h3><p>Prints a line.</p>"
            "<a href=\"package-summary.html\">package</a> "
            "<a href=\"https://example.invalid/doc\">elsewhere</a></section></main></body></html>";
    WriteFile(folder + QStringLiteral("/demo/Greeter.html"), page);
}

// A javadoc folder made by javadoc from one small class; empty when javadoc is missing.
QString MakeJavadoc(const QTemporaryDir& dir)
{
    // An empty result means that no such program is on the PATH.
    const QString javadoc = QStandardPaths::findExecutable(QStringLiteral("javadoc"));
    if (javadoc.isEmpty())
        return {};
    // The folders below src must follow the package name demo.util, because javadoc is given the
    // package and a source path rather than a file.
    const QString src = dir.filePath(QStringLiteral("src"));
    WriteFile(src + QStringLiteral("/demo/util/Counter.java"), R"(package demo.util;
/** Counts things, one at a time. */
public class Counter {
    private int count;
    /** A counter at zero. */
    public Counter() { }
    /** Adds one to the count.
     * @return the new count */
    public int increment() { return ++count; }
    /** The count so far.
     * @return the count */
    public int get() { return count; }
}
)");
    const QString api = dir.filePath(QStringLiteral("counter-api"));
    QProcess run;
    run.start(javadoc, {QStringLiteral("-quiet"), QStringLiteral("-d"), api,
                        QStringLiteral("-sourcepath"), src, QStringLiteral("demo.util")});
    // The wait is at most 180000 ms, three minutes. A failed start, a timeout and a nonzero exit
    // code end the same way as a missing program: with an empty path, on which the callers skip
    // their test.
    if (!run.waitForFinished(180000) || run.exitCode() != 0)
        return {};
    return api;
}

// Leaves out hidden rows, so the result is what a user sees, in the order of the list. Compare
// KeywordList()->count(), which includes hidden rows.
QStringList VisibleKeywords(const CHelpViewer& viewer)
{
    QStringList keywords;
    for (int row = 0; row < viewer.KeywordList()->count(); ++row) {
        if (!viewer.KeywordList()->item(row)->isHidden())
            keywords.append(viewer.KeywordList()->item(row)->text());
    }
    return keywords;
}

// Gives an empty string when no row is current, so that a comparison fails with a readable message
// instead of a crash on a null item.
QString CurrentKeyword(const CHelpViewer& viewer)
{
    const QListWidgetItem* pItem = viewer.KeywordList()->currentItem();
    return pItem ? pItem->text() : QString();
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keywordWithOneTopic();
    void keywordWithSeveralTopics();
    void keywordWithoutTopic_data();
    void keywordWithoutTopic();
    void filterAndIndex();
    void finderShowsContents();
    void topicLinks();
    void unreadablePath_data();
    void unreadablePath();
    void changedPath();
    void javadocPage();
    void winHelpFormatting();
    void halibutFormatting();
    void findWords();
    void history();
    void popupLinks();
    void keywordLinkHotspots();
    void titleFollowsThePage();
    void indexBeginningsFirst();
    void languageWordsInEditor();
    void geometryKept();
    void javadocAsTheBrowserShowsIt();
    void wordAtCaretInEditor();
    void quit();

private:
    // Asks for the viewer afresh on each call. After DestroyHelpViewer() a test must come through
    // here again rather than keep using an old pointer.
    CHelpViewer* Viewer() const { return HelpViewer(); }

    // Lives as long as the test object, so files written by one test are still there in the next;
    // the folder is removed when the object goes.
    QTemporaryDir m_dir;
    QString m_help;
    QString m_javadoc;
    // The engine that was set before init(), held so that cleanup() can put it back.
    WinHelpEngine m_previousEngine;
};

// Writes sample.hlp and sample.cnt side by side under one base name, which is how the contents
// belong to the help file, and then installs the engine under test.
void TestHelpViewer::init()
{
    QVERIFY(m_dir.isValid());
    m_help = WriteFile(m_dir.filePath(QStringLiteral("sample.hlp")), SampleHelp());
    WriteFile(m_dir.filePath(QStringLiteral("sample.cnt")), kSampleContents);
    m_javadoc = m_dir.filePath(QStringLiteral("api"));
    WriteJavadoc(m_javadoc);
    // Setting an empty engine hands back the one in place. This has to come before
    // InstallHelpEngine(), or the value kept for cleanup() would be the new engine.
    m_previousEngine = SetWinHelpEngine({});
    InstallHelpEngine();
}

// Destroying the viewer gives the next test an empty history, no open chooser and no leftover
// external opener that refers to a finished test's local variables.
void TestHelpViewer::cleanup()
{
    DestroyHelpViewer();
    SetWinHelpEngine(m_previousEngine);
}

void TestHelpViewer::keywordWithOneTopic()
{
    QCOMPARE(WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("integer")), TRUE);
    CHelpViewer* pViewer = Viewer();
    QVERIFY(pViewer);
    QVERIFY(pViewer->isVisible());
    QVERIFY(pViewer->isWindow());
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Numbers - Vesk Help"));
    QCOMPARE(pViewer->Tabs()->currentWidget(), pViewer->IndexPage());
    QCOMPARE(pViewer->FilterEdit()->text(), QStringLiteral("integer"));
    QCOMPARE(CurrentKeyword(*pViewer), QStringLiteral("Integer"));
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Numbers"));
    QVERIFY(
        pViewer->TopicView()->toPlainText().contains(QLatin1String("Numbers are Integer values.")));
    QVERIFY(!pViewer->TopicsFoundDialog() || !pViewer->TopicsFoundDialog()->isVisible());
    QVERIFY(!pViewer->OpenInBrowserButton()->isEnabled());
}

// "println" belongs to topics 0 and 1, so the viewer cannot decide and lists both in the chooser.
void TestHelpViewer::keywordWithSeveralTopics()
{
    QCOMPARE(WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("println")), TRUE);
    CHelpViewer* pViewer = Viewer();
    CTopicsFoundDlg* pChooser = pViewer->TopicsFoundDialog();
    QVERIFY(pChooser);
    QVERIFY(pChooser->isVisible());
    // A modal dialog would block the editor behind it. The checks that follow also need WinHelp()
    // to return while the chooser is still open.
    QVERIFY(!pChooser->isModal());
    QCOMPARE(pChooser->windowTitle(), QStringLiteral("Topics Found"));
    QCOMPARE(pChooser->Titles(),
             QStringList({QStringLiteral("Strings"), QStringLiteral("Printing")}));
    QCOMPARE(pViewer->CurrentTopic(), -1); // nothing shown until one is chosen

    // Cancel shows nothing; Display shows the chosen topic and closes the chooser.
    pChooser->reject();
    QVERIFY(!pChooser->isVisible());
    QCOMPARE(pViewer->CurrentTopic(), -1);

    // The chooser is the same object as before, shown again, so pChooser stays usable over several
    // lookups. The capitals check once more that case does not matter.
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("PRINTLN"));
    QVERIFY(pChooser->isVisible());
    // Row 1 is Printing, since the titles stand in topic order.
    pChooser->TopicList()->setCurrentRow(1);
    QTest::mouseClick(pChooser->DisplayButton(), Qt::LeftButton);
    QVERIFY(!pChooser->isVisible());
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Printing"));
    QVERIFY(pViewer->TopicView()->toPlainText().contains(QLatin1String("println ends a line.")));

    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("println"));
    // Takes a row directly, without a click: row 0 is Strings.
    pChooser->Choose(0);
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Strings"));
}

// Each row has a word that is no keyword of the sample and the keyword expected to be selected in
// its place.
void TestHelpViewer::keywordWithoutTopic_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("nearest");
    // "printlnx" shares seven letters with println but five with print, so println is the nearer
    // one.
    QTest::newRow("a longer word") << QStringLiteral("printlnx") << QStringLiteral("println");
    // A selection over two lines still leads to a keyword: "Str" is the start of String.
    QTest::newRow("two lines") << QStringLiteral("Str\nmore") << QStringLiteral("String");
    // No keyword starts like "zebra", so the first one in the list, Integer, is selected; the
    // empty word below ends the same way.
    QTest::newRow("unknown") << QStringLiteral("zebra") << QStringLiteral("Integer");
    QTest::newRow("empty") << QString() << QStringLiteral("Integer");
}

void TestHelpViewer::keywordWithoutTopic()
{
    QFETCH(QString, keyword);
    QFETCH(QString, nearest);
    // TRUE means that the help file could be read, not that the word was found. Compare
    // unreadablePath(), where the same call gives FALSE.
    QCOMPARE(WinHelp(nullptr, m_help, HELP_KEY, keyword), TRUE);
    CHelpViewer* pViewer = Viewer();
    QVERIFY(pViewer->isVisible());
    QCOMPARE(pViewer->Tabs()->currentWidget(), pViewer->IndexPage());
    // The word stays in the field exactly as passed, line break included.
    QCOMPARE(pViewer->FilterEdit()->text(), keyword);
    QCOMPARE(CurrentKeyword(*pViewer), nearest);
    // A word that was looked up does not narrow the list, though it stands in the filter field:
    // all four keywords remain for the user to choose from. Typing in the field does narrow it, as
    // filterAndIndex() shows.
    QCOMPARE(VisibleKeywords(*pViewer).size(), 4);
    QCOMPARE(pViewer->CurrentTopic(), -1);
    QVERIFY(!pViewer->TopicsFoundDialog() || !pViewer->TopicsFoundDialog()->isVisible());
}

// Typing in the index's field filters the list and selects the first match; clearing the field
// brings the full list back.
void TestHelpViewer::filterAndIndex()
{
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    CHelpViewer* pViewer = Viewer();
    // The three topics name five keywords, but println is in two of them and is listed once.
    // Capitals sort before small letters, so String comes ahead of print.
    QCOMPARE(VisibleKeywords(*pViewer),
             QStringList({QStringLiteral("Integer"), QStringLiteral("String"),
                          QStringLiteral("print"), QStringLiteral("println")}));
    // HELP_FINDER opens on the contents, so the index page has to be brought to the front before
    // keys are sent to its field.
    pViewer->Tabs()->setCurrentWidget(pViewer->IndexPage());
    QTest::keyClicks(pViewer->FilterEdit(), QStringLiteral("prin"));
    QCOMPARE(VisibleKeywords(*pViewer),
             QStringList({QStringLiteral("print"), QStringLiteral("println")}));
    QCOMPARE(CurrentKeyword(*pViewer), QStringLiteral("print"));
    // Enter displays the keyword's one topic.
    QTest::keyClick(pViewer->FilterEdit(), Qt::Key_Return);
    // "print" belongs to Printing alone, so Enter shows the topic directly, with no chooser in
    // between.
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Printing"));
    // An empty filter hides nothing.
    pViewer->FilterEdit()->clear();
    QCOMPARE(VisibleKeywords(*pViewer).size(), 4);
}

// HELP_FINDER opens the contents and shows no topic until an entry is activated. The signals are
// emitted by hand in place of a double click or Enter on the item.
void TestHelpViewer::finderShowsContents()
{
    QCOMPARE(WinHelp(nullptr, m_help, HELP_FINDER, QString()), TRUE);
    CHelpViewer* pViewer = Viewer();
    QVERIFY(pViewer->isVisible());
    QTreeWidget* pTree = pViewer->ContentsTree();
    QCOMPARE(pViewer->Tabs()->currentWidget(), pTree);
    // Text and Numbers are the two level 1 lines of the .cnt file.
    QCOMPARE(pTree->topLevelItemCount(), 2);
    QTreeWidgetItem* pBook = pTree->topLevelItem(0);
    QCOMPARE(pBook->text(0), QStringLiteral("Text"));
    QCOMPARE(pBook->childCount(), 2);
    QCOMPARE(pBook->child(1)->text(0), QStringLiteral("Printing"));
    QCOMPARE(pViewer->CurrentTopic(), -1);

    // A book opens and closes; a topic entry shows its topic.
    emit pTree->itemActivated(pBook, 0);
    QVERIFY(pBook->isExpanded());
    QCOMPARE(pViewer->CurrentTopic(), -1);
    emit pTree->itemActivated(pBook->child(1), 0);
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Printing"));

    // Without a contents file the topics are the contents.
    QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("sample.cnt"))));
    // The .cnt file has just been removed. Without a new viewer the contents already read from it
    // could still be on show.
    DestroyHelpViewer();
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    // Three flat entries, one for each topic in file order, where the .cnt file gave two top
    // items.
    QCOMPARE(Viewer()->ContentsTree()->topLevelItemCount(), 3);
    QCOMPARE(Viewer()->ContentsTree()->topLevelItem(2)->text(0), QStringLiteral("Numbers"));
}

// Jumps are written in the help file by context name and turned into topic numbers for the link:
// "numbers" becomes "topic:2".
void TestHelpViewer::topicLinks()
{
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("String"));
    CHelpViewer* pViewer = Viewer();
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Strings"));
    QVERIFY(pViewer->TopicView()->toHtml().contains(QLatin1String("topic:2")));
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("topic:2")));
    QCOMPARE(pViewer->Source()->TopicTitle(pViewer->CurrentTopic()), QStringLiteral("Numbers"));
    // The file has topics 0 to 2. A link to topic 99 must leave the current page as it is.
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("topic:99")));
    QCOMPARE(pViewer->CurrentTopic(), 2);
}

// A trailing slash in the path asks the test to create a folder. A null content, as opposed to an
// empty one, asks for no file at all.
void TestHelpViewer::unreadablePath_data()
{
    QTest::addColumn<QString>("path"); // relative to the test folder, or empty
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty path") << QString() << QByteArray() << QStringLiteral("No help file");
    QTest::newRow("missing file") << QStringLiteral("gone/none.hlp") << QByteArray()
                                  << QStringLiteral("does not exist");
    QTest::newRow("not a help file") << QStringLiteral("text.hlp") << QByteArray("just text")
                                     << QStringLiteral("not a Windows Help file");
    QTest::newRow("folder without javadoc")
        << QStringLiteral("empty/") << QByteArray() << QStringLiteral("not a javadoc folder");
}

void TestHelpViewer::unreadablePath()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QString full;
    // An empty path must reach the engine empty; passed through filePath() it would name the test
    // folder itself.
    if (!path.isEmpty()) {
        full = m_dir.filePath(path);
        // QByteArray() is null, so for "gone/none.hlp" nothing is written and the path really is
        // missing, while "just text" gives a file that exists but has the wrong format.
        if (path.endsWith(QLatin1Char('/')))
            QDir().mkpath(full);
        else if (!content.isNull())
            WriteFile(full, content);
    }
    // Both ways in must fail alike. The second pass also meets a viewer that is already open and
    // showing the message of the first.
    for (const UINT command : {UINT(HELP_KEY), UINT(HELP_FINDER)}) {
        QCOMPARE(WinHelp(nullptr, full, command, QStringLiteral("println")), FALSE);
        CHelpViewer* pViewer = Viewer();
        QVERIFY(pViewer->isVisible());
        QVERIFY2(pViewer->Message().contains(message), qPrintable(pViewer->Message()));
        // The message stands where a topic would, so the user reads the reason in the window
        // itself and not in a separate box.
        QCOMPARE(pViewer->TopicView()->toPlainText(), pViewer->Message());
        // With nothing readable the lists must be empty too, or they would offer keywords and
        // topics that cannot be opened.
        QCOMPARE(pViewer->KeywordList()->count(), 0);
        QCOMPARE(pViewer->ContentsTree()->topLevelItemCount(), 0);
        QCOMPARE(pViewer->CurrentTopic(), -1);
    }
}

// The viewer stays open from one file to the next and must drop what it holds of the old one, both
// when the new path is good and when it is not.
void TestHelpViewer::changedPath()
{
    // Loads the sample first, so that the viewer has four keywords to get rid of.
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("integer"));
    const QString other = WriteFile(
        m_dir.filePath(QStringLiteral("other.hlp")),
        W::HelpFile({W::Topic{"Other", "other", {"alpha"}, {{W::Text("Alpha text.")}}, {}}}, {}));
    // The next call reads the new path at once.
    WinHelp(nullptr, other, HELP_KEY, QStringLiteral("alpha"));
    CHelpViewer* pViewer = Viewer();
    // A leftover from the sample, such as "print", would show up here.
    QCOMPARE(VisibleKeywords(*pViewer), QStringList{QStringLiteral("alpha")});
    QVERIFY(pViewer->TopicView()->toPlainText().contains(QLatin1String("Alpha text.")));
    // A path that stopped being readable shows the message, not the old file.
    QVERIFY(QFile::remove(other));
    QCOMPARE(WinHelp(nullptr, other, HELP_KEY, QStringLiteral("alpha")), FALSE);
    // pViewer is still the viewer from before: a failed call empties it and does not replace it.
    QCOMPARE(pViewer->KeywordList()->count(), 0);
}

// A javadoc folder goes through the same calls as a .hlp file, but its pages have URLs, can be
// opened in a browser and hold links to the web.
void TestHelpViewer::javadocPage()
{
    QList<QUrl> opened;
    // The path may name the index.html or the folder it is in; the later calls in this test pass
    // the folder.
    QCOMPARE(WinHelp(nullptr, m_javadoc + QStringLiteral("/index.html"), HELP_KEY,
                     QStringLiteral("Greeter")),
             TRUE);
    CHelpViewer* pViewer = Viewer();
    // Collects the URLs instead of starting a browser. The function refers to the local list, so
    // it must not be called once this test has returned; cleanup() destroys the viewer before the
    // next one.
    pViewer->SetExternalOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const QUrl page = QUrl::fromLocalFile(m_javadoc + QStringLiteral("/demo/Greeter.html"));
    QCOMPARE(pViewer->TopicView()->source(), page);
    QVERIFY(pViewer->TopicView()->toPlainText().contains(QLatin1String("Says hello.")));
    QVERIFY(pViewer->OpenInBrowserButton()->isEnabled());
    QTest::mouseClick(pViewer->OpenInBrowserButton(), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{page});

    // A word with type arguments opens the type's page, not the index near it.
    WinHelp(nullptr, m_javadoc, HELP_KEY, QStringLiteral("Greeter<String>"));
    QCOMPARE(pViewer->TopicView()->source(), page);
    // The type arguments are cut off before the lookup, and the field shows the word that was
    // really looked up.
    QCOMPARE(pViewer->FilterEdit()->text(), QStringLiteral("Greeter"));

    // A member opens at its anchor.
    WinHelp(nullptr, m_javadoc, HELP_KEY, QStringLiteral("println"));
    QCOMPARE(pViewer->TopicView()->source().fragment(),
             QStringLiteral("println(java.lang.String)"));
    // The page must have scrolled to the anchor; having the fragment in the URL alone would leave
    // the view at the top.
    QVERIFY(pViewer->TopicView()->verticalScrollBar()->value() > 0);
    QTest::mouseClick(pViewer->OpenInBrowserButton(), Qt::LeftButton);
    // The browser gets the URL with its fragment and so opens at the same member.
    QCOMPARE(opened.last(), pViewer->TopicView()->source());

    // Links: a page of the folder shows here, a web page goes to the browser.
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("package-summary.html")));
    // The link is relative and is resolved against demo/Greeter.html, which makes it
    // demo/package-summary.html.
    QCOMPARE(pViewer->TopicView()->source(),
             QUrl::fromLocalFile(m_javadoc + QStringLiteral("/demo/package-summary.html")));
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("https://example.invalid/doc")));
    QCOMPARE(opened.last(), QUrl(QStringLiteral("https://example.invalid/doc")));
    // For javadoc the contents start with the packages from the search index.
    QCOMPARE(Viewer()->ContentsTree()->topLevelItem(0)->text(0), QStringLiteral("demo"));
}

namespace
{

// The character format of the first fragment holding text, and its block.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& text,
                         QTextBlock* pBlock = nullptr)
{
    // A fragment is a run of text in one format, so a text that changes format halfway is never
    // found. The first match in the document wins, which matters for a text that occurs twice.
    // With no match the result is a default format and *pBlock is left as it was.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text)) {
                if (pBlock)
                    *pBlock = block;
                return it.fragment().charFormat();
            }
        }
    }
    return {};
}

QTextTable* FirstTable(const QTextDocument& doc)
{
    // Looks at the frames directly below the root, so a table nested in another one is not found.
    for (QTextFrame* pFrame : doc.rootFrame()->childFrames()) {
        if (auto* pTable = qobject_cast<QTextTable*>(pFrame))
            return pTable;
    }
    return nullptr;
}

} // namespace

// Builds one help file with fonts, tab stops, a symbol font, a popup, a picture with a hotspot and
// a table, and checks how each of them arrives in the text document.
void TestHelpViewer::winHelpFormatting()
{
    W::Options options;
    options.title = "Formats";
    // Text picks a font by its position here, as in W::Font(1). The second number is the size in
    // half points: 28 has to come out as 14 points. Font 1 is also the bold one, in dark blue.
    options.fonts = {{"Arial", 20, 3, 0, 0},
                     {"Arial", 28, 3, 1, 0x000080},
                     {"Courier New", 18, 1, 0, 0},
                     {"Wingdings", 20, 5, 0, 0}};
    W::Bitmap picture;
    // At 4 bits a pixel, a row of 40 pixels takes 20 bytes. Ten bytes of 0x00 are 20 pixels of
    // palette entry 0, red, and ten of 0x11 are 20 pixels of entry 1, blue.
    picture.bits = 4;
    picture.width = 40;
    picture.height = 20;
    picture.packing = 1;
    picture.palette = {0xFF0000, 0x0000FF};
    // Left half red, right half blue; a jump on the left half.
    const QByteArray row = QByteArray(10, '\x00') + QByteArray(10, '\x11');
    for (int y = 0; y < picture.height; ++y)
        picture.rows += row;
    // The hotspot covers x 0 to 19 over the full height, which is exactly the red half, and jumps
    // to the topic with the context "numbers".
    picture.hotspots = {{0, 0, 20, 20, 0xE3, "numbers"}};
    // The key is the number by which W::Picture(1) refers to the picture.
    options.pictures[1] = W::Shg(picture);
    std::vector<W::Topic> topics(2);
    // "0x41" is in two paragraphs. FormatOf() takes the first, which is the one with the code font
    // and two tab stops, so the order of the paragraphs matters to the checks below.
    topics[0] = {"Formats",
                 "formats",
                 {"formats"},
                 {{W::Font(1), W::Text("A Heading")},
                  {W::Layout(0, {144, W::RightTab(432)}), W::Font(0), W::Text("Name"), W::Tab(),
                   W::Font(2), W::Text("0x41"), W::Tab(), W::Font(0), W::Text("end")},
                  {W::Font(3), W::Text("\x9F"), W::Font(0), W::Text(" a bullet, "),
                   W::Popup("numbers"), W::Text("a popup"), W::HotspotEnd()},
                  {W::Picture(1), W::Font(0), W::Text(" the picture")},
                  {W::Layout(0, {144}), W::Font(0), W::Text("0x41"), W::Tab(), W::Text("A"),
                   W::LineBreak(), W::Text("0x414243"), W::Tab(), W::Text("AB")}},
                 {{"Hex", "Char"}, {"41", "A"}, {"42", "B"}}};
    topics[1] = {"Numbers", "numbers", {}, {{W::Text("Numbers are Integer values.")}}, {}};
    const QString path =
        WriteFile(m_dir.filePath(QStringLiteral("formats.hlp")), W::HelpFile(topics, options));
    QCOMPARE(WinHelp(nullptr, path, HELP_KEY, QStringLiteral("formats")), TRUE);
    CHelpViewer* pViewer = Viewer();
    // Sets a known width before positions are measured, since they depend on the layout.
    pViewer->resize(900, 640);
    QTextDocument& doc = *pViewer->TopicView()->document();

    const QTextCharFormat heading = FormatOf(doc, QStringLiteral("A Heading"));
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));
    QCOMPARE(heading.fontPointSize(), 14.0);
    QCOMPARE(heading.foreground().color(), QColor(0x00, 0x00, 0x80));
    QVERIFY(heading.fontFamilies().toStringList().contains(QStringLiteral("Arial")));
    QTextBlock tabbed;
    const QTextCharFormat code = FormatOf(doc, QStringLiteral("0x41"), &tabbed);
    QVERIFY(code.fontFixedPitch());
    // A generic family stands next to Courier New, so the text keeps a fixed width on a machine
    // without that font.
    QVERIFY(code.fontFamilies().toStringList().contains(QStringLiteral("monospace")));
    QCOMPARE(code.fontWeight(), int(QFont::Normal));
    QVERIFY(!FormatOf(doc, QStringLiteral("Name")).fontFixedPitch());
    // Tab stops at one inch, and right-aligned at three.
    QCOMPARE(tabbed.text(), QStringLiteral("Name\t0x41\tend"));
    const QList<QTextOption::Tab> tabs = tabbed.blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 2);
    // Tab stops are in units of 1/144 inch and the document has 96 pixels to the inch: 144 becomes
    // 96, and 432 becomes 432 * 96 / 144 = 288.
    QCOMPARE(tabs[0].position, 96.0);
    QCOMPARE(tabs[0].type, QTextOption::LeftTab);
    QCOMPARE(tabs[1].position, 288.0);
    QCOMPARE(tabs[1].type, QTextOption::RightTab);
    // Lines of a character table set with a tab stop line up, whatever comes before it.
    QTextBlock hexLines;
    FormatOf(doc, QStringLiteral("0x414243"), &hexLines);
    // Lets the resize and the layout finish; cursorRect() would otherwise measure old positions.
    ProcessEvents();
    QTextCursor first(hexLines);
    // The line break keeps both lines in one block, so they are told apart by what follows the
    // tab. "\tA" is first found in the upper line and "\tAB" occurs in the lower one alone; the 1
    // added steps over the tab, to just before the letter.
    first.setPosition(hexLines.position() + int(hexLines.text().indexOf(QLatin1String("\tA"))) + 1);
    QTextCursor second(hexLines);
    second.setPosition(hexLines.position() + int(hexLines.text().indexOf(QLatin1String("\tAB"))) +
                       1);
    // Different tops prove that these are two lines. The equal left edges then mean something:
    // "0x41" is shorter than "0x414243", yet the text after the tab starts at the same x.
    QVERIFY(pViewer->TopicView()->cursorRect(first).top() <
            pViewer->TopicView()->cursorRect(second).top());
    QCOMPARE(pViewer->TopicView()->cursorRect(first).left(),
             pViewer->TopicView()->cursorRect(second).left());

    // Wingdings' bullet is a bullet.
    QVERIFY(doc.toPlainText().contains(QStringLiteral("\u2022 a bullet")));
    const QTextCharFormat popup = FormatOf(doc, QStringLiteral("a popup"));
    // Numbers is topic 1 in this file. The scheme sets a popup apart from a jump, which would be
    // "topic:1", and the dotted underline shows the difference to the reader.
    QCOMPARE(popup.anchorHref(), QStringLiteral("popup:1"));
    QCOMPARE(popup.underlineStyle(), QTextCharFormat::DotLine);

    // The table: its rows and columns, the columns as wide as the file says.
    QTextTable* pTable = FirstTable(doc);
    QVERIFY(pTable);
    // The row of headings counts as a row: Hex and Char, then 41 and 42.
    QCOMPARE(pTable->rows(), 3);
    QCOMPARE(pTable->columns(), 2);
    QCOMPARE(pTable->cellAt(2, 1).firstCursorPosition().block().text(), QStringLiteral("B"));
    const QList<QTextLength> widths = pTable->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].type(), QTextLength::FixedLength);
    // The same conversion as for the tab stops: 310 units come to about 206.7 pixels.
    QCOMPARE(widths[0].rawValue(), 310 * 96.0 / 144.0);

    // The picture in place, its pixels as the file has them.
    QTextBlock pictureBlock;
    const QTextCharFormat image =
        FormatOf(doc, QString(QChar::ObjectReplacementCharacter), &pictureBlock);
    // A text document holds a picture as a single replacement character whose format names the
    // image, so it can be searched for like text.
    QVERIFY(image.isImageFormat());
    QVERIFY(pictureBlock.text().endsWith(QLatin1String(" the picture")));
    // The format has just the name; the pixels are a resource that the document keeps under it.
    const QImage pixels =
        doc.resource(QTextDocument::ImageResource, QUrl(image.toImageFormat().name()))
            .value<QImage>();
    QCOMPARE(pixels.size(), QSize(40, 20));
    // The mask drops the alpha byte. The top left corner must be red and the bottom right one
    // blue, which would also catch rows or halves that were swapped.
    QCOMPARE(pixels.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    QCOMPARE(pixels.pixel(39, 19) & 0xFFFFFF, 0x0000FFu);

    // A click on the picture's hotspot follows its jump; beside it, nothing happens.
    ProcessEvents();
    QTextCursor at(pictureBlock);
    // The caret before the picture gives the left edge to scan from and the height of the line.
    const QRect caret = pViewer->TopicView()->cursorRect(at);
    QPoint onSpot;
    QPoint offSpot;
    // Searches for the hotspot point by point, since the picture's place within the line depends
    // on the layout. The second point must be over 20 pixels to the right of the first, the width
    // of the hotspot, and still within the 40 of the picture, so it falls on the blue half.
    for (int y = caret.top(); y <= caret.bottom(); ++y) {
        for (int x = caret.left(); x < caret.left() + 40; ++x) {
            const QUrl link = pViewer->TopicView()->HotspotAt(QPoint(x, y));
            if (!link.isEmpty() && onSpot.isNull())
                onSpot = QPoint(x, y);
            if (link.isEmpty() && !onSpot.isNull() && x > onSpot.x() + 20 && offSpot.isNull())
                offSpot = QPoint(x, y);
        }
    }
    QVERIFY(!onSpot.isNull());
    QVERIFY(!offSpot.isNull());
    // The click beside the hotspot comes first, because the one on it leaves the page.
    QTest::mouseClick(pViewer->TopicView()->viewport(), Qt::LeftButton, {}, offSpot);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Formats"));
    QTest::mouseClick(pViewer->TopicView()->viewport(), Qt::LeftButton, {}, onSpot);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Numbers"));

    // Takes a picture for a person to look at if the variable names a file. Back() returns from
    // Numbers to the formatted page.
    if (const QByteArray shot = qgetenv("VESK_WINHELP_SCREENSHOT"); !shot.isEmpty()) {
        pViewer->Back();
        pViewer->resize(980, 620);
        ProcessEvents();
        pViewer->grab().save(QFile::decodeName(shot));
    }
}

// Checks the reader against a file from a real help compiler, where winHelpFormatting() uses one
// from the tests' own writer.
void TestHelpViewer::halibutFormatting()
{
    const QString halibut = QStandardPaths::findExecutable(QStringLiteral("halibut"));
    if (halibut.isEmpty())
        QSKIP("halibut is not installed (Debian package halibut); it writes the .hlp fixtures");
    const QString source = WriteFile(m_dir.filePath(QStringLiteral("real.but")), R"(\title Real Help

\C{printing} Printing

Use \c{System.out.println} to print a \e{whole} line.

\c println(String s)

\b A point of a list, long enough to show how the lines of a point are set under the
first words of it rather than under its bullet.

\b Another point.

\n A numbered point.

\n And the next.
)");
    QProcess run;
    // The output name real.hlp is relative, so the process has to run in the test folder for the
    // file to land there.
    run.setWorkingDirectory(m_dir.path());
    run.start(halibut, {QStringLiteral("--winhelp=real.hlp"), source});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    WinHelp(nullptr, m_dir.filePath(QStringLiteral("real.hlp")), HELP_FINDER, QString());
    CHelpViewer* pViewer = Viewer();
    // The Printing chapter is topic 1 of the compiled file.
    pViewer->ShowTopic(1);
    const QTextDocument& doc = *pViewer->TopicView()->document();
    QVERIFY2(doc.toPlainText().contains(QLatin1String("System.out.println")),
             qPrintable(doc.toPlainText()));
    // A help compiler's fonts: the heading in bold, code in a fixed face, emphasis.
    QCOMPARE(FormatOf(doc, QStringLiteral("Printing")).fontWeight(), int(QFont::Bold));
    QVERIFY(FormatOf(doc, QStringLiteral("System.out.println")).fontFixedPitch());
    // Plain text beside the code must not be in a fixed face, or the check before it would also
    // pass with one font for everything.
    QVERIFY(!FormatOf(doc, QStringLiteral("to print a")).fontFixedPitch());
    QVERIFY(FormatOf(doc, QStringLiteral("println(String s)")).fontFixedPitch());
    const QTextCharFormat whole = FormatOf(doc, QStringLiteral("whole"));
    // Emphasis may be set in italics, underlined or in a heavier weight; any of these will do, as
    // long as it differs from plain text.
    QVERIFY(whole.fontItalic() || whole.fontUnderline() || whole.fontWeight() > QFont::Normal);
    // A list's points hang: the text after the bullet starts where the lines under it do.
    QTextBlock point;
    FormatOf(doc, QStringLiteral("A point of a list"), &point);
    const QTextBlockFormat hanging = point.blockFormat();
    // A positive margin with a negative indent starts the first line to the left of the others.
    // With an indent of -20, say, the tab stop must be at 20, so that the text after the bullet
    // begins exactly at the margin.
    QVERIFY(hanging.leftMargin() > 0);
    QVERIFY(hanging.textIndent() < 0);
    QVERIFY(!hanging.tabPositions().isEmpty());
    QCOMPARE(hanging.tabPositions().front().position, -hanging.textIndent());

    if (const QByteArray shot = qgetenv("VESK_HALIBUT_SCREENSHOT"); !shot.isEmpty()) {
        pViewer->resize(980, 620);
        ProcessEvents();
        pViewer->grab().save(QFile::decodeName(shot));
    }
}

// The find page searches as the user types, so the results are read straight after the text
// changes, without a button.
void TestHelpViewer::findWords()
{
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    CHelpViewer* pViewer = Viewer();
    QVERIFY(pViewer->Tabs()->isTabVisible(pViewer->Tabs()->indexOf(pViewer->FindPage())));
    pViewer->Tabs()->setCurrentWidget(pViewer->FindPage());
    // The titles found, in the order of the list.
    auto results = [pViewer]() {
        QStringList titles;
        for (int row = 0; row < pViewer->FindResults()->count(); ++row)
            titles.append(pViewer->FindResults()->item(row)->text());
        return titles;
    };
    // Every word, in any case, anywhere in a topic's title or text.
    QTest::keyClicks(pViewer->FindEdit(), QStringLiteral("INTEGER values"));
    // Both words are in "Numbers are Integer values."; no other topic has them both.
    QCOMPARE(results(), QStringList{QStringLiteral("Numbers")});
    QCOMPARE(pViewer->FindStatus()->text(), QStringLiteral("1 topic found"));
    pViewer->FindEdit()->setText(QStringLiteral("print"));
    // Parts of words count: Strings is found through "printing" in its second paragraph.
    QCOMPARE(results(), QStringList({QStringLiteral("Strings"), QStringLiteral("Printing")}));
    QCOMPARE(pViewer->FindStatus()->text(), QStringLiteral("2 topics found"));
    pViewer->FindEdit()->setText(QStringLiteral("printing zebra"));
    // "printing" alone would find two topics, but a topic has to contain both words.
    QVERIFY(results().isEmpty());
    QCOMPARE(pViewer->FindStatus()->text(), QStringLiteral("0 topics found"));
    pViewer->FindEdit()->setText(QStringLiteral("ends a"));
    QTest::keyClick(pViewer->FindEdit(), Qt::Key_Return);
    // Enter shows the result; the words occur together in "println ends a line."
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Printing"));

    // A javadoc folder is not searched here.
    WinHelp(nullptr, m_javadoc, HELP_FINDER, QString());
    // The same viewer changes from a help file to a folder, so the page must disappear and the old
    // search text must go with it.
    QVERIFY(!pViewer->Tabs()->isTabVisible(pViewer->Tabs()->indexOf(pViewer->FindPage())));
    QCOMPARE(pViewer->FindEdit()->text(), QString());
}

// Follows one list of pages through links, the contents, keys and lookups. The position is an
// index into that list; going back or forward moves it and leaves the list alone.
void TestHelpViewer::history()
{
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("String"));
    CHelpViewer* pViewer = Viewer();
    // The first page has nothing before it.
    QVERIFY(!pViewer->BackButton()->isEnabled());
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("topic:2")));
    // Pages reached by a link and pages chosen in the contents go into the same history.
    emit pViewer->ContentsTree()->itemActivated(pViewer->ContentsTree()->topLevelItem(0)->child(1),
                                                0);
    const QStringList visited = {QStringLiteral("Strings"), QStringLiteral("Numbers"),
                                 QStringLiteral("Printing")};
    QCOMPARE(pViewer->HistoryTitles(), visited);
    QCOMPARE(pViewer->HistoryPosition(), 2);
    QVERIFY(pViewer->BackButton()->isEnabled());
    QVERIFY(!pViewer->ForwardButton()->isEnabled());

    // The button, Alt+Left and Backspace go back; Alt+Right forward.
    QTest::mouseClick(pViewer->BackButton(), Qt::LeftButton);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Numbers"));
    QVERIFY(pViewer->TopicView()->toPlainText().contains(QLatin1String("Integer values")));
    // Shortcuts are delivered to the active window and depend on the widget that has the focus.
    pViewer->activateWindow();
    pViewer->TopicView()->setFocus();
    QTest::keyClick(pViewer->TopicView(), Qt::Key_Backspace);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Strings"));
    QVERIFY(!pViewer->BackButton()->isEnabled());
    QTest::keyClick(pViewer->TopicView(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Numbers"));
    QTest::keyClick(pViewer->TopicView(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Strings"));
    // The moves have ended at position 0 with all three pages still in the list.
    QCOMPARE(pViewer->HistoryTitles(), visited);

    // In the index's text field Backspace edits the text.
    pViewer->Tabs()->setCurrentWidget(pViewer->IndexPage());
    pViewer->FilterEdit()->setText(QStringLiteral("prin"));
    pViewer->FilterEdit()->setFocus();
    QTest::keyClick(pViewer->FilterEdit(), Qt::Key_Backspace);
    QCOMPARE(pViewer->FilterEdit()->text(), QStringLiteral("pri"));
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Strings"));

    // A new page after going back drops the pages ahead; the list goes to any page.
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("integer"));
    // From position 0 the lookup drops Numbers and Printing, which were ahead, and then adds
    // Numbers as a new page, which leaves Strings and Numbers with the position at 1.
    QCOMPARE(pViewer->HistoryTitles(), QStringList({visited[0], visited[1]}));
    QCOMPARE(pViewer->HistoryPosition(), 1);
    QMenu* pMenu = pViewer->HistoryButton()->menu();
    // Stands in for opening the menu, which is when its entries have to match the history.
    emit pMenu->aboutToShow();
    QCOMPARE(pMenu->actions().size(), 2);
    // The newest page is on top, the reverse of HistoryTitles(), and the check mark shows the
    // current one.
    QCOMPARE(pMenu->actions().at(0)->text(), QStringLiteral("Numbers"));
    QVERIFY(pMenu->actions().at(0)->isChecked());
    pMenu->actions().at(1)->trigger();
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Strings"));
    // Choosing from the list moves the position back to 0 and drops nothing, so Numbers is still
    // ahead.
    QVERIFY(pViewer->ForwardButton()->isEnabled());

    // Showing the same page again adds nothing.
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("String"));
    QCOMPARE(pViewer->HistoryTitles().size(), 2);
}

// A popup link shows its topic in a small window over the page, which itself does not change.
void TestHelpViewer::popupLinks()
{
    WinHelp(nullptr, m_help, HELP_KEY, QStringLiteral("String"));
    CHelpViewer* pViewer = Viewer();
    QVERIFY(pViewer->TopicView()->toHtml().contains(QLatin1String("popup:1")));
    // The window can be asked for before a link was clicked and is then hidden; both rounds of the
    // loop use this one window.
    CHelpPopup* pPopup = pViewer->PopupWindow();
    QVERIFY(!pPopup->isVisible());
    // One round closes the popup with Escape and the other with a click inside it. The second
    // round also proves that it opens again after being closed.
    for (const bool byKey : {true, false}) {
        emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("popup:1")));
        QVERIFY(pPopup->isVisible());
        QVERIFY(pPopup->isWindow());
        QVERIFY(pPopup->View()->toPlainText().contains(QLatin1String("println ends a line.")));
        // The page stays, and the popup is not a page of the history.
        QCOMPARE(pViewer->PageTitle(), QStringLiteral("Strings"));
        QCOMPARE(pViewer->HistoryTitles(), QStringList{QStringLiteral("Strings")});
        if (byKey)
            QTest::keyClick(pPopup->View(), Qt::Key_Escape);
        else
            QTest::mouseClick(pPopup->View()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!pPopup->isVisible());
    }
}

void TestHelpViewer::keywordLinkHotspots()
{
    // ALink and KLink hotspots list the topics of their keywords: several to choose from
    // (by title), one shown at once, none said over the page.
    std::vector<W::Topic> topics = {
        {"Start",
         "start",
         {"start", "Java"},
         {{W::Macro("ALink(`output;input')"), W::Text("See also"), W::HotspotEnd(),
           W::Macro("KL(`Java')"), W::Text("Index"), W::HotspotEnd(), W::Macro("AL(`nothing')"),
           W::Text("Nothing"), W::HotspotEnd()},
          {W::Picture(1), W::Text(" a picture")}},
         {}},
        {"Writing", "writing", {}, {{W::Text("Writing text.")}}, {}},
        {"Reading", "reading", {}, {{W::Text("Reading text.")}}, {}}};
    W::Options options;
    options.aKeywords = {{1, {"output"}}, {2, {"input"}}};
    // A picture whose one hotspot is the same ALink.
    W::Bitmap picture;
    picture.bits = 4;
    picture.width = 20;
    picture.height = 10;
    picture.palette = {0x0000FF};
    picture.rows = QByteArray(10 * 10, '\0');
    picture.hotspots = {{0, 0, 20, 10, 0xCC, "ALink(`output;input')"}};
    options.pictures[1] = W::Shg(picture);
    const QString path =
        WriteFile(m_dir.filePath(QStringLiteral("links.hlp")), W::HelpFile(topics, options));
    WinHelp(nullptr, path, HELP_KEY, QStringLiteral("start"));
    CHelpViewer* pViewer = Viewer();
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Start"));
    const QString html = pViewer->TopicView()->toHtml();
    for (const char* link : {"alink:output;input", "klink:Java", "alink:nothing"})
        QVERIFY2(html.contains(QLatin1String(link)), link);

    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("alink:output;input")));
    CTopicsFoundDlg* pChooser = pViewer->TopicsFoundDialog();
    QVERIFY(pChooser && pChooser->isVisible());
    QCOMPARE(pChooser->Titles(),
             QStringList({QStringLiteral("Reading"), QStringLiteral("Writing")}));
    pChooser->Choose(1);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Writing"));

    pViewer->Back();
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("klink:Java")));
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Start"));
    QVERIFY(!pChooser->isVisible());

    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("alink:nothing")));
    QVERIFY(pViewer->PopupWindow()->isVisible());
    QCOMPARE(pViewer->PopupWindow()->View()->toPlainText(),
             QStringLiteral("There are no related topics."));
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Start"));
    pViewer->PopupWindow()->hide();

    // A click on the picture's hotspot lists the same topics.
    pViewer->resize(600, 400);
    ProcessEvents();
    QPoint onSpot;
    const QRect view = pViewer->TopicView()->viewport()->rect();
    for (int y = view.top(); y < view.bottom() && onSpot.isNull(); ++y) {
        for (int x = view.left(); x < view.right() && onSpot.isNull(); ++x) {
            if (!pViewer->TopicView()->HotspotAt(QPoint(x, y)).isEmpty())
                onSpot = QPoint(x, y);
        }
    }
    QVERIFY(!onSpot.isNull());
    QCOMPARE(pViewer->TopicView()->HotspotAt(onSpot), QUrl(QStringLiteral("alink:output;input")));
    QTest::mouseClick(pViewer->TopicView()->viewport(), Qt::LeftButton, {}, onSpot);
    QVERIFY(pChooser->isVisible());
    QCOMPARE(pChooser->Titles(),
             QStringList({QStringLiteral("Reading"), QStringLiteral("Writing")}));
    pChooser->Choose(0);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Reading"));
}

void TestHelpViewer::titleFollowsThePage()
{
    // The window is named after the page shown; an '&' in a title shows in the History
    // menu as it is, not as the mnemonic of the letter after it.
    std::vector<W::Topic> topics = {
        {"Search & Replace", "search", {"search"}, {{W::Text("Finds.")}}, {}},
        {"Printing", "printing", {"print"}, {{W::Text("Prints.")}}, {}}};
    const QString path =
        WriteFile(m_dir.filePath(QStringLiteral("amp.hlp")), W::HelpFile(topics, {}));
    WinHelp(nullptr, path, HELP_FINDER, QString());
    CHelpViewer* pViewer = Viewer();
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Test Help - Vesk Help"));
    WinHelp(nullptr, path, HELP_KEY, QStringLiteral("search"));
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Search & Replace - Vesk Help"));
    WinHelp(nullptr, path, HELP_KEY, QStringLiteral("print"));
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Printing - Vesk Help"));
    pViewer->Back();
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Search & Replace - Vesk Help"));
    // A screen reader takes the viewer for a window, named by its title.
    QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(pViewer);
    QCOMPARE(pWindow->role(), QAccessible::Window);
    QCOMPARE(pWindow->text(QAccessible::Name), pViewer->windowTitle());

    QMenu* pMenu = pViewer->HistoryButton()->menu();
    emit pMenu->aboutToShow();
    QAccessibleInterface* pMenuAccessible = QAccessible::queryAccessibleInterface(pMenu);
    QVERIFY(pMenuAccessible);
    QCOMPARE(pMenuAccessible->childCount(), 2);
    QStringList said;
    for (int i = 0; i < pMenuAccessible->childCount(); ++i)
        said.append(pMenuAccessible->child(i)->text(QAccessible::Name));
    QCOMPARE(said, QStringList({QStringLiteral("Printing"), QStringLiteral("Search & Replace")}));

    // Another file: its own title until a page of it shows.
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    QCOMPARE(pViewer->windowTitle(), QStringLiteral("Sample Help - Vesk Help"));
}

void TestHelpViewer::indexBeginningsFirst()
{
    // The keywords that begin with the text come first, then those that hold it further
    // in, each in the index's order; the first that begins with it is chosen, or the
    // keyword equal to the text.
    std::vector<W::Topic> topics = {
        {"One", "one", {"aprint", "print", "println", "reprint", "sprintf", "prints"}, {}, {}}};
    const QString path =
        WriteFile(m_dir.filePath(QStringLiteral("order.hlp")), W::HelpFile(topics, {}));
    WinHelp(nullptr, path, HELP_FINDER, QString());
    CHelpViewer* pViewer = Viewer();
    pViewer->Tabs()->setCurrentWidget(pViewer->IndexPage());
    const QStringList all = {QStringLiteral("aprint"),  QStringLiteral("print"),
                             QStringLiteral("println"), QStringLiteral("prints"),
                             QStringLiteral("reprint"), QStringLiteral("sprintf")};
    QCOMPARE(VisibleKeywords(*pViewer), all);
    struct Case {
        const char* typed;
        QStringList shown;
        const char* chosen;
    };
    const Case cases[] = {
        {"PRIN",
         {QStringLiteral("print"), QStringLiteral("println"), QStringLiteral("prints"),
          QStringLiteral("aprint"), QStringLiteral("reprint"), QStringLiteral("sprintf")},
         "print"},
        {"prints", {QStringLiteral("prints")}, "prints"},
        {"rint",
         {QStringLiteral("aprint"), QStringLiteral("print"), QStringLiteral("println"),
          QStringLiteral("prints"), QStringLiteral("reprint"), QStringLiteral("sprintf")},
         "aprint"},
        {"spr", {QStringLiteral("sprintf")}, "sprintf"},
        {"zebra", all, "aprint"},
        {"", all, "aprint"},
    };
    for (const Case& c : cases) {
        pViewer->FilterEdit()->setText(QString::fromLatin1(c.typed));
        QCOMPARE(VisibleKeywords(*pViewer), c.shown);
        QCOMPARE(CurrentKeyword(*pViewer), QString::fromLatin1(c.chosen));
    }
    // Enter shows the chosen keyword's topic.
    pViewer->FilterEdit()->setText(QStringLiteral("rint"));
    QTest::keyClick(pViewer->FilterEdit(), Qt::Key_Return);
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("One"));
}

void TestHelpViewer::languageWordsInEditor()
{
    // F1 on a word of the Java language says so in the status bar and asks the help for
    // nothing; a word beside it is still looked up.
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = m_help;
    CDocument* pDoc = app.App().OpenDocumentFile(
        WriteFile(m_dir.filePath(QStringLiteral("Loop.java")),
                  "class Loop {\r\n    void run() {\r\n        for (int i = 0; i < 2; i++) "
                  "Integer.valueOf(i);\r\n        var s = null;\r\n    }\r\n}\r\n"));
    ProcessEvents();
    QVERIFY(pDoc);
    auto* pView = dynamic_cast<CDravoltView*>(pDoc->GetFirstView());
    QVERIFY(pView);
    g_pMainFrame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    pView->setFocus();
    ProcessEvents();
    const QString text = pView->text();
    for (const char* word : {"for", "int", "var", "null", "void"}) {
        const long caret = long(
            text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word)))) +
            1);
        pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<uintptr_t>(caret), caret);
        QTest::keyClick(pView, Qt::Key_F1);
        QCOMPARE(g_pMainFrame->GetMessageText(),
                 QStringLiteral("\"%1\" is part of the Java language").arg(QLatin1String(word)));
        QVERIFY2(!Viewer(), word);
    }
    const long caret = long(text.indexOf("Integer") + 2);
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<uintptr_t>(caret), caret);
    QTest::keyClick(pView, Qt::Key_F1);
    QVERIFY(Viewer());
    QCOMPARE(Viewer()->PageTitle(), QStringLiteral("Numbers"));
}

// The position and size of the viewer are stored in the application's profile, so this test needs
// a running application, which the others on .hlp files do without.
void TestHelpViewer::geometryKept()
{
    AppFixture app;
    QVERIFY(app.Start());
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    const QRect placed(120, 90, 640, 480);
    Viewer()->setGeometry(placed);
    ProcessEvents();
    // Reads the geometry back after the events have run, because the window system may have moved
    // or resized the window; this value, not the one asked for, is what must return.
    const QRect kept = Viewer()->geometry();
    // Closes and destroys the viewer, so that the geometry can come from the profile alone and not
    // from a window that is still there.
    Viewer()->close();
    DestroyHelpViewer();
    QVERIFY(app.App()
                .GetProfileString(QStringLiteral("Help"), QStringLiteral("ViewerGeometry"))
                .size() > 0);
    // A viewer of the next session opens where this one was.
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    QCOMPARE(Viewer()->geometry(), kept);
}

// Runs on pages made by the installed javadoc, whose markup is far richer than that of
// WriteJavadoc(). The page is compared with what a browser would show of its content.
void TestHelpViewer::javadocAsTheBrowserShowsIt()
{
    const QString api = MakeJavadoc(m_dir);
    if (api.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");
    QList<QUrl> opened;
    if (const QByteArray shot = qgetenv("VESK_JAVADOC_SCREENSHOT"); !shot.isEmpty()) {
        WinHelp(nullptr, api, HELP_KEY, QStringLiteral("Counter"));
        Viewer()->resize(980, 620);
        ProcessEvents();
        Viewer()->grab().save(QFile::decodeName(shot));
    }
    WinHelp(nullptr, api, HELP_KEY, QStringLiteral("increment"));
    CHelpViewer* pViewer = Viewer();
    pViewer->SetExternalOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const QString text = pViewer->TopicView()->toPlainText();
    // A failure prints the whole text, as the page depends on the installed javadoc.
    QVERIFY2(text.contains(QLatin1String("Counts things, one at a time.")), qPrintable(text));
    // The page's content only: no navigation bars, no notice for a browser without scripts.
    for (const char* absent :
         {"JavaScript", "Skip navigation", "SEARCH", "All Methods", "Instance Methods"})
        QVERIFY2(!text.contains(QLatin1String(absent), Qt::CaseInsensitive), absent);

    // The summaries as tables: a row for each member, its name beside its description.
    QStringList rows;
    // Turns each table row into one string with "|" between the cells, so a row can be looked up
    // with contains().
    for (QTextFrame* pFrame : pViewer->TopicView()->document()->rootFrame()->childFrames()) {
        const auto* pTable = qobject_cast<QTextTable*>(pFrame);
        if (!pTable)
            continue;
        for (int row = 0; row < pTable->rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < pTable->columns(); ++column) {
                const QTextTableCell cell = pTable->cellAt(row, column);
                QTextCursor cursor = cell.firstCursorPosition();
                // Selects from the start to the end of the cell, which takes in more than one
                // paragraph; simplified() then turns the paragraph separators and runs of spaces
                // into single spaces.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells.append(cursor.selectedText().simplified());
            }
            rows.append(cells.join(QLatin1Char('|')));
        }
    }
    QVERIFY2(rows.contains(QStringLiteral("Constructor|Description")),
             qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY2(rows.contains(QStringLiteral("Counter()|A counter at zero.")),
             qPrintable(rows.join(QLatin1Char('\n'))));
    // The cells are the return type, the member and the first sentence of its comment.
    QVERIFY2(rows.contains(QStringLiteral("int|increment()|Adds one to the count.")),
             qPrintable(rows.join(QLatin1Char('\n'))));

    // Open in Browser opens the member's place; the title follows a link to another page.
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("increment() in demo.util.Counter"));
    QTest::mouseClick(pViewer->OpenInBrowserButton(), Qt::LeftButton);
    // The link carries the member's anchor, increment(), and not just the page.
    QCOMPARE(opened.last().fragment(), QStringLiteral("increment()"));
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("package-summary.html")));
    // A package page is titled by the package, here after a relative link from Counter.html.
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("demo.util"));
    emit pViewer->TopicView()->anchorClicked(QUrl(QStringLiteral("Counter.html#get()")));
    QTest::mouseClick(pViewer->OpenInBrowserButton(), Qt::LeftButton);
    // The fragment is set separately, since fromLocalFile() would take a "#" as part of the file
    // name.
    QUrl get = QUrl::fromLocalFile(api + QStringLiteral("/demo/util/Counter.html"));
    get.setFragment(QStringLiteral("get()"));
    QCOMPARE(opened.last(), get);
    // A page reached by a link has the title of the class even at an anchor, unlike the member
    // found by a lookup above.
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("Counter"));
    pViewer->Back();
    QCOMPARE(pViewer->PageTitle(), QStringLiteral("demo.util"));
}

void TestHelpViewer::wordAtCaretInEditor()
{
    // F1 in an editor looks the word at the caret up in real javadoc.
    const QString api = MakeJavadoc(m_dir);
    if (api.isEmpty())
        QSKIP("javadoc is not installed (Debian package openjdk-17-jdk-headless)");

    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = api + QStringLiteral("/index.html");
    CDocument* pDoc = app.App().OpenDocumentFile(
        WriteFile(m_dir.filePath(QStringLiteral("Hello.java")),
                  "import demo.util.Counter;\r\n\r\nclass Hello {\r\n    public static void "
                  "main(String[] args) {\r\n        Counter c = new Counter();\r\n        "
                  "System.out.println(c.increment());\r\n    }\r\n}\r\n"));
    ProcessEvents();
    QVERIFY(pDoc);
    auto* pView = dynamic_cast<CDravoltView*>(pDoc->GetFirstView());
    QVERIFY(pView);
    g_pMainFrame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    pView->setFocus();
    ProcessEvents();
    const long caret = long(pView->text().toUtf8().indexOf("increment") + 4);
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<uintptr_t>(caret), caret);
    QTest::keyClick(pView, Qt::Key_F1);

    // The code model is asked first (it knows no Counter here: the word rule follows).
    QTRY_VERIFY_WITH_TIMEOUT(Viewer() && Viewer()->isVisible(), 120000);
    CHelpViewer* pViewer = Viewer();
    QCOMPARE(pViewer->FilterEdit()->text(), QStringLiteral("increment"));
    const QUrl page = pViewer->TopicView()->source();
    QCOMPARE(page.adjusted(QUrl::RemoveFragment),
             QUrl::fromLocalFile(api + QStringLiteral("/demo/util/Counter.html")));
    QCOMPARE(page.fragment(), QStringLiteral("increment()"));
    QVERIFY(pViewer->TopicView()->toPlainText().contains(QLatin1String("Adds one to the count.")));

    if (const QByteArray shot = qgetenv("VESK_SCREENSHOT"); !shot.isEmpty()) {
        pViewer->resize(980, 620);
        ProcessEvents();
        pViewer->TopicView()->scrollToAnchor(page.fragment());
        pViewer->grab().save(QFile::decodeName(shot));
    }
}

// HELP_QUIT hides the viewer but does not destroy it: Viewer() still gives an object to ask
// afterwards.
void TestHelpViewer::quit()
{
    WinHelp(nullptr, m_help, HELP_FINDER, QString());
    QVERIFY(Viewer()->isVisible());
    QCOMPARE(WinHelp(nullptr, m_help, HELP_QUIT, QString()), TRUE);
    QVERIFY(!Viewer()->isVisible());
    // The application may quit while the viewer is open.
    QVERIFY(!Viewer()->testAttribute(Qt::WA_QuitOnClose));
}

// Supplies main() with an application object. The test class is declared in a .cpp file, so the
// moc output for it has to be included after it.
QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
