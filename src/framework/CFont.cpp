#include "CFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <limits>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // The product is taken in 64 bits, so two large ints cannot overflow it. Halves round away
    // from zero: 5 * 1 / 2 gives 3, and -5 * 1 / 2 gives -3.
    const long long product = static_cast<long long>(nNumber) * nNumerator;
    return static_cast<int>(std::llround(static_cast<double>(product) / nDenominator));
}

int ScreenLogPixelsY()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

namespace
{
// Left to fontconfig, "courier" becomes whichever look-alike a machine happens to have:
// Nimbus Mono PS where Ghostscript's fonts are installed, Liberation Mono or DejaVu Sans
// Mono elsewhere, each with other metrics.
struct FaceStandIn {
    QLatin1StringView face;
    QLatin1StringView standIn;
};
constexpr FaceStandIn kFaceStandIns[] = {
    {QLatin1StringView("courier"), QLatin1StringView("Liberation Mono")},
    {QLatin1StringView("courier new"), QLatin1StringView("Liberation Mono")},
};
} // namespace

QString CFont::ResolveFace(const QString& face)
{
    for (const FaceStandIn& entry : kFaceStandIns) {
        if (face.compare(entry.face, Qt::CaseInsensitive) != 0)
            continue;
        if (QFontDatabase::families().contains(entry.standIn, Qt::CaseInsensitive))
            return entry.standIn;
        break;
    }
    return face;
}

QFont CFont::MakeQFont(const LOGFONT& lf)
{
    QFont font(ResolveFace(lf.lfFaceName));
    const QString face = lf.lfFaceName.toLower();
    if (face.contains(QLatin1String("courier")) || face.contains(QLatin1String("mono")))
        font.setStyleHint(QFont::TypeWriter);
    else if (face.contains(QLatin1String("sans")))
        font.setStyleHint(QFont::SansSerif);
    // A height of zero sets no size here, so the font keeps the default one.
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: choose the character size whose line height is that many pixels.
        font.setPixelSize(lf.lfHeight);
        const int lineHeight = QFontMetrics(font).height();
        // The size shrinks in proportion: for a cell of 20 whose line comes out 24 high, 20 * 20 /
        // 24 gives 16 pixels.
        if (lineHeight > lf.lfHeight)
            font.setPixelSize(qMax(1, lf.lfHeight * lf.lfHeight / lineHeight));
    }
    font.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic);
    font.setUnderline(lf.lfUnderline);
    font.setStrikeOut(lf.lfStrikeOut);
    return font;
}

bool CFont::CreateFontIndirect(const LOGFONT& lf)
{
    m_logFont = lf;
    m_logFont.lfFaceName = lf.lfFaceName.left(LOGFONT::LF_FACESIZE - 1);
    m_font = MakeQFont(m_logFont);
    return true;
}

void CFont::DeleteObject()
{
    m_font.reset();
    m_logFont = LOGFONT();
}

bool CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (!m_font || !pLogFont)
        return false;
    *pLogFont = m_logFont;
    return true;
}

QFont WithMatchingStyle(const QFont& font)
{
    const QString family = QFontInfo(font).family();
    const QStringList styles = QFontDatabase::styles(family);
    QString best;
    int nBestDistance = std::numeric_limits<int>::max();
    for (const QString& style : styles) {
        // A slant that differs counts more than any difference of weight.
        constexpr int kSlantDistance = 10000;
        constexpr int kProbePoints = 12;
        // Oblique is a slant as italic is.
        const bool bItalic =
            QFontDatabase::font(family, style, kProbePoints).style() != QFont::StyleNormal;
        // For an upright font of weight 700, an upright 400 scores 300 and an oblique 700 scores
        // 10000, so the upright one wins. On a tie the style listed first stays.
        const int nDistance = std::abs(QFontDatabase::weight(family, style) - font.weight()) +
                              (bItalic != font.italic() ? kSlantDistance : 0);
        if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            best = style;
        }
    }
    if (best.isEmpty())
        return font;
    QFont matched = font;
    matched.setFamily(family);
    matched.setStyleName(best);
    return matched;
}
