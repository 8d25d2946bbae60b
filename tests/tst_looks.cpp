// How the system looks on today's desktops: the text panes' colours from the palette,
// readable on a dark one, and pictures drawn for screens that scale by 2.

#include "TestSupport.h"

#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "editor/EditorColours.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <Qsci/qscilexerjava.h>

namespace
{
using Sci = QsciScintillaBase;

// Eight roles are set, each for all colour groups, so a lookup gives the same colour whether a
// window is active or not. The tests compare against Base and Text; lightPaletteKeepsTheColouring
// starts from this palette and replaces just those two.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
    dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xDC, 0xDC, 0xDC));
    dark.setColor(QPalette::Highlight, QColor(0x26, 0x4F, 0x78));
    dark.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    return dark;
}

// Scintilla packs a colour with red in the lowest byte, the reverse of the usual RRGGBB. 0x784F26
// gives red 0x26, green 0x4F and blue 0x78, the Highlight colour above.
QColor FromScintilla(long bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Asks the widget, not its lexer, so a test sees the colour the pane really draws with. The
// lexer's own default may differ from it on a dark paper.
QColor Fore(const QsciScintillaBase* pPane, int style)
{
    return FromScintilla(
        pPane->SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<uintptr_t>(style)));
}

QColor Back(const QsciScintillaBase* pPane, int style)
{
    return FromScintilla(
        pPane->SendScintilla(Sci::SCI_STYLEGETBACK, static_cast<uintptr_t>(style)));
}

// Sets the application's palette for the life of the object.
class ScopedPalette
{
public:
    // The member is initialised before the body runs, so it holds the palette from before the
    // change.
    explicit ScopedPalette(const QPalette& palette) : m_old(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    // Runs on an early return too: a failed QVERIFY or QCOMPARE leaves the test function, and
    // without this the next test would start with the wrong palette.
    ~ScopedPalette() { QApplication::setPalette(m_old); }

private:
    QPalette m_old;
};

// The styles of the Java colouring that text is shown in.
QList<int> JavaStyles(const CDravoltView* pView)
{
    QList<int> styles;
    // QScintilla gives an empty description for a style number that the language doesn't use,
    // which filters the range down to the real styles. A view without a lexer yields an empty
    // list.
    for (int style = 0; style <= Sci::STYLE_MAX; ++style) {
        if (pView->lexer() && !pView->lexer()->description(style).isEmpty())
            styles << style;
    }
    return styles;
}
} // namespace

class TestLooks : public QObject
{
    Q_OBJECT
private slots:
    void readableOn_data();
    void readableOn();
    void darkPalette();
    void lightPaletteKeepsTheColouring();
    void paletteChangeReachesOpenPanes();
    void picturesForScaleTwo();
    void braceStandsOut_data();
    void braceStandsOut();
    void disabledTextIsPlain();
    void caretFollowsTheDesktop();
};

void TestLooks::readableOn_data()
{
    QTest::addColumn<QColor>("designed");

    // The Java colouring's accents: comments, keywords, strings, numbers, a dull grey.
    QTest::newRow("green") << QColor(0x00, 0x7F, 0x00);
    QTest::newRow("dark blue") << QColor(0x00, 0x00, 0x7F);
    QTest::newRow("purple") << QColor(0x7F, 0x00, 0x7F);
    QTest::newRow("teal") << QColor(0x00, 0x7F, 0x7F);
    // Grey and black have no saturation and so no hue; for these two rows readableOn checks the
    // contrast alone.
    QTest::newRow("grey") << QColor(0x80, 0x80, 0x80);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("already light") << QColor(0xA0, 0xD0, 0xFF);
}

void TestLooks::readableOn()
{
    QFETCH(QColor, designed);
    // Unchanged on a light paper; readable and of the same hue on a dark one.
    QCOMPARE(ReadableOn(designed, Qt::white), designed);
    // A tinted paper counts as light as well, so the rule can't be a plain comparison with white.
    QCOMPARE(ReadableOn(designed, QColor(0xF0, 0xEB, 0xD8)), designed);
    for (const QColor& dark :
         {QColor(Qt::black), QColor(0x1E, 0x1E, 0x1E), QColor(0x30, 0x20, 0x40)}) {
        const QColor shown = ReadableOn(designed, dark);
        // 4.5 is the usual accessibility minimum for the contrast of normal text.
        QVERIFY2(ContrastRatio(shown, dark) >= 4.5, qPrintable(shown.name()));
        // Qt reports a hue of -1 for a colour without saturation, which can't be compared. The two
        // degrees of tolerance leave room for rounding when a lightened colour is stored again.
        if (designed.hslSaturation() > 0)
            QVERIFY(qAbs(shown.hslHue() - designed.hslHue()) <= 2);
    }
    // Fixes the scale of the ratio: (1.0 + 0.05) / (0.0 + 0.05) = 21, the largest value possible.
    // Without it the 4.5 above could be met by a wrongly scaled function.
    QVERIFY(qFuzzyCompare(ContrastRatio(Qt::black, Qt::white), 21.0));
}

void TestLooks::darkPalette()
{
    const QPalette dark = DarkPalette();
    // Set before the fixture starts, so the windows are created under the dark palette. Being
    // declared first, it is also destroyed last, after the application fixture.
    ScopedPalette scoped(dark);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(
        dir.filePath(QStringLiteral("A.java")),
        "/** Doc. */\nclass A { // note\n  String s = \"x\"; char c = 'y'; int n = 42;\n}\n"));
    QVERIFY(pView);
    const QColor paper = dark.color(QPalette::Base);
    QCOMPARE(Back(pView, Sci::STYLE_DEFAULT), paper);
    const QList<int> styles = JavaStyles(pView);
    // Guards the loop below: with no lexer the list would be empty and the loop would pass without
    // checking anything. The colours are read by style number, so a style need not occur in the
    // sample text.
    QVERIFY(styles.size() > 10);
    for (const int style : styles) {
        QVERIFY2(ContrastRatio(Fore(pView, style), Back(pView, style)) >= 4.5,
                 qPrintable(pView->lexer()->description(style)));
    }
    // Plain text is the palette's, the line numbers and the caret readable too.
    QCOMPARE(Fore(pView, QsciLexerJava::Identifier), dark.color(QPalette::Text));
    QVERIFY(ContrastRatio(Fore(pView, Sci::STYLE_LINENUMBER), Back(pView, Sci::STYLE_LINENUMBER)) >=
            4.5);
    QCOMPARE(FromScintilla(pView->SendScintilla(Sci::SCI_GETCARETFORE)),
             dark.color(QPalette::Text));
    // A matched brace stands out from the paper and stays readable.
    QVERIFY(Back(pView, Sci::STYLE_BRACELIGHT) != paper);
    QVERIFY(ContrastRatio(Fore(pView, Sci::STYLE_BRACELIGHT), Back(pView, Sci::STYLE_BRACELIGHT)) >=
            4.5);

    // Without colouring the text is the palette's as well; so is the output pane's.
    app.Command(ID_OPTIONS_SYNTAX_COLOURING);
    COutputWnd* pPane = app.Frame()->GetOutputWnd();
    // The list's type is spelled out because the two pointers have different classes and a plain
    // braced list couldn't settle on one.
    for (QsciScintillaBase* pShown : std::initializer_list<QsciScintillaBase*>{pView, pPane}) {
        // Text that no lexer has styled carries style 0, while STYLE_DEFAULT colours the empty
        // area around it; both must follow the palette.
        for (const int style : {0, int(Sci::STYLE_DEFAULT)}) {
            QCOMPARE(Fore(pShown, style), dark.color(QPalette::Text));
            QCOMPARE(Back(pShown, style), paper);
        }
    }
}

void TestLooks::lightPaletteKeepsTheColouring()
{
    // Only the paper and text turn light; Window and the others stay dark. The colouring must
    // therefore be chosen by the paper it is drawn on.
    QPalette light = DarkPalette();
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    ScopedPalette scoped(light);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "class A {}\n"));
    QVERIFY(pView);
    // A fresh lexer that no view has touched supplies the reference colours.
    const QsciLexerJava designed;
    for (const int style : {int(QsciLexerJava::Keyword), int(QsciLexerJava::Comment),
                            int(QsciLexerJava::DoubleQuotedString), int(QsciLexerJava::Number)})
        QCOMPARE(Fore(pView, style), designed.defaultColor(style));
}

void TestLooks::paletteChangeReachesOpenPanes()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "class A {}\n"));
    QVERIFY(pView);
    const QPalette dark = DarkPalette();
    {
        // The palette changes while the editor is already open, and the end of this block puts the
        // old one back.
        ScopedPalette scoped(dark);
        ProcessEvents();
        QCOMPARE(Back(pView, Sci::STYLE_DEFAULT), dark.color(QPalette::Base));
        // A lexer style has a background of its own, so a correct STYLE_DEFAULT would not show
        // that the coloured text followed.
        QCOMPARE(Back(pView, QsciLexerJava::Keyword), dark.color(QPalette::Base));
        QCOMPARE(Back(app.Frame()->GetOutputWnd(), Sci::STYLE_DEFAULT), dark.color(QPalette::Base));
    }
    // The old palette is back by now; the pane has to follow this second change too.
    ProcessEvents();
    QCOMPARE(Back(pView, Sci::STYLE_DEFAULT), QApplication::palette().color(QPalette::Base));
}

void TestLooks::picturesForScaleTwo()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    AppFixture& app = f.app;
    // Every picture of the toolbar and the tree has its own drawing at twice the size,
    // not the small one enlarged.
    const QSize button(kToolbarImageWidth, kToolbarImageHeight);
    int nPictures = 0;
    for (QAction* pAction : app.Frame()->findChild<QToolBar*>()->actions()) {
        if (pAction->isSeparator())
            continue;
        const QList<QSize> sizes = pAction->icon().availableSizes();
        QVERIFY2(sizes.contains(button) && sizes.contains(button * 2), qPrintable(pAction->text()));
        const QPixmap shown = pAction->icon().pixmap(button, 2.0);
        QCOMPARE(shown.size(), button * 2);
        ++nPictures;
    }
    QCOMPARE(nPictures, int(std::count_if(g_toolbarMainFrame.begin(), g_toolbarMainFrame.end(),
                                          [](const ToolbarButtonDef& b) { return b.nID != 0; })));
    for (const char* name : {"folder_open", "file_bean", "mainclass", "mainhtml", "logo"}) {
        const QString path = QStringLiteral(":/icons/%1.xpm").arg(QLatin1String(name));
        const QPixmap small(path);
        const QPixmap large(AfxDoubleSizeName(path));
        QVERIFY2(!small.isNull() && large.size() == small.size() * 2, name);
    }
    // The tree shows its pictures with both drawings.
    QTreeWidgetItem* pRoot = f.Tree()->topLevelItem(0);
    QVERIFY(pRoot);
    QVERIFY(pRoot->icon(0).availableSizes().contains(QSize(32, 32)));
    // Their white background is the mask: they sit on the tree's paper, dark or light.
    for (const qreal ratio : {1.0, 2.0}) {
        QVERIFY(!QPixmap(QStringLiteral(":/icons/folder_open.xpm")).hasAlpha());
        QVERIFY2(pRoot->icon(0).pixmap(QSize(16, 16), ratio).hasAlpha(),
                 qPrintable(QString::number(ratio)));
    }
    // A screen that scales by 2 gets the large drawing, marked as such.
    const QPixmap logo = AfxLoadBitmap(QStringLiteral(":/icons/logo.xpm"), 2.0);
    QCOMPARE(logo.devicePixelRatio(), 2.0);
    QCOMPARE(logo.deviceIndependentSize().toSize(),
             QPixmap(QStringLiteral(":/icons/logo.xpm")).size());
}

void TestLooks::braceStandsOut_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    const QPalette dark = DarkPalette();
    QTest::newRow("dark") << dark.color(QPalette::Base) << dark.color(QPalette::Text)
                          << dark.color(QPalette::Highlight);
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << QColor(0x30, 0x8C, 0xC6);
    QTest::newRow("black, dark highlight")
        << QColor(Qt::black) << QColor(0xC0, 0xC0, 0xC0) << QColor(0x10, 0x10, 0x40);
    QTest::newRow("cream, pale highlight")
        << QColor(0xF0, 0xEB, 0xD8) << QColor(0x20, 0x20, 0x20) << QColor(0xE0, 0xE8, 0xFF);
    QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white)
                              << QColor(0x88, 0x88, 0x88);
    QTest::newRow("grey highlight")
        << QColor(0x1E, 0x1E, 0x1E) << QColor(0xDC, 0xDC, 0xDC) << QColor(0x1E, 0x1E, 0x1E);
}

void TestLooks::braceStandsOut()
{
    // A matched brace's background stands out from the paper (3:1, as the guidelines ask
    // of what must be seen), its text reads well on it (4.5:1), in an open editor too.
    QFETCH(QColor, paper);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    QPalette palette = DarkPalette();
    palette.setColor(QPalette::Base, paper);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    ScopedPalette scoped(palette);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "class A {}\n"));
    QVERIFY(pView);
    for (const bool bColouring : {true, false}) {
        const QColor back = Back(pView, Sci::STYLE_BRACELIGHT);
        const QColor fore = Fore(pView, Sci::STYLE_BRACELIGHT);
        QVERIFY2(ContrastRatio(back, paper) >= 3.0, qPrintable(back.name()));
        QVERIFY2(ContrastRatio(fore, back) >= 4.5, qPrintable(fore.name() + back.name()));
        if (bColouring)
            app.Command(ID_OPTIONS_SYNTAX_COLOURING);
    }
    // Of the highlight's hue where it has one.
    const QColor back = BraceBackgroundOn(highlight, paper);
    if (highlight.hslSaturation() > 20)
        QVERIFY(qAbs(back.hslHue() - highlight.hslHue()) <= 2);
}

void TestLooks::disabledTextIsPlain()
{
    // A style that etches disabled text (a light copy under it, a ghost on a dark
    // palette) draws it plainly in Vesk; the style is the desktop's still.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText) != 0);
    AppFixture app;
    QVERIFY(app.Start());
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText), 0);
    const auto* pProxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(pProxy && pProxy->baseStyle());
    QCOMPARE(pProxy->baseStyle()->name(), QStringLiteral("windows"));
    QCOMPARE(app.Frame()->style()->styleHint(QStyle::SH_EtchDisabledText), 0);
}

void TestLooks::caretFollowsTheDesktop()
{
    // The caret blinks as the desktop says, and not at all where it says so; a change of
    // the setting reaches the open editor and the output pane.
    QStyleHints* pHints = QGuiApplication::styleHints();
    const int before = pHints->cursorFlashTime();
    pHints->setCursorFlashTime(0);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "class A {}\n"));
    QVERIFY(pView);
    const std::initializer_list<QsciScintillaBase*> panes = {pView, app.Frame()->GetOutputWnd()};
    for (QsciScintillaBase* pPane : panes)
        QCOMPARE(pPane->SendScintilla(Sci::SCI_GETCARETPERIOD), 0L);
    pHints->setCursorFlashTime(1200);
    for (QsciScintillaBase* pPane : panes)
        QCOMPARE(pPane->SendScintilla(Sci::SCI_GETCARETPERIOD), 600L);
    pHints->setCursorFlashTime(before);
}

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
