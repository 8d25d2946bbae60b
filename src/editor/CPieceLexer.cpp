#include "CPieceLexer.h"

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <utility>

namespace
{
using Sci = QsciScintillaBase;

// A piece is copied whole: text, styles and the lexer's lines stay this small however
// large the range to style. (A longer line is cut after a blank.)
constexpr long kPieceBytes = 64L << 10;
// A piece that ends inside a line is lexed a little further, up to the line's end at
// most: the lexer takes the end of its text for a line end (a string open there would
// end in error), and it decides the style of a word or a string only where it ends.
constexpr long kLookAhead = 4L << 10;
// How far back the last character that is neither blank nor comment is looked for.
constexpr long kLookBack = 64L << 10;
constexpr long kLookBackBlock = 4L << 10;
// Keyword sets the control takes from a lexer.
constexpr int kKeywordSets = 9;
// The lexer's flag of text in an inactive preprocessor branch.
constexpr int kActivityMask = 0x3F;

// The lexer's own test of what it looks back over at its start.
bool IsBlankOrComment(int nStyle)
{
    nStyle &= kActivityMask;
    return nStyle <= QsciLexerCPP::CommentDoc || nStyle == QsciLexerCPP::CommentLineDoc ||
           nStyle == QsciLexerCPP::CommentDocKeyword ||
           nStyle == QsciLexerCPP::CommentDocKeywordError;
}

// The text of [nFrom, nTo) of pEditor as the buffer holds it, on either side of its gap:
// asking for a range across the gap would move it (a copy of all the text between).
template <typename Sink>
void ForEachTextPiece(const QsciScintillaBase* pEditor, long nFrom, long nTo, Sink sink)
{
    const long nLen = pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    const long nGap = std::clamp(pEditor->SendScintilla(Sci::SCI_GETGAPPOSITION), 0L, nLen);
    const auto piece = [&](long nStart, long nEnd) {
        if (nEnd > nStart)
            sink(reinterpret_cast<const char*>(pEditor->SendScintilla(
                     Sci::SCI_GETRANGEPOINTER, static_cast<uintptr_t>(nStart), nEnd - nStart)),
                 nEnd - nStart);
    };
    piece(nFrom, std::min(nTo, nGap));
    piece(std::max(nFrom, nGap), nTo);
}

// The styles of [nFrom, nTo) of pEditor.
void ReadStylesInto(const QsciScintillaBase* pEditor, long nFrom, long nTo,
                    std::vector<char>& styledText, std::vector<char>& styles)
{
    const auto nLen = static_cast<size_t>(nTo - nFrom);
    styledText.resize(2 * nLen + 2);
    pEditor->SendScintilla(Sci::SCI_GETSTYLEDTEXT, nFrom, nTo, styledText.data());
    styles.resize(nLen);
    for (size_t i = 0; i < nLen; ++i)
        styles[i] = styledText[2 * i + 1];
}

long CutAfterBlank(const QsciScintillaBase* pEditor, long nFrom, long nTo)
{
    // After the last blank of [nFrom, nTo), or at nTo when there is none.
    long nCut = nTo;
    long nPos = nFrom;
    ForEachTextPiece(pEditor, nFrom, nTo, [&](const char* pText, long nLen) {
        for (long i = nLen - 1; i >= 0; --i) {
            if (pText[i] == ' ' || pText[i] == '\t') {
                nCut = nPos + i + 1;
                break;
            }
        }
        nPos += nLen;
    });
    return nCut;
}

} // namespace

CPieceLexer::CPieceLexer() = default;

CPieceLexer::~CPieceLexer() = default;

void CPieceLexer::Configure(QsciLexer* pLexer)
{
    m_pLexer = pLexer;
    m_properties.clear();
    QObject::disconnect(m_propertiesFollowed);
    if (!pLexer) {
        m_pDocument.reset();
        return;
    }
    if (!m_pDocument) {
        m_pDocument = std::make_unique<QsciScintillaBase>();
        // No reports of changes (the accessibility reports count characters before each),
        // no undo history: the document is only a place to lex in.
        m_pDocument->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
        m_pDocument->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    }
    // A property changed later goes to the next lexer made here.
    m_propertiesFollowed = QObject::connect(pLexer, &QsciLexer::propertyChanged, m_pDocument.get(),
                                            [this](const char* pProperty, const char* pValue) {
                                                SetProperty(pProperty, pValue);
                                                m_bFreshLexer = true;
                                            });
    pLexer->refreshProperties();
    m_bFreshLexer = true;
}

void CPieceLexer::SetProperty(const char* pProperty, const char* pValue)
{
    const QByteArray property(pProperty);
    for (auto& [name, value] : m_properties) {
        if (name == property) {
            value = pValue;
            return;
        }
    }
    m_properties.emplace_back(property, QByteArray(pValue));
}

void CPieceLexer::CreateLexer()
{
    // A lexer of its own each time one is made: no state of earlier pieces is kept in it.
    m_pDocument->SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_NULL));
    m_pDocument->SendScintilla(Sci::SCI_SETLEXERLANGUAGE, 0UL, m_pLexer->lexer());
    for (int nSet = 0; nSet < kKeywordSets; ++nSet) {
        const char* pWords = m_pLexer->keywords(nSet + 1);
        m_pDocument->SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<unsigned long>(nSet),
                                   pWords ? pWords : "");
    }
    for (const auto& [name, value] : m_properties)
        m_pDocument->SendScintilla(Sci::SCI_SETPROPERTY, name.constData(), value.constData());
    // Folding is not offered, and Java has no preprocessor: no state beyond the style
    // carries from line to line.
    m_pDocument->SendScintilla(Sci::SCI_SETPROPERTY, "fold", "0");
    m_pDocument->SendScintilla(Sci::SCI_SETPROPERTY, "lexer.cpp.track.preprocessor", "0");
    m_pDocument->SendScintilla(Sci::SCI_SETPROPERTY, "lexer.cpp.update.preprocessor", "0");
    m_bFreshLexer = false;
}

long CPieceLexer::ContextStart(QsciScintillaBase* pEditor, long nFrom)
{
    const long nNear = std::max(0L, nFrom - 3);
    const long nLimit = std::max(0L, nFrom - kLookBack);
    std::vector<char> styledText;
    for (long nEnd = nFrom; nEnd > nLimit;) {
        const long nStart = std::max(nLimit, nEnd - kLookBackBlock);
        styledText.resize(static_cast<size_t>(2 * (nEnd - nStart) + 2));
        pEditor->SendScintilla(Sci::SCI_GETSTYLEDTEXT, nStart, nEnd, styledText.data());
        for (long nPos = nEnd - 1; nPos >= nStart; --nPos) {
            const auto nStyle = static_cast<unsigned char>(styledText[2 * (nPos - nStart) + 1]);
            // The lexer looks no further than the first character of the text.
            if (nPos == 0 || !IsBlankOrComment(nStyle))
                return std::min(std::max(0L, nPos - 1), nNear);
        }
        nEnd = nStart;
    }
    return nNear;
}

void CPieceLexer::Style(QsciScintillaBase* pEditor, long nFrom, long nTo, bool bPlainStart)
{
    if (!m_pLexer || !m_pDocument || nTo <= nFrom)
        return;
    const long nCodePage = pEditor->SendScintilla(Sci::SCI_GETCODEPAGE);
    if (m_pDocument->SendScintilla(Sci::SCI_GETCODEPAGE) != nCodePage)
        m_pDocument->SendScintilla(Sci::SCI_SETCODEPAGE, static_cast<unsigned long>(nCodePage));
    while (nFrom < nTo) {
        long nEnd = nTo;
        if (nTo - nFrom > kPieceBytes) {
            const long nLine = pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                      static_cast<uintptr_t>(nFrom + kPieceBytes));
            nEnd = pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine));
            if (nEnd <= nFrom)
                nEnd = CutAfterBlank(pEditor, nFrom + kPieceBytes / 2, nFrom + kPieceBytes);
        }
        StylePiece(pEditor, nFrom, nEnd, bPlainStart);
        bPlainStart = false;
        nFrom = nEnd;
    }
}

void CPieceLexer::CopyText(QsciScintillaBase* pEditor, long nFrom, long nTo)
{
    ForEachTextPiece(pEditor, nFrom, nTo, [&](const char* pText, long nLen) {
        m_pDocument->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(nLen), pText);
    });
}

void CPieceLexer::StylePiece(QsciScintillaBase* pEditor, long nFrom, long nTo, bool bPlainStart)
{
    if (m_bFreshLexer)
        CreateLexer();
    QsciScintillaBase& document = *m_pDocument;
    // All of the text goes at once, which is quicker than line by line.
    document.SendScintilla(Sci::SCI_DELETERANGE, 0UL, document.SendScintilla(Sci::SCI_GETLENGTH));
    const long nContext = bPlainStart || nFrom == 0 ? nFrom : ContextStart(pEditor, nFrom);
    const long nBefore = nFrom - nContext;
    const auto nToLine = static_cast<uintptr_t>(
        pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nTo)));
    const long nLexTo =
        pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, nToLine) == nTo
            ? nTo
            : std::min(pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, nToLine + 1),
                       nTo + kLookAhead);
    CopyText(pEditor, nContext, nLexTo);
    if (nBefore > 0) {
        ReadStylesInto(pEditor, nContext, nFrom, m_styledText, m_styles);
        document.SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0xffL);
        document.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(nBefore),
                               m_styles.data());
    }
    const long nLen = nTo - nFrom;
    document.SendScintilla(Sci::SCI_COLOURISE, static_cast<uintptr_t>(nBefore),
                           nBefore + nLexTo - nFrom);
    ReadStylesInto(&document, nBefore, nBefore + nLen, m_styledText, m_styles);
    // A C++ raw string (not Java, but any text may be opened) leaves state in the lexer
    // for the lines after it: the next piece gets a new lexer.
    m_bFreshLexer = std::find(m_styles.begin(), m_styles.end(),
                              static_cast<char>(QsciLexerCPP::RawString)) != m_styles.end();
    pEditor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<uintptr_t>(nFrom), 0xffL);
    pEditor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(nLen), m_styles.data());
}
