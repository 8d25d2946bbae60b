// JUnit tests run through Vesk's runner on the JUnit Platform: passed, failed with the
// expected and actual values and the failing line, skipped, aborted, an exception in a
// set-up method and in a class's set-up, a test class in a package, a parameterized
// test; one test and one class run again; the Tests pane's tree and details.

#include "build/CJavaToolchain.h"
#include "debug/CConsoleWnd.h"
#include "testing/CTestRun.h"
#include "testing/CTestsWnd.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace
{
constexpr int kDeadlineMs = 120000;

const char kCalcTest[] = "import org.junit.jupiter.api.*;\n"                             // 1
                         "import org.junit.jupiter.params.ParameterizedTest;\n"          // 2
                         "import org.junit.jupiter.params.provider.ValueSource;\n"       // 3
                         "import static org.junit.jupiter.api.Assertions.*;\n"           // 4
                         "public class CalcTest {\n"                                     // 5
                         "    @Test void adds() { assertEquals(4, 2 + 2); }\n"           // 6
                         "    @Test void wrongSum() {\n"                                 // 7
                         "        System.out.println(\"printed by a test\");\n"          // 8
                         "        assertEquals(5, 2 + 2, \"the sum\");\n"                // 9
                         "    }\n"                                                       // 10
                         "    @Disabled(\"not yet\") @Test void later() { fail(); }\n"   // 11
                         "    @Test void assumed() { Assumptions.assumeTrue(false); }\n" // 12
                         "    @ParameterizedTest @ValueSource(ints = {1, 2})\n"          // 13
                         "    void positive(int n) { assertTrue(n > 0); }\n"             // 14
                         "}\n";
const char kSetupTest[] = "import org.junit.jupiter.api.*;\n"                           // 1
                          "public class SetupTest {\n"                                  // 2
                          "    @BeforeEach void prepare() {\n"                          // 3
                          "        throw new IllegalStateException(\"no database\");\n" // 4
                          "    }\n"                                                     // 5
                          "    @Test void uses() {}\n"                                  // 6
                          "}\n";
const char kClassSetupTest[] =
    "import org.junit.jupiter.api.*;\n"
    "public class ClassSetupTest {\n"
    "    @BeforeAll static void once() { throw new RuntimeException(\"down\"); }\n"
    "    @Test void never() {}\n"
    "}\n";
const char kPackageTest[] = "package com.example;\n"
                            "import org.junit.jupiter.api.Test;\n"
                            "import static org.junit.jupiter.api.Assertions.*;\n"
                            "public class InPackageTest {\n"
                            "    @Test void works() { assertNotNull(new Object()); }\n"
                            "}\n";

const TestResult* Find(const CTestRun& run, const QString& className, const QString& method)
{
    for (const TestResult& result : run.Results()) {
        if (result.className == className && result.method == method &&
            result.bTest == !method.isEmpty())
            return &result;
    }
    return nullptr;
}
} // namespace

class TestTestRunner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void results_data();
    void results();
    void failureDetails();
    void runAgain();
    void pane();

private:
    bool RunAll(CTestRun& run, const QStringList& selectors);

    QTemporaryDir m_dir;
    QString m_classes;
    QString m_java;
    CTestRun m_all;
};

void TestTestRunner::initTestCase()
{
    m_java = CJavaToolchain::ToolPath(JavaTool::Interpreter);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (m_java.isEmpty() || javac.isEmpty() || CTestRun::RunnerJar().isEmpty() ||
        CTestRun::JUnitJar().isEmpty())
        QSKIP("no JDK, no junit5, or the test runner is not built");
    QDir(m_dir.path()).mkpath(QStringLiteral("src/com/example"));
    m_classes = m_dir.filePath(QStringLiteral("classes"));
    QStringList sources;
    for (const auto& [name, text] :
         {std::pair{"src/CalcTest.java", kCalcTest}, std::pair{"src/SetupTest.java", kSetupTest},
          std::pair{"src/ClassSetupTest.java", kClassSetupTest},
          std::pair{"src/com/example/InPackageTest.java", kPackageTest}}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        sources << file.fileName();
    }
    CConsoleWnd compile;
    QSignalSpy ended(&compile, &CConsoleWnd::ProgramEnded);
    ChildSpec spec;
    spec.program = javac;
    spec.args = QStringList{QStringLiteral("-g"), QStringLiteral("-d"), m_classes,
                            QStringLiteral("-classpath"), CTestRun::JUnitJar()} +
                sources;
    QVERIFY(compile.Start(spec, QString()));
    QVERIFY(ended.wait(kDeadlineMs));
    QVERIFY2(compile.Process()->Exit().nCode == 0, qPrintable(compile.Text()));
    QVERIFY(RunAll(m_all, {QStringLiteral("--classes"), m_classes}));
}

bool TestTestRunner::RunAll(CTestRun& run, const QStringList& selectors)
{
    QSignalSpy done(&run, &CTestRun::Done);
    CTestRun::Setup setup;
    setup.java = m_java;
    setup.classPath = {m_classes};
    setup.selectors = selectors;
    QString error;
    if (!run.Start(setup, &error)) {
        qWarning() << error;
        return false;
    }
    return done.wait(kDeadlineMs);
}

void TestTestRunner::results_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    using S = TestResult::Status;
    QTest::newRow("passed") << "CalcTest"
                            << "adds" << int(S::Passed);
    QTest::newRow("failed") << "CalcTest"
                            << "wrongSum" << int(S::Failed);
    QTest::newRow("disabled") << "CalcTest"
                              << "later" << int(S::Skipped);
    QTest::newRow("assumption") << "CalcTest"
                                << "assumed" << int(S::Aborted);
    QTest::newRow("set-up throws") << "SetupTest"
                                   << "uses" << int(S::Failed);
    QTest::newRow("in a package") << "com.example.InPackageTest"
                                  << "works" << int(S::Passed);
    QTest::newRow("class") << "CalcTest"
                           << "" << int(S::Passed);
    // A class whose @BeforeAll throws fails as a whole; its test is never started.
    QTest::newRow("class set-up throws") << "ClassSetupTest"
                                         << "" << int(S::Failed);
}

void TestTestRunner::results()
{
    QFETCH(QString, className);
    QFETCH(QString, method);
    QFETCH(int, status);
    const TestResult* pResult = Find(m_all, className, method);
    QVERIFY2(pResult, qPrintable(className + u'#' + method));
    QCOMPARE(int(pResult->status), status);
}

void TestTestRunner::failureDetails()
{
    const TestResult* pWrong = Find(m_all, QStringLiteral("CalcTest"), QStringLiteral("wrongSum"));
    QVERIFY(pWrong);
    QCOMPARE(pWrong->expected, QStringLiteral("5"));
    QCOMPARE(pWrong->actual, QStringLiteral("4"));
    QVERIFY(pWrong->message.startsWith(QStringLiteral("the sum")));
    QCOMPARE(pWrong->exception, QStringLiteral("org.opentest4j.AssertionFailedError"));
    QCOMPARE(pWrong->source, QStringLiteral("CalcTest.java"));
    QCOMPARE(pWrong->nLine, 9);
    QVERIFY(pWrong->stack.contains(QStringLiteral("at CalcTest.wrongSum(CalcTest.java:9)")));

    const TestResult* pSetup = Find(m_all, QStringLiteral("SetupTest"), QStringLiteral("uses"));
    QCOMPARE(pSetup->exception, QStringLiteral("java.lang.IllegalStateException"));
    QCOMPARE(pSetup->message, QStringLiteral("no database"));
    QCOMPARE(pSetup->nLine, 4);
    QVERIFY(pSetup->expected.isEmpty() && pSetup->actual.isEmpty());

    QCOMPARE(Find(m_all, QStringLiteral("CalcTest"), QStringLiteral("later"))->message,
             QStringLiteral("not yet"));
    // The parameterized test: a container with one test for each value.
    int nPositive = 0;
    for (const TestResult& result : m_all.Results())
        nPositive += result.bTest && result.method == u"positive" &&
                             result.status == TestResult::Status::Passed
                         ? 1
                         : 0;
    QCOMPARE(nPositive, 2);
    // What the tests print is not taken for a report.
    QVERIFY(m_all.Printed().contains("printed by a test"));
    QCOMPARE(m_all.Count(TestResult::Status::Passed), 4);
    QCOMPARE(m_all.Count(TestResult::Status::Failed), 2);
}

void TestTestRunner::runAgain()
{
    CTestsWnd pane;
    pane.Follow(&m_all);
    // The rows of the run that is over are not there: the pane follows runs from their
    // start. A run of one test and a run of one class from the rows' selectors:
    CTestRun one;
    pane.Follow(&one);
    QVERIFY(RunAll(one, {QStringLiteral("--method"), QStringLiteral("CalcTest#wrongSum()")}));
    QCOMPARE(one.Count(TestResult::Status::Failed), 1);
    QCOMPARE(one.Count(TestResult::Status::Passed), 0);
    QTreeWidgetItem* pItem = pane.Item(QStringLiteral("CalcTest"), QStringLiteral("wrongSum"));
    QVERIFY(pItem);
    QCOMPARE(pane.Selectors(pItem),
             (QStringList{QStringLiteral("--method"), QStringLiteral("CalcTest#wrongSum()")}));
    QCOMPARE(pane.Selectors(pane.Item(QStringLiteral("CalcTest"), QString())),
             (QStringList{QStringLiteral("--class"), QStringLiteral("CalcTest")}));

    CTestRun parameterized;
    pane.Follow(&parameterized);
    QVERIFY(RunAll(parameterized,
                   {QStringLiteral("--method"), QStringLiteral("CalcTest#positive(int)")}));
    QCOMPARE(parameterized.Count(TestResult::Status::Passed), 2);

    CTestRun cls;
    pane.Follow(&cls);
    QVERIFY(RunAll(cls, pane.Selectors(nullptr).isEmpty()
                            ? QStringList{QStringLiteral("--class"),
                                          QStringLiteral("com.example.InPackageTest")}
                            : QStringList()));
    QCOMPARE(cls.Count(TestResult::Status::Passed), 1);
    QCOMPARE(cls.Results().size(), std::size_t(2)); // the class and its test
}

void TestTestRunner::pane()
{
    CTestsWnd pane;
    CTestRun run;
    pane.Follow(&run);
    QSignalSpy goTo(&pane, &CTestsWnd::GoTo);
    QVERIFY(RunAll(run, {QStringLiteral("--classes"), m_classes}));
    QCOMPARE(pane.Summary(), QStringLiteral("4 passed, 2 failed, 2 skipped, 1 classes failed"));
    // Classes at the top, their tests under them.
    QTreeWidgetItem* pClass = pane.Item(QStringLiteral("CalcTest"), QString());
    QTreeWidgetItem* pWrong = pane.Item(QStringLiteral("CalcTest"), QStringLiteral("wrongSum"));
    QVERIFY(pClass && pWrong);
    QCOMPARE(pWrong->parent(), pClass);
    QCOMPARE(pWrong->text(CTestsWnd::kResult), QStringLiteral("failed"));
    QVERIFY(pWrong->text(CTestsWnd::kTime).endsWith(QStringLiteral(" ms")));
    QCOMPARE(
        pane.Item(QStringLiteral("CalcTest"), QStringLiteral("later"))->text(CTestsWnd::kResult),
        QStringLiteral("skipped"));
    pane.Tree()->setCurrentItem(pWrong);
    const QString details = pane.Details()->toPlainText();
    QVERIFY2(details.contains(QStringLiteral("Expected: 5\nActual:   4\n")), qPrintable(details));
    QVERIFY(details.contains(QStringLiteral("CalcTest.java:9")));
    emit pane.Tree()->itemDoubleClicked(pWrong, 0);
    QCOMPARE(goTo.count(), 1);
    QCOMPARE(goTo[0][0].toString(), QStringLiteral("CalcTest.java"));
    QCOMPARE(goTo[0][1].toInt(), 9);
    // A passed test in a package goes to its class's source.
    emit pane.Tree()->itemDoubleClicked(
        pane.Item(QStringLiteral("com.example.InPackageTest"), QStringLiteral("works")), 0);
    QCOMPARE(goTo[1][0].toString(), QStringLiteral("com/example/InPackageTest.java"));
}

QTEST_MAIN(TestTestRunner)
#include "tst_testrunner.moc"
