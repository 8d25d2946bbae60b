// Finding text in the editor's bytes: the searches over bytes give what the editor
// control's own search gives, from every position and in both directions, with case
// and whole words as the control has them; regular expressions with their groups, line
// starts and ends, empty matches and errors.

#include "editor/CTextFinder.h"

#include <QTest>

#include <Qsci/qscilexerjava.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace
{
using Sci = QsciScintillaBase;

// An editor control as the editor has it: Java colouring and its word characters.
class Control
{
public:
    // The encoding and the lexer are in place before any search, because both decide how the
    // control reads bytes and where its words begin and end.
    explicit Control(const QByteArray& text, bool bUtf8)
    {
        m_editor.setUtf8(bUtf8);
        // The editor is the lexer's parent and deletes it. Setting the lexer also hands its word
        // characters to the control, so # counts as a letter of a word here.
        m_editor.setLexer(new QsciLexerJava(&m_editor));
        // SCI_SETTEXT reads up to the terminating NUL, so a test text with a NUL inside would be
        // cut short in the control but not in the finder.
        m_editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    }

    // The control's search in [nFrom, nTo), or backwards with nFrom > nTo: start and end.
    std::pair<long, long> Search(const QByteArray& what, bool bCase, bool bWord, long nFrom,
                                 long nTo)
    {
        // The flags stay set in the control between searches, so they are written anew for each
        // one, zero included.
        m_editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS,
                               static_cast<unsigned long>((bCase ? Sci::SCFIND_MATCHCASE : 0) |
                                                          (bWord ? Sci::SCFIND_WHOLEWORD : 0)));
        // Scintilla takes the direction from the order of the two ends: a target start beyond the
        // target end searches backwards.
        m_editor.SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<uintptr_t>(nFrom));
        m_editor.SendScintilla(Sci::SCI_SETTARGETEND, static_cast<uintptr_t>(nTo));
        const long nFound = m_editor.SendScintilla(
            Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()), what.constData());
        // A hit moves the target onto the match, so its end can be read from there. After a miss
        // the target is not a match, hence -1 for both values.
        return {nFound, nFound < 0 ? -1 : m_editor.SendScintilla(Sci::SCI_GETTARGETEND)};
    }

    // Taken from this very control, so that the finder judges whole words by the same character
    // classes as the search it is compared with.
    CTextFinder::ByteClasses Classes() const { return CTextFinder::ByteClassesOf(m_editor); }

private:
    QsciScintilla m_editor;
};

// Brings a finder's answer into the form that Control::Search returns. The match is ignored when
// nothing was found, so what an earlier search left in it does no harm.
std::pair<long, long> Found(bool bFound, const CTextFinder::Match& match)
{
    return bFound ? std::pair<long, long>(long(match.nStart), long(match.nEnd))
                  : std::pair<long, long>(-1, -1);
}

struct RegexResult {
    QByteArray text;
    int nCount = 0;
};

// Replace All as the editor does it: matches of the text as it is, each replaced once.
RegexResult ReplaceAll(const QByteArray& text, const QString& strFind, const QByteArray& replace,
                       CTextFinder::Options options = {false, false, true})
{
    // The second argument says that the text is UTF-8; the options are, in order, match case,
    // whole word and regular expression.
    const CTextFinder finder(strFind, true, options);
    RegexResult result;
    CTextFinder::Match match;
    qsizetype nPos = 0;
    qsizetype nCopied = 0;
    bool bNotEmpty = false;
    // The whole text is passed each time with nPos as the start, not the remaining part alone: in
    // a cut-off part "^" would match at the cut as if a line began there.
    while (finder.FindForward(text.constData(), text.size(), nPos, text.size(), match, bNotEmpty)) {
        // Gaps are copied from the source text and the search goes on in the source too, so a
        // replacement that contains the pattern is not replaced again.
        result.text += text.mid(nCopied, match.nStart - nCopied);
        // The last argument is the line end that \n in the replacement stands for.
        result.text += finder.Replacement(text.constData(), match, replace, "\r\n");
        nCopied = match.nEnd;
        // After an empty match the next search starts at the same place and must refuse another
        // empty one there, or the loop would not end. "axxb" with x* matches at 0, then 1 to 3,
        // then empty at 3 and at 4: four matches.
        bNotEmpty = match.nEnd == match.nStart;
        nPos = match.nEnd;
        ++result.nCount;
    }
    // The rest after the last match; with no match at all nCopied is still 0 and the text comes
    // back unchanged.
    result.text += text.mid(nCopied);
    return result;
}
} // namespace

// Qt Test runs each private slot as a test, once for every row that the function of the same name
// with _data supplies.
class TestTextFinder : public QObject
{
    Q_OBJECT
private slots:
    void sameAsTheControl_data();
    void sameAsTheControl();
    void caseBeyondAscii_data();
    void caseBeyondAscii();
    void asciiPatternInUtf8Text();
    void textTheEncodingCannotHold();
    void regexMatches_data();
    void regexMatches();
    void regexBackwards();
    void regexErrors();
};

void TestTextFinder::sameAsTheControl_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("find");

    // "count" occurs at 4 and, in other case, at 11 as words of their own; at 20 it only begins
    // "counter", which a whole word search must pass over.
    const QByteArray code("int count; Count++; counter = count;\r\nCOUNT_2 = count2 + count");
    QTest::newRow("word") << code << true << "count";
    QTest::newRow("capitals") << code << true << "COUNT";
    QTest::newRow("over punctuation") << code << true << "t; C";
    QTest::newRow("ends in punctuation") << code << true << "count;";
    QTest::newRow("across the line end") << code << true << ";\r\nC";
    // Whole words apply to operators as well: Scintilla sees an edge where the kind of character
    // changes, so the + in "a+b" stands alone, while neither + in "a++" does.
    const QByteArray ops("a+b a + b a++ +a (a) a.b #a a#");
    QTest::newRow("operator") << ops << true << "+";
    QTest::newRow("operators") << ops << true << "++";
    QTest::newRow("letter") << ops << true << "a";
    QTest::newRow("letter and operator") << ops << true << "a+";
    QTest::newRow("hash of the Java words") << ops << true << "#a";
    // Matches may overlap when the start moves by one byte: from 0 the match is 0 to 2, from 1 it
    // is 1 to 3.
    QTest::newRow("overlapping") << QByteArray("aaaa aa a") << true << "aa";
    const QByteArray accents(
        "\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9x x\xC3\xA9t\xC3\xA9 "
        "\xC3\xA9\xE2\x82\xAC \xE2\x82\xAC\xC3\xA9");
    QTest::newRow("accented word") << accents << true << QStringLiteral("été");
    QTest::newRow("accented capitals") << accents << true << QStringLiteral("ÉTÉ");
    QTest::newRow("accent at the end") << accents << true << QStringLiteral("té");
    QTest::newRow("ASCII among accents") << accents << true << "t";
    QTest::newRow("euro sign") << accents << true << QStringLiteral("€");
    const QByteArray latin1("\xE9t\xE9 \xC9T\xC9 \xE9t\xE9x caf\xE9 CAF\xC9");
    QTest::newRow("Latin-1 accented word") << latin1 << false << QStringLiteral("été");
    QTest::newRow("Latin-1 capitals") << latin1 << false << QStringLiteral("CAFÉ");
    QTest::newRow("Latin-1 ASCII") << latin1 << false << "t";
}

void TestTextFinder::sameAsTheControl()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    QFETCH(QString, find);
    Control control(text, utf8);
    // The control compares bytes, so the pattern must be in the encoding of its text.
    const QByteArray what = utf8 ? find.toUtf8() : find.toLatin1();
    const long nLen = long(text.size());
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // for ASCII.
    const bool bAscii = std::all_of(what.cbegin(), what.cend(),
                                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    for (const bool bCase : {false, true}) {
        // Without case the two differ on purpose for letters beyond ASCII; caseBeyondAscii covers
        // those.
        if (!bCase && !bAscii)
            continue;
        for (const bool bWord : {false, true}) {
            const CTextFinder finder(find, utf8, {bCase, bWord, false}, control.Classes());
            QVERIFY(finder.IsValid());
            // Steps by bytes, not characters, so positions inside a character are tried too, such
            // as 1 within the two bytes of the first é. nLen itself is included, where the range
            // forwards is empty.
            for (long nPos = 0; nPos <= nLen; ++nPos) {
                // From every position to the end, and from every position back to the start.
                CTextFinder::Match match;
                const bool bForward = finder.FindForward(text.constData(), nLen, nPos, nLen, match);
                QCOMPARE(Found(bForward, match), control.Search(what, bCase, bWord, nPos, nLen));
                // The finder takes the range in ascending order, 0 to nPos, with the direction in
                // the method's name; the control takes the same range with its ends swapped.
                const bool bBackward = finder.FindBackward(text.constData(), nLen, 0, nPos, match);
                QCOMPARE(Found(bBackward, match), control.Search(what, bCase, bWord, nPos, 0));
            }
        }
    }
}

void TestTextFinder::caseBeyondAscii_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QList<int>>("starts"); // of every match, forwards

    const QByteArray accents("\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9x "
                             "x\xC3\x89t\xC3\xA9");
    QTest::newRow("accented word")
        << accents << true << QStringLiteral("été") << false << QList<int>{0, 6, 12, 20};
    // Of the four places in the row above, 12 is followed by an x and 20 is preceded by one, so
    // only 0 and 6 are whole words.
    QTest::newRow("accented word, whole")
        << accents << true << QStringLiteral("ÉTÉ") << true << QList<int>{0, 6};
    // The pattern ends in σ, the first word in ς and the second in Σ; all three must count as one
    // letter. Each word is seven letters of two bytes, so the second starts at 15, after the
    // space.
    QTest::newRow("final sigma") << QByteArray(
                                        "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 "
                                        "\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3")
                                 << true << QStringLiteral("σίσυφοσ") << true << QList<int>{0, 15};
    const QByteArray latin1("\xE9t\xE9 \xC9T\xC9 caf\xE9 CAF\xC9");
    QTest::newRow("Latin-1") << latin1 << false << QStringLiteral("été") << false
                             << QList<int>{0, 4};
    QTest::newRow("Latin-1, whole")
        << latin1 << false << QStringLiteral("Café") << true << QList<int>{8, 13};
}

void TestTextFinder::caseBeyondAscii()
{
    // Letters beyond ASCII match their other case as well (the control would not).
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    QFETCH(QString, find);
    QFETCH(bool, wholeWord);
    QFETCH(QList<int>, starts);
    Control control(text, utf8);
    const CTextFinder finder(find, utf8, {false, wholeWord, false}, control.Classes());
    QList<int> found;
    CTextFinder::Match match;
    // Going on from the end of each match gives matches that do not overlap. None of the patterns
    // is empty, so the position moves on each time.
    for (qsizetype nPos = 0;
         finder.FindForward(text.constData(), text.size(), nPos, text.size(), match);
         nPos = match.nEnd)
        found.append(int(match.nStart));
    QCOMPARE(found, starts);
    // Backwards, the same matches from the last.
    QList<int> back;
    // The start of a match becomes the limit that the next one must end by. Prepending puts the
    // starts in ascending order, ready to compare with the forward list.
    for (qsizetype nPos = text.size();
         finder.FindBackward(text.constData(), text.size(), 0, nPos, match); nPos = match.nStart)
        back.prepend(int(match.nStart));
    QCOMPARE(back, starts);
}

void TestTextFinder::asciiPatternInUtf8Text()
{
    // An ASCII pattern is searched for as bytes: a letter matches its other case only,
    // not the signs that fold to it (the Kelvin sign, the long s).
    const QByteArray text("\xE2\x84\xAA \xC5\xBF K s");
    const CTextFinder finder(QStringLiteral("k"), true, {});
    CTextFinder::Match match;
    QVERIFY(finder.FindForward(text.constData(), text.size(), 0, text.size(), match));
    // The Kelvin sign takes bytes 0 to 2 and the long s bytes 4 and 5, which puts K at 7 and s at
    // 9.
    QCOMPARE(match.nStart, qsizetype(7));
    const CTextFinder longS(QStringLiteral("S"), true, {});
    QVERIFY(longS.FindForward(text.constData(), text.size(), 0, text.size(), match));
    QCOMPARE(match.nStart, qsizetype(9));
    // With a letter beyond ASCII the characters are folded: Kelvin then matches k.
    const CTextFinder accented(QStringLiteral("ké"), true, {});
    const QByteArray kelvin("x \xE2\x84\xAA\xC3\x89");
    QVERIFY(accented.FindForward(kelvin.constData(), kelvin.size(), 0, kelvin.size(), match));
    QCOMPARE(match.nStart, qsizetype(2));
    // The match is five bytes long, three for the Kelvin sign and two for É, though the pattern
    // has only three: the end cannot be worked out from the pattern's length.
    QCOMPARE(match.nEnd, kelvin.size());
}

void TestTextFinder::textTheEncodingCannotHold()
{
    // A Latin-1 text holds no euro sign: nothing is found (not the question mark an
    // encoding would put in its place).
    const QByteArray text("price? 5 ?");
    for (const bool bRegex : {false, true}) {
        const CTextFinder finder(QStringLiteral("€"), false, {false, false, bRegex});
        QVERIFY(!finder.IsValid());
        CTextFinder::Match match;
        // A search with an invalid finder is allowed and simply finds nothing.
        QVERIFY(!finder.FindForward(text.constData(), text.size(), 0, text.size(), match));
    }
    // An empty pattern is invalid as well, rather than matching everywhere.
    QVERIFY(!CTextFinder(QString(), true, {}).IsValid());
}

void TestTextFinder::regexMatches_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("count");

    QTest::newRow("groups swapped")
        << QByteArray("a1 b22 c333") << "(\\w)(\\d+)" << QByteArray("\\2\\1") << false << false
        << QByteArray("1a 22b 333c") << 3;
    // Group 2 takes part in none of the three matches and \2 then gives nothing, not an error.
    QTest::newRow("whole match, unset group")
        << QByteArray("x=1, y=22") << "(\\d)(z)?" << QByteArray("<\\0\\2>") << false << false
        << QByteArray("x=<1>, y=<2><2>") << 3;
    // "^" matches at 0 and 3 but not at 6: the line end that closes the text starts no further
    // line.
    QTest::newRow("line starts") << QByteArray("a\r\nb\r\n") << "^" << QByteArray("// ") << false
                                 << false << QByteArray("// a\r\n// b\r\n") << 2;
    // The matches are at 1, 3 and 6. One at 2 or 4 would put the semicolon inside a CR LF pair.
    QTest::newRow("line ends, never between CR and LF")
        << QByteArray("a\r\n\r\nb") << "$" << QByteArray(";") << false << false
        << QByteArray("a;\r\n;\r\nb;") << 3;
    // The dot must stop before the CR as well as the LF, or the CR would be deleted with the
    // match.
    QTest::newRow("dot stops at the line end") << QByteArray("ab\r\ncd") << "b.*" << QByteArray("")
                                               << false << false << QByteArray("a\r\ncd") << 1;
    QTest::newRow("empty matches") << QByteArray("axxb") << "x*" << QByteArray("-") << false
                                   << false << QByteArray("-a--b-") << 4;
    QTest::newRow("case ignored") << QByteArray("ABC abc aBc") << "a.c" << QByteArray("_") << false
                                  << false << QByteArray("_ _ _") << 3;
    QTest::newRow("case matched") << QByteArray("ABC abc aBc") << "a.c" << QByteArray("_") << true
                                  << false << QByteArray("ABC _ _") << 2;
    QTest::newRow("case ignored beyond ASCII")
        << QByteArray("\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89") << QStringLiteral("é.é")
        << QByteArray("e") << false << false << QByteArray("e e") << 2;
    // "barfoo" stays because its "foo" starts inside a word; in the others \w* takes the match to
    // the end of the word.
    QTest::newRow("whole words") << QByteArray("foo foobar barfoo foo_1") << "foo\\w*"
                                 << QByteArray("X") << false << true << QByteArray("X X barfoo X")
                                 << 3;
    QTest::newRow("escapes") << QByteArray("a;b") << ";" << QByteArray("\\n\\t\\\\\\q") << false
                             << false << QByteArray("a\r\n\t\\\\qb") << 1;
    // \R takes CR LF as one line end, so there are two matches, not three.
    QTest::newRow("new lines by \\R") << QByteArray("a\r\nb\nc") << "\\R" << QByteArray(" ")
                                      << false << false << QByteArray("a b c") << 2;
}

void TestTextFinder::regexMatches()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, find);
    QFETCH(QByteArray, replace);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QByteArray, result);
    QFETCH(int, count);
    const RegexResult replaced = ReplaceAll(text, find, replace, {matchCase, wholeWord, true});
    QCOMPARE(replaced.text, result);
    QCOMPARE(replaced.nCount, count);
}

void TestTextFinder::regexBackwards()
{
    // Backwards: the last match that ends before the position, also far back in a long
    // text, and an empty one at the position itself only when allowed.
    QByteArray text = "id7 x\r\n";
    // About 500,000 bytes without a match lie between the two ids.
    for (int i = 0; i < 20000; ++i)
        text += "    nothing to see here\r\n";
    text += "id42 y";
    const CTextFinder finder(QStringLiteral("id\\d+"), true, {false, false, true});
    CTextFinder::Match match;
    const qsizetype nLen = text.size();
    QVERIFY(finder.FindBackward(text.constData(), nLen, 0, nLen, match));
    QCOMPARE(text.mid(match.nStart, match.nEnd - match.nStart), QByteArray("id42"));
    // The limit falls inside "id42", after "id4". That must not be found as a shorter match: the
    // whole match ends beyond the limit, so the search goes back to "id7".
    QVERIFY(finder.FindBackward(text.constData(), nLen, 0, nLen - 3, match));
    QCOMPARE(text.mid(match.nStart, match.nEnd - match.nStart), QByteArray("id7"));
    // "id7" ends at 3, beyond the limit of 2.
    QVERIFY(!finder.FindBackward(text.constData(), nLen, 0, 2, match));

    const CTextFinder lineStart(QStringLiteral("^"), true, {false, false, true});
    // The first line is seven bytes with its CR LF, so 7 is a line start. The same search with the
    // last argument true must refuse the empty match there and go back to 0.
    QVERIFY(lineStart.FindBackward(text.constData(), nLen, 0, 7, match));
    QCOMPARE(match.nStart, qsizetype(7));
    QVERIFY(lineStart.FindBackward(text.constData(), nLen, 0, 7, match, true));
    QCOMPARE(match.nStart, qsizetype(0));
}

void TestTextFinder::regexErrors()
{
    const CTextFinder open(QStringLiteral("count(\\d"), true, {false, false, true});
    QVERIFY(!open.IsValid());
    QVERIFY2(open.ErrorText().contains(QStringLiteral("parenthesis")),
             qPrintable(open.ErrorText()));
    // The pattern has eight characters and the error lies at its end; counted from 1, that is
    // character 9.
    QVERIFY2(open.ErrorText().contains(QStringLiteral("character 9")),
             qPrintable(open.ErrorText()));

    // A pattern that backtracks without end is stopped, and says so.
    const QByteArray text = QByteArray(40, 'x') + "!";
    const CTextFinder runaway(QStringLiteral("^(\\w+\\s?)*$"), true, {false, false, true});
    // The pattern itself compiles; the trouble shows only in a search.
    QVERIFY(runaway.IsValid());
    CTextFinder::Match match;
    QVERIFY(!runaway.FindForward(text.constData(), text.size(), 0, text.size(), match));
    // FindForward returns false for a plain miss too, so HasFailed is what tells a search that was
    // given up from one that found nothing.
    QVERIFY(runaway.HasFailed());
    QVERIFY(!runaway.ErrorText().isEmpty());
}

// The editor control is a widget and needs a QApplication, which this macro creates in a build
// with Qt Widgets.
QTEST_MAIN(TestTextFinder)
#include "tst_textfinder.moc"
