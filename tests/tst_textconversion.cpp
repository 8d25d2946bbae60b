// The editor's text rules as pure functions: the word at the caret, copying without
// CRs, the CR LF expansion, and what the scanner makes of a file's bytes.

#include "editor/CTextScanner.h"
#include "editor/EditorText.h"

#include <QTest>

// Runs tables of small byte strings through the editor's text functions and compares the results
// with hand-worked answers. Qt Test calls the slot ending in _data first, then runs the slot of
// the same name once for each row it added; delimiters and scannerPieces have no table and loop
// over their inputs instead. The class has no fields, so the slots depend on one another in no way
// and can run in any order. Sizes are passed along with the pointers throughout, because several
// texts hold NUL bytes that belong to the data.
class TestTextConversion : public QObject
{
    Q_OBJECT
private slots:
    void findWordAtCaret_data();
    void findWordAtCaret();
    void delimiters();
    void copyWithoutCR_data();
    void copyWithoutCR();
    void copyWithCRLF_data();
    void copyWithCRLF();
    void scanner_data();
    void scanner();
    void scannerPieces();
    void lineEnds_data();
    void lineEnds();
    void matchBrace_data();
    void matchBrace();
};

// The expected range is half-open: in the first row caret 8 is on the u of "out", and the answer 7
// to 10 stops before the dot at 10. Values are streamed in the order of the columns, and their
// types must agree with what the test fetches.
void TestTextConversion::findWordAtCaret_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("inside out") << QByteArray("System.out.println(x);") << 8 << 7 << 10;
    QTest::newRow("start of out") << QByteArray("System.out.println(x);") << 7 << 7 << 10;
    QTest::newRow("plus is a word character") << QByteArray("a+b") << 1 << 0 << 3;
    // None of these operators delimits, so the scan from 4 reaches 0 on the left and stops on the
    // right only at the semicolon at 13.
    QTest::newRow("braces and operators") << QByteArray("x={a<b&&!c|d};") << 4 << 0 << 13;
    // The character at the caret is always taken; the scan goes on past it.
    QTest::newRow("caret before parenthesis") << QByteArray("foo(bar)") << 3 << 0 << 7;
    // The space at 2 is taken without a check. The scan then runs right to the end at 5 and left
    // from 1 to 0, which makes one range of both words.
    QTest::newRow("caret on a space joins words") << QByteArray("ab cd") << 2 << 0 << 5;
    QTest::newRow("caret at start") << QByteArray("String s;") << 0 << 0 << 6;
    QTest::newRow("caret inside String") << QByteArray("String s;") << 3 << 0 << 6;
    // At the end of the text the end is one past its length.
    QTest::newRow("caret at end") << QByteArray("int count") << 9 << 4 << 10;
    // The byte before the caret is a delimiter, so the start stays at 5 and the range 5 to 6
    // covers no byte of the text.
    QTest::newRow("caret at end after delimiter") << QByteArray("f(x);") << 5 << 5 << 6;
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << 1;
    QTest::newRow("line ends delimit") << QByteArray("one\r\ntwo") << 6 << 5 << 8;
    QTest::newRow("tab delimits") << QByteArray("a\tbc") << 3 << 2 << 4;
    // The literal is split because a hex escape takes every hex digit after it: unsplit, c and d
    // would be read as part of the escape for A9.
    QTest::newRow("bytes above 0x7E delimit") << QByteArray("ab\xC3\xA9"
                                                            "cd")
                                              << 5 << 4 << 6;
    QTest::newRow("quotes delimit") << QByteArray("\"abc\"'d'") << 2 << 1 << 4;
    QTest::newRow("brackets delimit") << QByteArray("a[i]") << 2 << 2 << 3;
    QTest::newRow("underscore and digits") << QByteArray("m_n2 = 1") << 1 << 0 << 4;
}

void TestTextConversion::findWordAtCaret()
{
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(int, start);
    QFETCH(int, end);
    // No row expects -2, so an output that the function leaves unset fails the comparison.
    qsizetype nStart = -2;
    qsizetype nEnd = -2;
    FindWordAtCaret(text.constData(), text.size(), caret, nStart, nEnd);
    QCOMPARE(nStart, qsizetype(start));
    QCOMPARE(nEnd, qsizetype(end));
}

void TestTextConversion::delimiters()
{
    const QByteArray delimiters(". ;,()[]'\"");
    // All 256 byte values are tried, passed as unsigned char so that values from 0x80 up do not
    // turn negative. The plus sign, 0x2B, is printable and not in the list, which agrees with the
    // "a+b" row above.
    for (int ch = 0; ch < 256; ++ch) {
        const bool bExpected = ch < 0x20 || ch > 0x7E || delimiters.contains(char(ch));
        QVERIFY2(IsWordDelimiter(static_cast<unsigned char>(ch)) == bExpected,
                 qPrintable(QString::number(ch, 16)));
    }
}

void TestTextConversion::copyWithoutCR_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no CR") << QByteArray("abc\n") << QByteArray("abc\n");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    // A CR goes whether or not an LF follows it, so text whose lines end in lone CRs is joined:
    // four CRs vanish here and "ab" is left.
    QTest::newRow("lone and doubled CRs") << QByteArray("\ra\r\rb\r") << QByteArray("ab");
    // The lengths are given because a QByteArray made from a bare literal would end at the NUL.
    QTest::newRow("NUL kept") << QByteArray("a\0\r\nb", 5) << QByteArray("a\0\nb", 4);
}

void TestTextConversion::copyWithoutCR()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, expected);
    // The filler shows any write past the result. For "a\r\nb\r\n" the buffer has 10 bytes, 4 are
    // written and the 6 after them must still be X.
    QByteArray out(source.size() + 4, 'X');
    const qsizetype n = CopyWithoutCR(out.data(), source.constData(), source.size());
    QCOMPARE(out.left(n), expected);
    // No terminator or anything else is written after the copy.
    QCOMPARE(out.mid(n, source.size() + 4 - n), QByteArray(source.size() + 4 - n, 'X'));
    // In place, as the Unix save would use it.
    QByteArray inPlace = source;
    // The result is never longer than its source, so one buffer can serve for both.
    inPlace.truncate(CopyWithoutCR(inPlace.data(), inPlace.constData(), inPlace.size()));
    QCOMPARE(inPlace, expected);
}

void TestTextConversion::copyWithCRLF_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no line end") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("LF lines") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("only LFs") << QByteArray("\n\n\n") << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("NUL and high bytes") << QByteArray("\0\n\xFF", 3) << QByteArray("\0\r\n\xFF", 4);
    // Long enough to be copied a block at a time: LFs at every place in a block, runs of
    // them, and none for long stretches.
    QByteArray lines;
    // Line n has n letters before its LF, which puts the LFs at offsets 0, 2, 5, 9 and so on, at
    // shifting places within any block size.
    for (int n = 0; n < 40; ++n)
        lines += QByteArray(n, 'x') + '\n';
    lines += QByteArray(100, 'y');
    // The expected value is built from a copy, since replace changes the array it is called on and
    // the source row must stay as it is.
    QTest::newRow("lines of every length") << lines << QByteArray(lines).replace("\n", "\r\n");
    const QByteArray allLF(100, '\n');
    QTest::newRow("only LFs, long") << allLF << QByteArray(allLF).replace("\n", "\r\n");
    // The LFs are at offsets 31, 63 and 64: two are the last byte of a 32-byte stretch, and the
    // third is alone after the second stretch.
    const QByteArray ends = QByteArray(31, 'z') + '\n' + QByteArray(31, 'z') + "\n\n";
    QTest::newRow("LFs at the last bytes") << ends << QByteArray(ends).replace("\n", "\r\n");
}

void TestTextConversion::copyWithCRLF()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, expected);
    // Twice the source is the worst case, reached when every byte is an LF: three LFs become six
    // bytes.
    QByteArray out(2 * source.size(), '\0');
    out.truncate(CopyWithCRLF(out.data(), source.constData(), source.size()));
    QCOMPARE(out, expected);
    // Removing the CRs again gives back the source: a Unix file survives its round trip.
    out.truncate(CopyWithoutCR(out.data(), out.constData(), out.size()));
    // This holds because no source row contains a CR; one that did would lose it on the way back.
    QCOMPARE(out, source);
}

// The crlf column is true when an LF comes before the first NUL and there is no CR anywhere. The
// lfs column counts every LF, including those after a NUL.
void TestTextConversion::scanner_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("lfs");

    QTest::newRow("empty") << QByteArray() << false << true << 0;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << true << true << 2;
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << false << true << 2;
    QTest::newRow("mixed") << QByteArray("a\r\nb\n") << false << true << 2;
    QTest::newRow("lone CR") << QByteArray("a\rb") << false << true << 0;
    QTest::newRow("LF, no final line end") << QByteArray("a\nb") << true << true << 1;
    QTest::newRow("no line end") << QByteArray("abc") << false << true << 0;
    // The LF at 1 settles the first answer, and the one at 5, beyond the NUL, still brings the
    // count to 2.
    QTest::newRow("LF before NUL") << QByteArray("a\nb\0c\nd", 7) << true << true << 2;
    QTest::newRow("LF only after NUL") << QByteArray("ab\0c\nd", 6) << false << true << 1;
    // The NUL does not hide the CR at 5: it turns the answer to false although an LF stands at 1.
    QTest::newRow("CR after NUL") << QByteArray("a\nb\0c\rd", 7) << false << true << 1;
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n") << true
                           << true << 1;
    QTest::newRow("Latin-1") << QByteArray("caf\xE9\r\n") << false << false << 1;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << false << false << 0;
    // C0 AF spells the slash, 2F, in two bytes where one is enough. UTF-8 allows only the shortest
    // form, so this row and the next are invalid.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false << false << 0;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false << false << 0;
    // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not encode.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false << false << 0;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << false << 0;
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << false << true << 0;
    QTest::newRow("cut at the end") << QByteArray("ab\xE2\x82") << false << false << 0;
    QTest::newRow("F5 never") << QByteArray("\xF5\x80\x80\x80") << false << false << 0;
    // Long enough for the counts and the ASCII runs that go 16 bytes at a time.
    QTest::newRow("many LF lines") << QByteArray("ab\n").repeated(5000) << true << true << 5000;
    QTest::newRow("LFs with UTF-8 between")
        << (QByteArray(70000, 'x') + "\n\xC3\xA9\n").repeated(3) << true << true << 6;
    // C3 needs a continuation byte and gets z. The crlf answer stays true, as the two answers do
    // not depend on each other.
    QTest::newRow("invalid byte after a long run")
        << QByteArray(4099, 'y') + "\n\xC3" + QByteArray(20, 'z') << true << false << 1;
    QTest::newRow("long ASCII run then Latin-1")
        << QByteArray(40, 'x') + QByteArray("\xE9") << false << false << 0;
}

void TestTextConversion::scanner()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, crlf);
    QFETCH(bool, utf8);
    QFETCH(int, lfs);
    CTextScanner scanner;
    scanner.Feed(bytes.constData(), bytes.size());
    // Finish comes after the last Feed and before the answers are read: that the row "cut at the
    // end" stops inside a sequence is known only once no more bytes can come.
    scanner.Finish();
    QCOMPARE(scanner.NeedsCRLF(), crlf);
    QCOMPARE(scanner.IsUtf8(), utf8);
    QCOMPARE(scanner.LFCount(), qsizetype(lfs));
    QCOMPARE(scanner.Length(), bytes.size());
}

void TestTextConversion::scannerPieces()
{
    // Fed in pieces at every split point, the answers stay those of the whole text:
    // sequences and the NUL may fall on a boundary.
    const QByteArray texts[] = {
        QByteArray("ab\xE2\x82\xAC\n\xF0\x9F\x98\x80z"),
        QByteArray("a\nb\0c\rd", 7),
        QByteArray("x\xE2\x82\n"),
        QByteArray("ab\0\ncd", 6),
    };
    for (const QByteArray& text : texts) {
        CTextScanner whole;
        whole.Feed(text.constData(), text.size());
        whole.Finish();
        // Splits 0 and size give one empty piece. In the last text, split 3 puts the NUL in the
        // first piece and the LF in the second, so the scanner must remember the NUL or NeedsCRLF
        // would turn true.
        for (qsizetype split = 0; split <= text.size(); ++split) {
            CTextScanner pieces;
            pieces.Feed(text.constData(), split);
            pieces.Feed(text.constData() + split, text.size() - split);
            pieces.Finish();
            QCOMPARE(pieces.IsUtf8(), whole.IsUtf8());
            QCOMPARE(pieces.NeedsCRLF(), whole.NeedsCRLF());
            QCOMPARE(pieces.LFCount(), whole.LFCount());
        }
    }
}

void TestTextConversion::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");

    const auto kind = [](LineEnds ends) { return static_cast<int>(ends); };
    // Text without a line end has its own kind, None, but is shown under the name CR LF.
    QTest::newRow("empty") << QByteArray() << kind(LineEnds::None) << "CR LF";
    QTest::newRow("one line") << QByteArray("int a;") << kind(LineEnds::None) << "CR LF";
    QTest::newRow("LF") << QByteArray("a\nb\n") << kind(LineEnds::LF) << "LF";
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << kind(LineEnds::CRLF) << "CR LF";
    QTest::newRow("CR") << QByteArray("a\rb\r") << kind(LineEnds::CR) << "CR";
    // No byte follows to show whether this CR begins a CR LF, so it has to count as a lone CR.
    QTest::newRow("CR at the very end") << QByteArray("a\r") << kind(LineEnds::CR) << "CR";
    QTest::newRow("CR LF then LF") << QByteArray("a\r\nb\n") << kind(LineEnds::Mixed) << "mixed";
    QTest::newRow("LF then CR LF") << QByteArray("a\nb\r\n") << kind(LineEnds::Mixed) << "mixed";
    QTest::newRow("CR LF and a stray CR")
        << QByteArray("a\r\nb\rc\r\n") << kind(LineEnds::Mixed) << "mixed";
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << kind(LineEnds::Mixed) << "mixed";
    // The first CR stands alone and the second pairs with the LF, which makes two different ends.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << kind(LineEnds::Mixed) << "mixed";
    // Detection reads on past the NUL, where both line ends of this text are.
    QTest::newRow("after a NUL") << QByteArray("a\0b\r\nc\r\n", 8) << kind(LineEnds::CRLF)
                                 << "CR LF";
}

void TestTextConversion::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, name);
    const LineEnds found = DetectLineEnds(bytes.constData(), bytes.size());
    QCOMPARE(static_cast<int>(found), kind);
    QCOMPARE(LineEndsName(found, false), name);
    // A file saved in Unix format gets LF ends, whatever the editor holds.
    QCOMPARE(LineEndsName(found, true), QStringLiteral("LF"));
}

// A positive answer is the index of the partner brace; kNoMatch and kTooFar tell apart a search
// that ran out of text and one that ran out of reach.
void TestTextConversion::matchBrace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("kinds"); // c: code, s: a string or a comment
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("match");

    QTest::newRow("parentheses") << QByteArray("f(a)") << QByteArray("cccc") << 1 << 100 << 3;
    QTest::newRow("backwards") << QByteArray("f(a)") << QByteArray("cccc") << 3 << 100 << 1;
    QTest::newRow("nested") << QByteArray("{a{b}c}") << QByteArray("ccccccc") << 0 << 100 << 6;
    QTest::newRow("nested, inner")
        << QByteArray("{a{b}c}") << QByteArray("ccccccc") << 4 << 100 << 2;
    QTest::newRow("other kinds of brace are passed over")
        << QByteArray("([)]") << QByteArray("cccc") << 0 << 100 << 2;
    // The brace at 2 is marked s while the one at 0 is marked c, so it is passed over and the
    // match is at 4.
    QTest::newRow("a brace in a string does not count")
        << QByteArray("{\"}\"}") << QByteArray("cssscc") << 0 << 100 << 4;
    QTest::newRow("a brace in a string matches its own kind")
        << QByteArray("s(\"(a)\")") << QByteArray("ccsssscc") << 3 << 100 << 5;
    QTest::newRow("unmatched to the end")
        << QByteArray("{ a") << QByteArray("ccc") << 0 << 100 << int(kNoMatch);
    QTest::newRow("unmatched to the start")
        << QByteArray("a }") << QByteArray("ccc") << 2 << 100 << int(kNoMatch);
    QTest::newRow("not a brace") << QByteArray("a") << QByteArray("c") << 0 << 100 << int(kNoMatch);
    // Reach is a distance from pos and includes its limit: the partner here is 4 away and is
    // found, while in the next row it is 5 away and is not.
    QTest::newRow("just within reach") << QByteArray("{abc}") << QByteArray("ccccc") << 0 << 4 << 4;
    QTest::newRow("beyond reach") << QByteArray("{abcd}") << QByteArray("cccccc") << 0 << 4
                                  << int(kTooFar);
    QTest::newRow("beyond reach backwards")
        << QByteArray("{abcd}") << QByteArray("cccccc") << 5 << 4 << int(kTooFar);
}

void TestTextConversion::matchBrace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, kinds);
    QFETCH(int, pos);
    QFETCH(int, reach);
    QFETCH(int, match);
    // The predicate compares the mark at an index with the mark at pos, so kinds needs a letter
    // for each byte of the text that may be asked about.
    const auto sameKind = [&](qsizetype i) { return kinds.at(i) == kinds.at(pos); };
    QCOMPARE(MatchBrace(text.constData(), text.size(), pos, reach, sameKind), qsizetype(match));
}

// No application object is created, so a test added here cannot rely on widgets or an event loop.
QTEST_APPLESS_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
