#pragma once

// The editor's text rules as pure functions over bytes: the word at the caret, copying
// without CRs, the LF to CR LF expansion of a Unix file's text, and the kind of line ends
// a text holds.

#include <QString>
#include <QtGlobal>

#include <functional>

// A delimiter ends a word: a byte below 0x20 or above 0x7E, and the ten characters
// . space ; , ( ) [ ] ' and ". Every other printable ASCII character is part of a word,
// operators and braces included.
bool IsWordDelimiter(unsigned char ch);

// The word around the character at nCaret of pText (nLen bytes). The character at
// nCaret always belongs to it; the scan runs left and right of it up to a delimiter.
// On return nStart is the index of the first character and nEnd one past the last.
// With the caret at the end of the text, nEnd is nLen + 1.
void FindWordAtCaret(const char* pText, qsizetype nLen, qsizetype nCaret, qsizetype& nStart,
                     qsizetype& nEnd);

// Copies nCount bytes of pSource to pDest leaving out every CR (0x0D); returns the
// number of bytes written. Writes no terminator.
qsizetype CopyWithoutCR(char* pDest, const char* pSource, qsizetype nCount);

// Copies nCount bytes of pSource to pDest with every LF turned into CR LF; pDest holds
// at least 2 * nCount bytes, all of which it may use while copying. Returns the length
// of the copy.
qsizetype CopyWithCRLF(char* pDest, const char* pSource, qsizetype nCount);

// The line ends a text holds: none at all, one kind throughout, or more than one kind.
enum class LineEnds { None, LF, CRLF, CR, Mixed };

// The kind of line ends of nCount bytes of pText (CR LF counts as one line end).
LineEnds DetectLineEnds(const char* pText, qsizetype nCount);

// How the status bar names the line ends of a file: what a save writes ("LF" for a file
// saved in Unix format), and for a text without line ends the CR LF that Enter inserts.
QString LineEndsName(LineEnds kind, bool bUnixFormat);

// The brace that matches the one at nPos of pText (nLen bytes): ( ) [ ] { }. Only
// braces for which bSameKind says yes count (those of the brace's own style: code, not
// a string or a comment). Returns its position; kNoMatch when the text ends first;
// kTooFar when none is found within nMaxDistance bytes of nPos (a huge text is never
// read from end to end for it).
constexpr qsizetype kNoMatch = -1;
constexpr qsizetype kTooFar = -2;
qsizetype MatchBrace(const char* pText, qsizetype nLen, qsizetype nPos, qsizetype nMaxDistance,
                     const std::function<bool(qsizetype)>& bSameKind);
