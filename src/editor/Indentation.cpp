/*
 * Computes indentation in columns, with no state between calls. IndentForNewLine ties the parts
 * together: it takes the leading blanks of the line above, deepens them if OpensBlock finds an
 * open brace, and goes back a level if the text moving down starts with a closing one.
 */
#include "Indentation.h"

#include <algorithm>

namespace
{
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

int LevelWidth(const IndentStyle& style)
{
    // A tab width of zero or less counts as 1, which keeps the divisions by it valid.
    return std::max(1, style.nTabWidth);
}
} // namespace

QByteArrayView LeadingBlanks(QByteArrayView line)
{
    qsizetype n = 0;
    while (n < line.size() && IsBlank(line[n]))
        ++n;
    return line.first(n);
}

int BlankWidth(QByteArrayView blanks, int nTabWidth)
{
    const int nTab = std::max(1, nTabWidth);
    int nWidth = 0;
    // At tab width 4, a space and then a tab fill 4 columns, not 5.
    for (const char ch : blanks)
        nWidth = ch == '\t' ? (nWidth / nTab + 1) * nTab : nWidth + 1;
    return nWidth;
}

bool OpensBlock(QByteArrayView line)
{
    // The last character of code, read past strings, characters and comments.
    char last = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '/' && i + 1 < line.size() && line[i + 1] == '/')
            break;
        if (ch == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            qsizetype j = i + 2;
            while (j + 1 < line.size() && !(line[j] == '*' && line[j + 1] == '/'))
                ++j;
            if (j + 1 >= line.size())
                break; // the comment goes on past the line
            // Leaves i on the closing slash, which the loop's own step then passes.
            i = j + 1;
            continue;
        }
        if (ch == '"' || ch == '\'') {
            qsizetype j = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. An unclosed string runs to the end of the line.
            while (j < line.size() && line[j] != ch)
                j += line[j] == '\\' ? 2 : 1;
            last = ch;
            i = j;
            continue;
        }
        if (!IsBlank(ch) && ch != '\r' && ch != '\n')
            last = ch;
    }
    return last == '{';
}

QByteArray IndentOneLevelMore(QByteArrayView blanks, const IndentStyle& style)
{
    QByteArray result = blanks.toByteArray();
    if (style.bUseTabs) {
        result += '\t';
        return result;
    }
    // Spaces up to the next level stop.
    const int nLevel = LevelWidth(style);
    const int nWidth = BlankWidth(blanks, style.nTabWidth);
    // Width 6 at level 4 gets 2 spaces, reaching 8; width 8 gets 4.
    result += QByteArray((nWidth / nLevel + 1) * nLevel - nWidth, ' ');
    return result;
}

QByteArray IndentOneLevelLess(QByteArrayView blanks, const IndentStyle& style)
{
    const int nLevel = LevelWidth(style);
    const int nWidth = BlankWidth(blanks, style.nTabWidth);
    // At level 4, widths 8 and 6 both go back to 4, and width 4 goes to 0.
    const int nTarget = nWidth == 0 ? 0 : (nWidth - 1) / nLevel * nLevel;
    QByteArrayView kept = blanks;
    while (!kept.isEmpty() && BlankWidth(kept, style.nTabWidth) > nTarget)
        kept.chop(1);
    QByteArray result = kept.toByteArray();
    result += QByteArray(nTarget - BlankWidth(kept, style.nTabWidth), ' ');
    return result;
}

QByteArray IndentForNewLine(QByteArrayView lineAbove, QByteArrayView rest, const IndentStyle& style)
{
    const QByteArrayView blanks = LeadingBlanks(lineAbove);
    QByteArray indent =
        OpensBlock(lineAbove) ? IndentOneLevelMore(blanks, style) : blanks.toByteArray();
    // Enter between two braces at width 4 deepens to 8 and comes back to 4 here.
    if (rest.startsWith('}'))
        indent = IndentOneLevelLess(indent, style);
    return indent;
}
