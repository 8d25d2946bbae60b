#pragma once

// Styles pieces of an editor's text with the Java lexer in a small document of its own,
// and gives the styles to the editor.
//
// The lexer keeps twelve bytes for every line it has seen, numbered as in its document:
// the last lines of a 3.6-million-line source cost it 43 MB, and for a moment a copy of
// what it had before while that grows. Lexed here, a piece costs the lines of the piece, wherever
// it lies in the text; the editor's document has no lexer of its own (its styles come from here, as
// from a container), so it holds the text, the styles and the line index only.
//
// A piece starts at a line start, from a plain start or going on from the styles before
// it. Going on, the lexer sees in front of the piece what it would see in the whole text:
// the line end before the piece with its style, the end of the line before (a backslash
// there continues the line), and the text back to the last character that is neither
// blank nor comment (an operator there makes a '/' start a regular expression).
// The preprocessor is not tracked: Java has none, and so no state but the style at its
// start carries into a piece.

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QsciLexer;
class QsciScintillaBase;

class CPieceLexer
{
public:
    CPieceLexer();
    ~CPieceLexer();
    CPieceLexer(const CPieceLexer&) = delete;
    CPieceLexer& operator=(const CPieceLexer&) = delete;

    // Takes the keywords and properties of the editor's lexer (and follows later changes
    // of its properties).
    void Configure(QsciLexer* pLexer);

    // Styles [nFrom, nTo) of pEditor's text; nFrom is a line start. The editor's end of
    // styling is left at nTo.
    void Style(QsciScintillaBase* pEditor, long nFrom, long nTo, bool bPlainStart);

    // Where a piece going on from nFrom has to start its copy of the text before nFrom:
    // the character before the last one that is neither blank nor comment, or the third
    // character before nFrom when that is nearer (or none is found close enough).
    static long ContextStart(QsciScintillaBase* pEditor, long nFrom);

private:
    void SetProperty(const char* pProperty, const char* pValue);
    void CreateLexer();
    // One piece, small enough to be copied: [nFrom, nTo), nFrom a line start or a blank's
    // end (a long line is lexed in pieces cut after blanks).
    void StylePiece(QsciScintillaBase* pEditor, long nFrom, long nTo, bool bPlainStart);
    void CopyText(QsciScintillaBase* pEditor, long nFrom, long nTo);
    // The styles of [nFrom, nTo) of pEditor, into m_styles.
    void ReadStyles(QsciScintillaBase* pEditor, long nFrom, long nTo);

    std::unique_ptr<QsciScintillaBase> m_pDocument;
    QPointer<QsciLexer> m_pLexer;
    // The editor's lexer's properties, given again to each lexer made here.
    std::vector<std::pair<QByteArray, QByteArray>> m_properties;
    QMetaObject::Connection m_propertiesFollowed;
    bool m_bFreshLexer = true;
    std::vector<char> m_styledText;
    std::vector<char> m_styles;
};
