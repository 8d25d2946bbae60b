// The compiler message form that error navigation reads.

#include "build/ErrorLine.h"

#include <QTest>

class TestErrorLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestErrorLine::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("bMatch");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("nLine");

    QTest::newRow("javac error") << "Hello.java:3: error: ';' expected" << true << "Hello.java"
                                 << 3;
    QTest::newRow("javac warning")
        << "Util.java:120: warning: [deprecation] foo() has been deprecated" << true << "Util.java"
        << 120;
    QTest::newRow("directory dropped")
        << "/work/hello/Hello.java:12: x" << true << "Hello.java" << 12;
    QTest::newRow("relative directory dropped") << "src/a/B.java:7: x" << true << "B.java" << 7;
    QTest::newRow("nothing after the second colon") << "Hello.java:5:" << true << "Hello.java" << 5;
    QTest::newRow("leading blanks and sign") << "Hello.java: +42: x" << true << "Hello.java" << 42;
    QTest::newRow("negative") << "Hello.java:-3: x" << true << "Hello.java" << -3;
    QTest::newRow("digits stop at other characters")
        << "Hello.java:12abc: x" << true << "Hello.java" << 12;
    // A line part with no digits still matches and yields 0, so a match alone does not promise a
    // usable line number.
    QTest::newRow("line part no number") << "Hello.java:abc: x" << true << "Hello.java" << 0;
    QTest::newRow("line part empty") << "Hello.java:: x" << true << "Hello.java" << 0;
    // 99999999999 does not fit an int; the result stops at 2147483647 instead of wrapping round.
    QTest::newRow("too large saturates")
        << "Hello.java:99999999999: x" << true << "Hello.java" << 2147483647;
    QTest::newRow("file without extension") << "Makefile:3: x" << true << "Makefile" << 3;
    // A drive letter puts the first colon after it: the file part is "C".
    QTest::newRow("drive letter") << "C:\\work\\Hello.java:12: x" << true << "C" << 0;
    // From this row on nothing matches. The empty name and the 0 are fillers, since parse()
    // compares them for matches alone.
    QTest::newRow("empty line") << "" << false << "" << 0;
    QTest::newRow("no colon") << "-------------------------------------" << false << "" << 0;
    QTest::newRow("one colon only")
        << "Wait, Compiling file /work/hello/Hello.java..." << false << "" << 0;
    QTest::newRow("one colon, progress")
        << "note: Some input files use unchecked operations." << false << "" << 0;
    QTest::newRow("no file name") << ":12: x" << false << "" << 0;
    QTest::newRow("directory only") << "/work/:12: x" << false << "" << 0;
}

void TestErrorLine::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, bMatch);
    QFETCH(QString, fileName);
    QFETCH(int, nLine);

    const std::optional<ErrorLine> result = ParseErrorLine(line);
    QCOMPARE(result.has_value(), bMatch);
    if (bMatch) {
        QCOMPARE(result->fileName, fileName);
        QCOMPARE(result->nLine, nLine);
    }
}

// Parsing a string needs no application object. The moc include has to follow because the Q_OBJECT
// class is defined in this source file.
QTEST_APPLESS_MAIN(TestErrorLine)
#include "tst_errorline.moc"
