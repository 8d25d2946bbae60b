#pragma once

// The colours of the text panes, taken from the desktop's palette: paper and text are the
// palette's own, and the colouring's accents (designed for a light paper) are made
// readable on a dark one.

#include <QColor>

class QPalette;
class QsciScintilla;

// The contrast of two colours as the accessibility guidelines measure it: 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Whether the paper is dark: light text is read on it.
bool IsDark(const QColor& paper);

// A colour designed for text on a light paper, as it is shown on this paper: unchanged
// on a light one; on a dark one of the same hue, its lightness turned round and raised
// until the contrast reads well (at least 4.5).
QColor ReadableOn(const QColor& designed, const QColor& paper);

// A background tint of a colour on this paper: the colour mixed into it.
QColor TintOn(const QColor& colour, const QColor& paper, double dAmount);

// The background of a matched brace: of the highlight's hue, and far enough from the
// paper in lightness that it stands out (a contrast of at least 3 with it).
QColor BraceBackgroundOn(const QColor& highlight, const QColor& paper);
// The brace's text on that background: the palette's text where it reads well on it
// (a contrast of 4.5), else black or white, whichever reads better.
QColor BraceTextOn(const QColor& background, const QColor& text);

// The palette's text, paper and selection on a pane without its own colouring.
void ApplyPaletteColours(QsciScintilla* pPane, const QPalette& palette);
