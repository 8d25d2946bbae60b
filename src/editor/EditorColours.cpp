/*
 * Works out text colours from the measured brightness of the paper behind them, and puts a
 * palette's colours on a pane. Channel feeds Luminance, which both ContrastRatio and IsDark rest
 * on; ReadableOn uses those two to decide whether and how far to lighten a colour. No state is
 * kept between calls.
 */
#include "EditorColours.h"

#include <QPalette>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kReadableContrast = 4.5;

// Undoes the sRGB encoding, so that channels can be summed as light: 0.5 gives about 0.21.
double Channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    return 0.2126 * Channel(colour.redF()) + 0.7152 * Channel(colour.greenF()) +
           0.0722 * Channel(colour.blueF());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The larger luminance goes on top, so the order of the arguments does not matter; 0.05 keeps
    // black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor& paper)
{
    // Black text and white text read equally well at this luminance.
    return Luminance(paper) < 0.18;
}

QColor ReadableOn(const QColor& designed, const QColor& paper)
{
    if (!IsDark(paper))
        return designed;
    float h = 0;
    float s = 0;
    float l = 0;
    designed.getHslF(&h, &s, &l);
    QColor shown = QColor::fromHslF(h, s, 1.0f - l);
    // Ends at white at the latest, which suffices: on paper below luminance 0.18 it has a contrast
    // above 1.05 / 0.23, about 4.56.
    for (float lightness = 1.0f - l;
         ContrastRatio(shown, paper) < kReadableContrast && lightness < 1.0f;) {
        lightness = std::min(1.0f, lightness + 0.05f);
        shown = QColor::fromHslF(h, s, lightness);
    }
    return shown;
}

QColor TintOn(const QColor& colour, const QColor& paper, double dAmount)
{
    // An amount of 0 gives the paper, 1 the colour; 0.2 of black on white gives 0.8.
    const auto mix = [dAmount](double a, double b) { return a * dAmount + b * (1.0 - dAmount); };
    return QColor::fromRgbF(static_cast<float>(mix(colour.redF(), paper.redF())),
                            static_cast<float>(mix(colour.greenF(), paper.greenF())),
                            static_cast<float>(mix(colour.blueF(), paper.blueF())));
}

void ApplyPaletteColours(QsciScintilla* pPane, const QPalette& palette)
{
    // The text's style and the default one, which also fills the room after the text.
    pPane->setColor(palette.color(QPalette::Text));
    pPane->setPaper(palette.color(QPalette::Base));
    pPane->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE,
                         static_cast<uintptr_t>(QsciScintillaBase::STYLE_DEFAULT),
                         palette.color(QPalette::Text));
    pPane->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK,
                         static_cast<uintptr_t>(QsciScintillaBase::STYLE_DEFAULT),
                         palette.color(QPalette::Base));
    // The caret takes the text's colour, so it stands out from the paper as the text does.
    pPane->setCaretForegroundColor(palette.color(QPalette::Text));
    pPane->setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    pPane->setSelectionBackgroundColor(palette.color(QPalette::Highlight));
}
