#pragma once

// Font objects as the system describes them: a logical-font record (face, height,
// weight, ...) and the font made from it, if any. A height below zero is the character
// height in pixels; above zero it is the cell height.

#include <QFont>
#include <QString>
#include <optional>

struct LOGFONT {
    static constexpr int LF_FACESIZE = 32; // face name and its terminator

    int lfHeight = 0;
    int lfWidth = 0;
    int lfWeight = 0;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    QString lfFaceName;
};

enum : int { FW_NORMAL = 400, FW_BOLD = 700 };

class CFont
{
public:
    // Creates the font from the record. The face name is cut to LF_FACESIZE - 1.
    bool CreateFontIndirect(const LOGFONT& lf);
    void DeleteObject();

    // Null when no font was created.
    const QFont* GetSafeHandle() const { return m_font ? &*m_font : nullptr; }
    bool GetLogFont(LOGFONT* pLogFont) const;

    static QFont MakeQFont(const LOGFONT& lf);
    // The family a face name is shown in: the face itself, or for the faces of the
    // system's defaults that no Linux machine has ("courier", "courier new"), the
    // metric-compatible face the package depends on, so that text looks and measures
    // the same on every machine.
    static QString ResolveFace(const QString& face);

private:
    std::optional<QFont> m_font;
    LOGFONT m_logFont;
};

// The font with the family it is really drawn with and the style of that family that fits
// its weight and slant: a font dialog given it preselects that style (an upright font gets
// an upright style, never the first one the family lists, which may be oblique).
QFont WithMatchingStyle(const QFont& font);

// The platform's multiply-then-divide, rounded to the nearest integer.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// The screen's vertical resolution in pixels per inch.
int ScreenLogPixelsY();
