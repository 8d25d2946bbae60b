// The editor's colours from the desktop's palette: its paper and text, the selection and
// the margin; the Java colouring's accents made readable on the paper.

#include "CDravoltView.h"
#include "EditorColours.h"

#include <QEvent>
#include <QPalette>
#include <Qsci/qscilexer.h>

namespace
{
// How much of a style's own background (an unclosed string's) shows on a dark paper.
constexpr double kStylePaperTint = 0.25;
const QColor kUnmatchedBrace(0xC0, 0x00, 0x00);
} // namespace

void CDravoltView::ApplyColours()
{
    const QPalette pal = palette();
    const QColor paper = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    if (QsciLexer* pLexer = lexer()) {
        // The styles without colours of their own show the lexer's default ones, which
        // are the palette's from the first time on.
        const QColor plainPaper = pLexer->defaultPaper();
        const QColor plainText = pLexer->defaultColor();
        for (int style = 0; style <= STYLE_MAX; ++style) {
            if (pLexer->description(style).isEmpty())
                continue;
            // The colouring is designed for black text on white paper.
            const QColor designedBack = pLexer->defaultPaper(style);
            const QColor back = designedBack == plainPaper ? paper
                                : IsDark(paper) ? TintOn(designedBack, paper, kStylePaperTint)
                                                : designedBack;
            const QColor fore = pLexer->defaultColor(style);
            pLexer->setPaper(back, style);
            const bool bPlain = fore == plainText || fore == Qt::black;
            pLexer->setColor(bPlain ? text : ReadableOn(fore, back), style);
        }
        pLexer->setDefaultPaper(paper);
        pLexer->setDefaultColor(text);
    } else {
        ApplyPaletteColours(this, pal);
    }
    setCaretForegroundColor(text);
    setSelectionForegroundColor(pal.color(QPalette::HighlightedText));
    setSelectionBackgroundColor(pal.color(QPalette::Highlight));
    setMarginsBackgroundColor(pal.color(QPalette::Window));
    setMarginsForegroundColor(pal.color(QPalette::WindowText));
    const QColor brace = BraceBackgroundOn(pal.color(QPalette::Highlight), paper);
    setMatchedBraceBackgroundColor(brace);
    setMatchedBraceForegroundColor(BraceTextOn(brace, text));
    setUnmatchedBraceForegroundColor(ReadableOn(kUnmatchedBrace, paper));
    setUnmatchedBraceBackgroundColor(paper);
}

void CDravoltView::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyColours();
}
