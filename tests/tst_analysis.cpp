// The code model against the real javac: the service's words on the pipes; the
// diagnostics of saved sources with errors in several files, packages and the default
// package equal to F7's messages (line, column and text); completion at the caret for a
// table of cases; definitions in the project and in the JDK; usages across packages;
// the outline; the service started again after it died; the editor's squiggles, margin
// marks and status bar, and the Options switch.

#include "TestSupport.h"
#include "analysis/AnalysisProtocol.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CLiveAnalysis.h"
#include "app/CMainFrame.h"
#include "build/CCompilerProcess.h"
#include "build/CJavaToolchain.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <optional>

namespace
{
constexpr int kReplyMs = 120000;

AnalysisReply Ask(CAnalysisService& service, const QByteArray& verb, const QStringList& fields)
{
    std::optional<AnalysisReply> reply;
    if (service.Request(verb, fields, [&reply](const AnalysisReply& r) { reply = r; }) == 0)
        return {};
    if (!QTest::qWaitFor([&reply] { return reply.has_value(); }, kReplyMs))
        return {};
    return *reply;
}

// A message as F7 shows it: the file javac names, the line, the column of the caret
// line, the kind, and the text (its first line and the lines after the caret line).
struct Message {
    QString file;
    int nLine = 0;
    int nColumn = 0;
    QString kind;
    QString text;
    bool operator==(const Message&) const = default;
};

QList<Message> ParseJavacOutput(const QString& output)
{
    static const QRegularExpression head(
        QStringLiteral("^(.*\\.java):(\\d+): (error|warning): (.*)$"));
    static const QRegularExpression summary(QStringLiteral("^\\d+ (error|warning)s?$"));
    QList<Message> messages;
    const QStringList lines = output.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = head.match(lines[i]);
        if (!match.hasMatch())
            continue;
        Message m;
        m.file = match.captured(1);
        m.nLine = match.captured(2).toInt();
        m.kind = match.captured(3);
        m.text = match.captured(4);
        // The source line, then the caret under the column.
        if (i + 2 < lines.size())
            m.nColumn = static_cast<int>(lines[i + 2].indexOf(u'^')) + 1;
        qsizetype j = i + 3;
        for (; j < lines.size(); ++j) {
            if (head.match(lines[j]).hasMatch() || summary.match(lines[j]).hasMatch() ||
                lines[j].startsWith(QLatin1String("Note: ")) || lines[j].isEmpty())
                break;
            m.text += u'\n' + lines[j];
        }
        messages << m;
        i = j - 1;
    }
    return messages;
}

// F7's compile of path, with javac as a process; its output.
QString CompileAsF7(const QString& path)
{
    const JavaCommand command = CJavaToolchain::CompileCommand(path);
    QTemporaryFile output;
    if (!output.open())
        return QString();
    std::unique_ptr<CCompilerProcess> pJavac = CCompilerProcess::Start(
        command.program, command.args, command.workDir, static_cast<int>(output.handle()));
    if (!pJavac)
        return QString();
    pJavac->Wait();
    output.seek(0);
    return QString::fromUtf8(output.readAll());
}

// The name javac gives path in F7's messages.
QString F7Name(const QString& path)
{
    const JavaCommand command = CJavaToolchain::CompileCommand(path);
    return command.args.last();
}

QStringList Fields(const QString& path)
{
    return QStringList{path} + CLiveAnalysis::CompileFields(path);
}

// The candidates' labels of a completion at the first "|" of source (taken out).
struct Completed {
    int nStart = -1;
    QStringList labels;
    QStringList imports;
};

Completed Complete(CAnalysisService& service, const QString& path, QString source)
{
    const qsizetype nCaret = source.indexOf(u'|');
    source.remove(nCaret, 1);
    WriteFile(path, source.toUtf8());
    service.SendText(path, source);
    const AnalysisReply reply = Ask(service, "complete", Fields(path) << QString::number(nCaret));
    Completed completed;
    for (const QStringList& record : reply.records) {
        if (record.value(0) == u"at")
            completed.nStart = record.value(1).toInt();
        else if (record.size() >= 6) {
            completed.labels << record[2];
            if (!record[5].isEmpty())
                completed.imports << record[5];
        }
    }
    return completed;
}
} // namespace

class TestAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void protocol();
    void matchRank_data();
    void matchRank();
    void diagnosticsEqualF7();
    void completion_data();
    void completion();
    void definitionInProjectAndJdk();
    void usagesAcrossPackages();
    void outline();
    void restartedAfterDeath();
    void editorShowsDiagnostics();
    void switchedOff();

private:
    bool HasService() const { return !CAnalysisService::DefaultSetup().jar.isEmpty(); }
};

void TestAnalysis::init()
{
    if (QByteArray(QTest::currentTestFunction()) != "protocol" &&
        QByteArray(QTest::currentTestFunction()) != "matchRank" && !HasService())
        QSKIP("the analysis service was not built (no javac at configure time)");
}

void TestAnalysis::protocol()
{
    QCOMPARE(
        AnalysisProtocol::EncodeRequest("text", 7, {QStringLiteral("a b"), QStringLiteral("é\n")}),
        QByteArray("text 7 2\n3\na b\n3\n\xc3\xa9\n\n"));
    // Every escape undone, empty fields kept, an escape at the end of a field left alone.
    const QList<QStringList> records =
        AnalysisProtocol::ParseRecords("error\t3\ta\\tb\\nc\\\\d\\r\n\t\tend\\\nx\n");
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], (QStringList{"error", "3", "a\tb\nc\\d\r"}));
    QCOMPARE(records[1], (QStringList{"", "", "end\\"}));
    QCOMPARE(records[2], (QStringList{"x"}));
}

void TestAnalysis::matchRank_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rank");
    QTest::newRow("prefix") << "getSelectedValue"
                            << "getS" << 2;
    QTest::newRow("prefix in another case") << "getSelectedValue"
                                            << "gets" << 1;
    QTest::newRow("humps") << "getSelectedValue"
                           << "gSV" << 1;
    QTest::newRow("humps with letters") << "getSelectedValue"
                                        << "getSelV" << 1;
    QTest::newRow("a hump skipped") << "getSelectedValue"
                                    << "gV" << 1;
    QTest::newRow("humps out of order") << "getSelectedValue"
                                        << "gVS" << 0;
    QTest::newRow("capitals") << "NullPointerException"
                              << "NPE" << 1;
    QTest::newRow("first letter must match") << "getSelectedValue"
                                             << "SV" << 0;
    QTest::newRow("not a hump") << "getSelectedValue"
                                << "gel" << 0;
    QTest::newRow("underscore") << "MAX_VALUE"
                                << "MV" << 1;
    QTest::newRow("empty") << "length"
                           << "" << 2;
    QTest::newRow("longer than the word") << "len"
                                          << "length" << 0;
}

void TestAnalysis::matchRank()
{
    QFETCH(QString, word);
    QFETCH(QString, typed);
    QFETCH(int, rank);
    QCOMPARE(AnalysisProtocol::MatchRank(word, typed), rank);
}

void TestAnalysis::diagnosticsEqualF7()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QStringList sources = {
        WriteFile(
            root + "/src/p/A.java",
            "package p;\n\npublic class A {\n    private int hidden() { return 1; }\n"
            "    public int count() {\n\tString s = 3;\n        return missing(s);\n    }\n}\n"),
        WriteFile(
            root + "/src/p/B.java",
            "package p;\n\nclass B {\n    void f() {\n        int x = 1\n        x++;\n    }\n}\n"),
        WriteFile(root + "/src/p/C.java",
                  "package p;\n\nclass C {\n    Integer boxed = new Integer(5);\n"
                  "    int noReturn(int x) {\n        if (x > 0) return 1;\n    }\n}\n"),
        WriteFile(root + "/src/q/D.java", "package q;\n\nimport p.A;\n\nclass D {\n    int use(A "
                                          "a) { return a.hidden() + a.count(); }\n}\n"),
        WriteFile(root + "/plain/E.java",
                  "public class E {\n    void f() { undefinedCall(); }\n    Object g() { return "
                  "new java.util.ArrayList<>().foo; }\n}\n"),
        WriteFile(root + "/plain/Clean.java", "class Clean { int f() { return 1; } }\n"),
    };
    CAnalysisService service;
    for (const QString& path : sources) {
        const QList<Message> f7All = ParseJavacOutput(CompileAsF7(path));
        QList<Message> f7;
        for (const Message& m : f7All) {
            if (m.file == F7Name(path))
                f7 << Message{QString(), m.nLine, m.nColumn, m.kind, m.text};
        }
        const AnalysisReply reply = Ask(service, "diagnose", Fields(path));
        QCOMPARE(reply.status, AnalysisReply::Status::Ok);
        QList<Message> live;
        for (const LiveDiagnostic& d : ParseDiagnostics(reply.records)) {
            if (d.kind == LiveDiagnostic::Kind::Note)
                continue;
            live << Message{QString(), d.nLine, d.nColumn,
                            d.kind == LiveDiagnostic::Kind::Error ? QStringLiteral("error")
                                                                  : QStringLiteral("warning"),
                            d.message};
        }
        if (path.endsWith(u"Clean.java"))
            QVERIFY(f7.isEmpty());
        else
            QVERIFY2(!f7.isEmpty(), qPrintable(path + ": " + CompileAsF7(path)));
        for (qsizetype i = 0; i < std::max(f7.size(), live.size()); ++i) {
            const Message a = f7.value(i);
            const Message b = live.value(i);
            QVERIFY2(a == b, qPrintable(QStringLiteral("%1: F7 %2:%3 %4 [%5], live %6:%7 %8 [%9]")
                                            .arg(path)
                                            .arg(a.nLine)
                                            .arg(a.nColumn)
                                            .arg(a.kind, a.text)
                                            .arg(b.nLine)
                                            .arg(b.nColumn)
                                            .arg(b.kind, b.text)));
        }
    }
    // An unsaved text is what is analysed, not the file.
    service.SendText(sources[5], "class Clean { int f() { return \"no\"; } }\n");
    const QList<LiveDiagnostic> edited =
        ParseDiagnostics(Ask(service, "diagnose", Fields(sources[5])).records);
    QCOMPARE(edited.size(), 1);
    QVERIFY(edited[0].message.startsWith(QLatin1String("incompatible types")));
    QCOMPARE(edited[0].nColumn, 32);
}

void TestAnalysis::completion_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("imports"); // that candidates come with
    const QString head = "package app;\nimport java.util.*;\n"
                         "public class Main {\n    private int count;\n"
                         "    static class Inner { int value; private int secret; }\n"
                         "    class Other { public int open; private int shut; }\n";
    QTest::newRow("a String's members")
        << head + "    void f() { \"abc\".| }\n}\n"
        << QStringList{"length() : int", "substring(int, int) : String", "isEmpty() : boolean"}
        << QStringList{"valueOf(int) : String", "count : int"} << QStringList{};
    QTest::newRow("a local's type")
        << head + "    void f() { StringBuilder b = new StringBuilder(); b.| }\n}\n"
        << QStringList{"append(String) : StringBuilder", "length() : int"} << QStringList{}
        << QStringList{};
    QTest::newRow("static context: a type's name")
        << head + "    void f() { Math.| }\n}\n"
        << QStringList{"abs(int) : int", "PI : double", "class"} << QStringList{"wait() : void"}
        << QStringList{};
    QTest::newRow("static context: a static method's scope")
        << head + "    static void f() { int local = 1; | }\n}\n"
        << QStringList{"local : int", "f() : void", "Inner - Main"}
        << QStringList{"count : int", "this"} << QStringList{};
    QTest::newRow("locals, fields and keywords in scope")
        << head + "    void f(String param) { int local = 1; | }\n}\n"
        << QStringList{"local : int", "param : String", "count : int", "return", "this"}
        << QStringList{} << QStringList{};
    QTest::newRow("a chained call")
        << head + "    void f(List<String> names) { names.get(0).trim().| }\n}\n"
        << QStringList{"length() : int", "charAt(int) : char"} << QStringList{} << QStringList{};
    QTest::newRow("an element of List<String>")
        << head + "    void f(List<String> names) { names.| }\n}\n"
        << QStringList{"get(int) : String", "add(String) : boolean", "size() : int",
                       "stream() : Stream<String>"}
        << QStringList{"get(int) : E"} << QStringList{};
    QTest::newRow("an inner class")
        << head + "    void f() { new Inner().| }\n}\n"
        << QStringList{"value : int", "secret : int", "hashCode() : int"} << QStringList{}
        << QStringList{};
    QTest::newRow("a half-typed line")
        << head +
               "    void f(String s) {\n        String t = s.sub|\n        int n = 1;\n    }\n}\n"
        << QStringList{"substring(int) : String", "subSequence(int, int) : CharSequence"}
        << QStringList{} << QStringList{};
    QTest::newRow("an inaccessible member left out")
        << "package app;\nclass Use {\n    void f(Far far) { far.| }\n}\n"
           "class Far { public int open; private int shut; protected int prot; }\n"
        << QStringList{"open : int", "prot : int"} << QStringList{"shut : int"} << QStringList{};
    QTest::newRow("an array") << head + "    void f(int[] a) { a.| }\n}\n"
                              << QStringList{"length : int", "clone() : int[]"} << QStringList{}
                              << QStringList{};
    // The project's types (tools/ and app/ hold a few, see below): another package's
    // public ones with their import, the file's own package's without one, and another
    // package's package-private ones not at all.
    QTest::newRow("the project's types")
        << head + "    void f() { H| }\n}\n"
        << QStringList{"Hammer - tools", "Hasp - app"} << QStringList{"Hidden - tools"}
        << QStringList{"tools.Hammer"};
    QTest::newRow("a project type already imported")
        << "package app;\nimport tools.Hammer;\nclass Use {\n    Ham| h;\n}\n"
        << QStringList{"Hammer - tools"} << QStringList{} << QStringList{};
}

void TestAnalysis::completion()
{
    QFETCH(QString, source);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, imports);
    QTemporaryDir dir;
    WriteFile(dir.path() + "/tools/Hammer.java", "package tools;\npublic class Hammer { }\n");
    WriteFile(dir.path() + "/tools/Hidden.java", "package tools;\nclass Hidden { }\n");
    WriteFile(dir.path() + "/app/Hasp.java", "package app;\npublic class Hasp { }\n");
    CAnalysisService service;
    const Completed completed = Complete(service, dir.path() + "/app/Main.java", source);
    for (const QString& label : present)
        QVERIFY2(completed.labels.contains(label),
                 qPrintable(label + " not in: " + completed.labels.join(u'|')));
    for (const QString& label : absent)
        QVERIFY2(!completed.labels.contains(label), qPrintable(label));
    for (const QString& name : imports)
        QVERIFY2(completed.imports.contains(name),
                 qPrintable(name + " not in: " + completed.imports.join(u'|')));
    // Nothing of the file's own package, nor what it imports already, needs an import.
    for (const QString& name : completed.imports)
        QVERIFY2(!name.startsWith(QLatin1String("app.")) &&
                     !source.contains(QStringLiteral("import %1;").arg(name)),
                 qPrintable(name));
    // The word being completed begins right after the '.' or at the caret.
    const QString text = QString(source).remove(u'|');
    const qsizetype nCaret = source.indexOf(u'|');
    qsizetype nWord = nCaret;
    while (nWord > 0 && text[nWord - 1].isLetterOrNumber())
        --nWord;
    QCOMPARE(completed.nStart, int(nWord));
}

void TestAnalysis::definitionInProjectAndJdk()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir.path() + "/p/A.java",
                                "package p;\npublic class A {\n    public static int twice(int x) {"
                                " return 2 * x; }\n}\n");
    const QString usesText =
        "package q;\nclass Uses {\n    void f() {\n"
        "        System.out.println(\"x\");\n        int n = p.A.twice(2);\n    }\n}\n";
    const QString uses = WriteFile(dir.path() + "/q/Uses.java", usesText.toUtf8());
    CAnalysisService service;
    // Into the project: the declaration's file, line and column.
    QList<QStringList> records =
        Ask(service, "define", Fields(uses) << QString::number(usesText.indexOf("twice") + 2))
            .records;
    QVERIFY(!records.isEmpty());
    QCOMPARE(records[0].mid(0, 4), (QStringList{"source", a, "3", "23"}));
    // Into the JDK: println(String) of PrintStream, by the anchor of its javadoc page;
    // the JDK's own source when the JDK has it.
    records =
        Ask(service, "define", Fields(uses) << QString::number(usesText.indexOf("println") + 3))
            .records;
    QStringList cls;
    QStringList jdkSource;
    for (const QStringList& record : records) {
        if (record.value(0) == u"class")
            cls = record;
        if (record.value(0) == u"jdksource")
            jdkSource = record;
    }
    QCOMPARE(cls.mid(0, 4), (QStringList{"class", "java.io.PrintStream", "java.base",
                                         "println(java.lang.String)"}));
    const QString javaHome =
        QFileInfo(QFileInfo(CAnalysisService::DefaultSetup().java).canonicalFilePath())
            .absolutePath() +
        "/..";
    if (QFileInfo(javaHome + "/lib/src.zip").isFile()) {
        QCOMPARE(jdkSource.value(1), QStringLiteral("java.base/java/io/PrintStream.java"));
        const QStringList lines = jdkSource.value(4).split(u'\n');
        const int nLine = jdkSource.value(2).toInt();
        QVERIFY(nLine > 1 && nLine <= lines.size());
        QVERIFY2(lines[nLine - 1].contains(QLatin1String("void println(String")),
                 qPrintable(lines[nLine - 1]));
    }
}

void TestAnalysis::usagesAcrossPackages()
{
    QTemporaryDir dir;
    const QString aText =
        "package p;\npublic class A {\n    public static int twice(int x) { return 2 * x; }\n"
        "    int four() { return twice(2); }\n    int twice() { return 0; }\n}\n";
    const QString a = WriteFile(dir.path() + "/p/A.java", aText.toUtf8());
    const QString b = WriteFile(dir.path() + "/q/B.java",
                                "package q;\nimport p.A;\nclass B {\n    int f() {\n"
                                "        return A.twice(3) + A.twice(A.twice(1));\n    }\n}\n");
    const QString c =
        WriteFile(dir.path() + "/q/C.java", "package q;\nclass C { int twice = 2; }\n");
    CAnalysisService service;
    const AnalysisReply reply = Ask(service, "usages",
                                    Fields(a) << QString::number(aText.indexOf("twice(2)") + 1)
                                              << (QStringList{a, b, c}.join(u'\n')));
    QStringList places;
    for (const QStringList& record : reply.records)
        places << QFileInfo(record.value(0)).fileName() + u':' + record.value(1) + u':' +
                      record.value(2);
    // The declaration and the calls, not the other method or the field of that name.
    QCOMPARE(places, (QStringList{"A.java:3:23", "A.java:4:25", "B.java:5:18", "B.java:5:31",
                                  "B.java:5:39"}));
    QCOMPARE(reply.records.value(2).value(5),
             QStringLiteral("        return A.twice(3) + A.twice(A.twice(1));"));
}

void TestAnalysis::outline()
{
    QTemporaryDir dir;
    const QString path = WriteFile(
        dir.path() + "/Shapes.java",
        "import java.util.List;\npublic class Shapes {\n"
        "    private List<String> names;\n    Shapes(int n) { }\n"
        "    static <T> T first(List<T> list, int... rest) { return null; }\n"
        "    enum Kind { ROUND }\n    Runnable r = new Runnable() { public void run() { } };\n"
        "}\ninterface Drawable { void draw(); }\n");
    CAnalysisService service;
    QStringList entries;
    for (const QStringList& record : Ask(service, "outline", {path}).records)
        entries << record.value(0) + u' ' + record.value(1) + u' ' + record.value(2) +
                       record.value(3) + u'@' + record.value(4);
    QCOMPARE(entries,
             (QStringList{"class 0 Shapes@2", "field 1 names : List<String>@3",
                          "constructor 1 Shapes(int)@4", "method 1 first(List<T>, int...) : T@5",
                          "enum 1 Kind@6", "field 2 ROUND : Kind@6", "field 1 r : Runnable@7",
                          "interface 0 Drawable@9", "method 1 draw() : void@9"}));
}

void TestAnalysis::restartedAfterDeath()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path() + "/K.java", "class K { int f() { return x; } }\n");
    CAnalysisService service;
    QSignalSpy started(&service, &CAnalysisService::Started);
    QCOMPARE(ParseDiagnostics(Ask(service, "diagnose", Fields(path)).records).size(), 1);
    const pid_t first = service.ProcessId();
    QVERIFY(first > 0);
    // Killed with a request in flight: the request gets Gone, the next one a new service.
    std::optional<AnalysisReply> pending;
    service.Request("diagnose", Fields(path), [&pending](const AnalysisReply& r) { pending = r; });
    ::kill(first, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(pending.has_value(), kReplyMs);
    QVERIFY(pending->status == AnalysisReply::Status::Gone ||
            pending->status == AnalysisReply::Status::Ok);
    QTRY_VERIFY_WITH_TIMEOUT(!service.IsRunning() || service.ProcessId() != first, kReplyMs);
    QCOMPARE(ParseDiagnostics(Ask(service, "diagnose", Fields(path)).records).size(), 1);
    QVERIFY(service.ProcessId() != first);
    QCOMPARE(started.count(), 2);
}

void TestAnalysis::editorShowsDiagnostics()
{
    QTemporaryDir dir;
    const QString path =
        WriteFile(dir.path() + "/Live.java",
                  "public class Live {\n    int f() {\n        return 1;\n    }\n}\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    CLiveAnalysis& analysis = app.Frame()->Analysis();
    // A mistake typed: "1" becomes "\"one\"" on line 3.
    const long nOne = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2) + 15;
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, nOne, nOne + 1);
    pView->replaceSelectedText(QStringLiteral("\"one\""));
    QTRY_VERIFY_WITH_TIMEOUT(!analysis.Diagnostics(pView).isEmpty(), kReplyMs);
    const LiveDiagnostic d = analysis.Diagnostics(pView).first();
    QCOMPARE(d.kind, LiveDiagnostic::Kind::Error);
    QCOMPARE(d.message, QStringLiteral("incompatible types: String cannot be converted to int"));
    QCOMPARE(d.nByteStart, nOne);
    QCOMPARE(d.nByteEnd, nOne + 5);
    // The squiggle under the span, the mark on the line.
    QCOMPARE(pView->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                  CLiveAnalysis::kErrorIndicator, nOne + 2),
             1L);
    QCOMPARE(pView->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                  CLiveAnalysis::kErrorIndicator, nOne + 5),
             0L);
    QVERIFY(pView->markersAtLine(2) & (1 << CLiveAnalysis::kErrorMarker));
    // The caret on it: the message in the status bar.
    pView->setFocus();
    QTRY_VERIFY(pView->hasFocus());
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, nOne + 1);
    QTRY_COMPARE(app.Frame()->GetMessageText(), d.message);
    // Off it: the status bar's idle text again.
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0);
    QTRY_COMPARE(app.Frame()->GetMessageText(), QStringLiteral("For Help, press F1"));
    // Put right: the marks go.
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, nOne, nOne + 5);
    pView->replaceSelectedText(QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(analysis.Diagnostics(pView).isEmpty(), kReplyMs);
    QCOMPARE(pView->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                  CLiveAnalysis::kErrorIndicator, nOne),
             0L);
    QVERIFY(!(pView->markersAtLine(2) & (1 << CLiveAnalysis::kErrorMarker)));
}

void TestAnalysis::switchedOff()
{
    QTemporaryDir dir;
    const QString path =
        WriteFile(dir.path() + "/Off.java", "class Off { int f() { return x; } }\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    CLiveAnalysis& analysis = app.Frame()->Analysis();
    QTRY_COMPARE_WITH_TIMEOUT(analysis.Diagnostics(pView).size(), 1, kReplyMs);
    QVERIFY(app.IsChecked(ID_OPTIONS_LIVE_ANALYSIS));
    app.Command(ID_OPTIONS_LIVE_ANALYSIS);
    QVERIFY(!app.IsChecked(ID_OPTIONS_LIVE_ANALYSIS));
    QVERIFY(analysis.Diagnostics(pView).isEmpty());
    QVERIFY(!analysis.Service().IsRunning());
    QVERIFY(!(pView->markersAtLine(0) & (1 << CLiveAnalysis::kErrorMarker)));
    // Typing with it off starts nothing.
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0);
    pView->insert(QStringLiteral(" "));
    QTest::qWait(0);
    QVERIFY(!analysis.Service().IsRunning());
    QVERIFY(app.Config().ReadProfile().contains("Live=0"));
}

QTEST_MAIN(TestAnalysis)
#include "tst_analysis.moc"
