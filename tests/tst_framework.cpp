// The framework's pieces that other parts lean on: stable list positions and the list's
// generation, the archive's bounds, the command-table rules.

#include "framework/CArchive.h"
#include "framework/CCmdTarget.h"
#include "framework/CFont.h"
#include "framework/CStringList.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>

namespace
{
// A command target with two commands that share one handler, so runs counts executions of either.
// Command 2 also has an update handler that copies enable into the CCmdUI, while command 1 has
// none; commandTableRules compares the two cases.
class Target : public CCmdTarget
{
public:
    int runs = 0;
    bool enable = false;
    void OnRun() { ++runs; }
    void OnUpdate(CCmdUI* pCmdUI) { pCmdUI->Enable(enable); }

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override
    {
        // The table is static because it holds member pointers, not objects: one copy serves every
        // Target, and the object to call comes in through this. An ID without a row, such as 3,
        // makes the dispatch return false.
        static const CmdEntry<Target> table[] = {
            {1, &Target::OnRun, nullptr},
            {2, &Target::OnRun, &Target::OnUpdate},
        };
        return DispatchCmd<Target>(this, table, nID, pCmdUI);
    }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data first fills the
// rows for the slot named without that ending.
class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void positionsStayValid();
    void generationChangesWhenEntriesGo();
    void archiveNeverReadsPastTheEnd_data();
    void archiveNeverReadsPastTheEnd();
    void commandTableRules();
    void splitPath_data();
    void splitPath();
    void fontDialogStyle_data();
    void fontDialogStyle();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
    void defaultFacesResolveAlike_data();
    void defaultFacesResolveAlike();
};

void TestFramework::positionsStayValid()
{
    CStringList list;
    // Taken while B is alone in the list. The later additions put entries on both sides of it,
    // giving Z, A, B, C.
    const POSITION b = list.AddTail("B");
    list.AddHead("A");
    const POSITION c = list.AddTail("C");
    list.AddHead("Z");
    QCOMPARE(list.GetAt(b), QString("B"));
    // Removes B's direct neighbour, the case in which B's own links must change while the held
    // position still has to name B.
    list.RemoveAt(list.Find("A"));
    QCOMPARE(list.GetAt(b), QString("B"));
    // GetNext returns the entry at the position and moves the position on, so a copy is walked and
    // b stays put. After C, the last entry, the position becomes null.
    POSITION walk = b;
    QCOMPARE(list.GetNext(walk), QString("B"));
    QVERIFY(walk == c);
    QCOMPARE(list.GetNext(walk), QString("C"));
    QVERIFY(!walk);
    QVERIFY(!list.Find("a")); // exact and case significant
}

void TestFramework::generationChangesWhenEntriesGo()
{
    CStringList list;
    // The generation is compared for change only; the test does not count on the size of the step.
    const auto g0 = list.GetGeneration();
    list.AddHead("A");
    QCOMPARE(list.GetGeneration(), g0); // adding leaves held positions valid
    list.RemoveAll();
    const auto g1 = list.GetGeneration();
    QVERIFY(g1 != g0);
    // AddTail's result goes straight into RemoveAt. Adding alone leaves the generation as it is,
    // so the change seen next must come from the removal.
    list.RemoveAt(list.AddTail("B"));
    QVERIFY(list.GetGeneration() != g1);
}

void TestFramework::archiveNeverReadsPastTheEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("what"); // 0 int32, 1 count, 2 string
    QTest::newRow("int32 from 3 bytes") << QByteArray(3, 'x') << 0;
    // The first two bytes, ffff, announce a 32-bit count, but two of its four bytes are missing.
    QTest::newRow("32-bit count cut") << QByteArray::fromHex("ffff0100") << 1;
    // The length byte says 5 and only the three bytes of "abc" follow.
    QTest::newRow("string longer than the rest") << QByteArray::fromHex("05616263") << 2;
    // Seven bytes that are length alone: ff leads to a 16-bit length, its ffff to a 32-bit one,
    // and that is ffffffff with no text behind it.
    QTest::newRow("huge 32-bit length") << QByteArray::fromHex("ffffffffffffff") << 2;
    QTest::newRow("nothing at all") << QByteArray() << 2;
}

void TestFramework::archiveNeverReadsPastTheEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, what);
    // QBuffer reads from the array it is given and makes no copy, so bytes has to outlive both the
    // buffer and the archive.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Set only for the end-of-file cause. A read that returns normally, or an archive exception
    // with another cause, leaves it false and fails the test.
    bool thrown = false;
    try {
        if (what == 0)
            ar.ReadInt32();
        else if (what == 1)
            ar.ReadCount();
        else
            ar.ReadString();
    } catch (const CArchiveException& e) {
        thrown = e.m_cause == CArchiveException::endOfFile;
    }
    QVERIFY(thrown);
}

void TestFramework::commandTableRules()
{
    Target target;
    CCmdUI withoutUpdate(1);
    // With a CCmdUI the call asks for the command's state and must not run it. The count of 1 at
    // the end, after the single call with a null pointer, proves that none of these queries ran
    // the handler.
    QVERIFY(target.OnCmdMsg(1, &withoutUpdate));
    QVERIFY(withoutUpdate.IsEnabled()); // a handler and no update handler: enabled
    CCmdUI withUpdate(2);
    QVERIFY(target.OnCmdMsg(2, &withUpdate));
    QVERIFY(!withUpdate.IsEnabled());
    target.enable = true;
    QVERIFY(target.OnCmdMsg(2, &withUpdate));
    QVERIFY(withUpdate.IsEnabled());
    CCmdUI unknown(3);
    QVERIFY(!target.OnCmdMsg(3, &unknown)); // the route decides: disabled
    QVERIFY(target.OnCmdMsg(1, nullptr));
    QCOMPARE(target.runs, 1);
}

void TestFramework::splitPath_data()
{
    // The directory keeps its closing slash and the extension its dot, so in each row dir, fname
    // and ext put together give the path again.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("fname");
    QTest::addColumn<QString>("ext");
    QTest::newRow("full") << "/work/hello/Hello.java"
                          << "/work/hello/"
                          << "Hello"
                          << ".java";
    // The last dot starts the extension; the earlier one stays in the name.
    QTest::newRow("two dots") << "/w/Hello.java.bak"
                              << "/w/"
                              << "Hello.java"
                              << ".bak";
    QTest::newRow("no extension") << "/w/Makefile"
                                  << "/w/"
                                  << "Makefile"
                                  << "";
    QTest::newRow("name only") << "index.html"
                               << ""
                               << "index"
                               << ".html";
    // A dot before the last slash belongs to the directory and starts no extension.
    QTest::newRow("dot in directory") << "/w.d/README"
                                      << "/w.d/"
                                      << "README"
                                      << "";
}

void TestFramework::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, fname);
    QFETCH(QString, ext);
    const SplitPathResult parts = SplitPath(path);
    QVERIFY(parts.drive.isEmpty());
    QCOMPARE(parts.dir, dir);
    QCOMPARE(parts.fname, fname);
    QCOMPARE(parts.ext, ext);
}

void TestFramework::fontDialogStyle_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("style");

    // The family lists its oblique style first.
    QTest::newRow("upright") << false << false << "Book";
    QTest::newRow("bold") << true << false << "Bold";
    QTest::newRow("oblique") << false << true << "Oblique";
    QTest::newRow("bold oblique") << true << true << "Bold Oblique";
}

void TestFramework::fontDialogStyle()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, style);
    const QString family = QStringLiteral("DejaVu Sans Mono");
    // The oblique faces come with fonts-dejavu-extra; without them the upright case
    // cannot go wrong either.
    if (!QFontDatabase::styles(family).contains(QStringLiteral("Oblique")))
        QSKIP("DejaVu Sans Mono with its oblique faces is not installed");
    QFont font(family);
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    // Bold and italic alone leave the style name open; WithMatchingStyle has to fill in the
    // family's own name for them, for example "Book" when neither is set.
    const QFont matched = WithMatchingStyle(font);
    QCOMPARE(matched.styleName(), style);
    // The font dialog, given it, starts on that style.
    QFontDialog dialog;
    // Qt's own dialog is asked for, so the result does not depend on a platform's dialog.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setOption(QFontDialog::MonospacedFonts);
    dialog.setCurrentFont(matched);
    QCOMPARE(dialog.currentFont().family(), family);
    QCOMPARE(dialog.currentFont().italic(), italic);
    QCOMPARE(dialog.currentFont().bold(), bold);
}

void TestFramework::fileNamesKeepTheirBytes_data()
{
    // The raw name, and the text shown for it: each byte that is not part of valid UTF-8 shows as
    // one U+FFFD.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("/p/A.java") << "/p/A.java";
    QTest::newRow("UTF-8, two to four bytes")
        << QByteArray("/\xc3\xbc/\xe2\x82\xac/\xf0\x9f\x98\x80") << "/\u00fc/\u20ac/\U0001F600";
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it; unsplit, \xdf would swallow the letter.
    QTest::newRow("Latin-1") << QByteArray("/Gr\xfc\xdf"
                                           "e")
                             << "/Gr\uFFFD\uFFFDe";
    // C0 AF is a two-byte spelling of "/", which UTF-8 forbids. Decoding it as a slash would put a
    // separator into the name that its bytes do not hold.
    QTest::newRow("overlong slash") << QByteArray("/a\xc0\xaf"
                                                  "b")
                                    << "/a\uFFFD\uFFFDb";
    // The UTF-8 form of a surrogate is no UTF-8: each byte is kept on its own, so it
    // cannot be taken for a kept byte.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << "\uFFFD\uFFFD\uFFFD";
    QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82") << "a\uFFFD\uFFFD";
    QTest::newRow("cut sequence before ASCII") << QByteArray("\xe2\x82z") << "\uFFFD\uFFFDz";
    // These four bytes would stand for 0x110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "\uFFFD\uFFFD\uFFFD\uFFFD";
    // Decoding picks up again after a bad byte: FF is kept alone, C3 BC is read as one letter, and
    // FE is kept alone.
    QTest::newRow("valid after invalid") << QByteArray("\xff\xc3\xbc\xfe") << "\uFFFD\u00fc\uFFFD";
}

void TestFramework::fileNamesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // Decoding and encoding must give back the same bytes even for invalid names. They are
    // compared as hex so that a failure prints readable values.
    const QString name = DecodeFileName(bytes);
    QCOMPARE(EncodeFileName(name).toHex(), bytes.toHex());
    QCOMPARE(DisplayFileName(name), shown);
    // Valid UTF-8 is ordinary text, and the names of any text encode as its UTF-8.
    if (!shown.contains(QChar::ReplacementCharacter))
        QCOMPARE(name, QString::fromUtf8(bytes));
    // The shown text is no substitute for the name: its U+FFFD encodes as that character's own
    // UTF-8, not as the byte it replaced.
    QCOMPARE(EncodeFileName(shown), shown.toUtf8());
}

void TestFramework::defaultFacesResolveAlike_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("the profile's default") << "courier"
                                           << "Liberation Mono";
    QTest::newRow("the output font's") << "Courier"
                                       << "Liberation Mono";
    QTest::newRow("Courier New") << "COURIER NEW"
                                 << "Liberation Mono";
    QTest::newRow("an installed face") << "DejaVu Sans Mono"
                                       << "DejaVu Sans Mono";
}

void TestFramework::defaultFacesResolveAlike()
{
    // The family really drawn with, whatever else the machine has installed (Ghostscript's
    // fonts would make fontconfig answer "courier" with another face).
    QFETCH(QString, face);
    QFETCH(QString, family);
    LOGFONT lf;
    lf.lfFaceName = face;
    // By the LOGFONT convention a negative height gives the character height, here 13, without the
    // internal leading that a positive cell height includes.
    lf.lfHeight = -13;
    QCOMPARE(QFontInfo(CFont::MakeQFont(lf)).family(), family);
}

// This main creates a QApplication, which the font tests and QFontDialog need.
QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
