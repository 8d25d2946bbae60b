/*
 * Reads places out of compiler output, one line of text at a time, with no state kept between
 * calls. ParseErrorLine cuts a line at its first two colons and leaves the number to AtoiLike.
 * ParseCompilerMessage starts from that loose result and then looks at the line again under
 * stricter rules. CaretColumn stands apart and works on a source line and the caret line below it.
 */
#include "ErrorLine.h"

#include "framework/SplitPath.h"

#include <limits>

namespace
{
bool IsCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}
} // namespace

int AtoiLike(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        bNegative = text[i] == u'-';
        ++i;
    }
    constexpr long long kMax = std::numeric_limits<int>::max();
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // The cap is 2147483648, one above the largest int, because that is the magnitude of the
        // smallest: "99999999999" gives 2147483647 and "-99999999999" gives -2147483648. Capping
        // at each digit also keeps the next multiplication by ten within long long.
        if (value > kMax + 1)
            value = kMax + 1;
    }
    if (bNegative)
        return static_cast<int>(-value);
    return static_cast<int>(value > kMax ? kMax : value);
}

std::optional<ErrorLine> ParseErrorLine(QStringView line)
{
    const qsizetype first = line.indexOf(u':');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = line.indexOf(u':', first + 1);
    if (second < 0)
        return std::nullopt;
    ErrorLine result;
    result.fileName = SplitPath(line.left(first).toString()).NameWithExt();
    // An empty name would match an editor that has no file yet.
    if (result.fileName.isEmpty())
        return std::nullopt;
    result.nLine = AtoiLike(line.mid(first + 1, second - first - 1));
    result.filePart = line.left(first).toString();
    return result;
}

std::optional<CompilerMessage> ParseCompilerMessage(QStringView line)
{
    std::optional<ErrorLine> place = ParseErrorLine(line);
    if (!place || !place->fileName.endsWith(u".java", Qt::CaseInsensitive) ||
        place->filePart.startsWith(u' ') || place->nLine <= 0)
        return std::nullopt;
    const qsizetype first = place->filePart.size();
    const qsizetype second = line.indexOf(u':', first + 1);
    const QStringView number = line.mid(first + 1, second - first - 1);
    // AtoiLike accepts " 12", "+12" and "12abc", so a positive nLine does not prove a plain
    // number; each character must be a digit too.
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Then the kind of the message, one word and a colon ("error:", or in another
    // language its word).
    const QStringView rest = line.mid(second + 1);
    if (!rest.startsWith(u' '))
        return std::nullopt;
    const qsizetype colon = rest.indexOf(u':');
    // Position 0 is the blank, so a colon at 1 would leave no word. In " error: text" the colon is
    // at 6 and the five characters from 1 are the word.
    if (colon < 2)
        return std::nullopt;
    for (const QChar c : rest.mid(1, colon - 1)) {
        if (!c.isLetter())
            return std::nullopt;
    }
    CompilerMessage message;
    message.place = std::move(*place);
    message.bWarning = rest.startsWith(u" warning:");
    return message;
}

std::optional<int> CaretColumn(QStringView sourceLine, QStringView caretLine)
{
    const qsizetype caret = caretLine.indexOf(u'^');
    if (caret < 0 || caret >= sourceLine.size())
        return std::nullopt;
    for (qsizetype i = 0; i < caretLine.size(); ++i) {
        const QChar c = caretLine[i];
        // A tab counts as one character here, so the result is an index into sourceLine and not a
        // width on the screen. A second '^' fails this test.
        if (i != caret && c != u' ' && c != u'\t')
            return std::nullopt;
    }
    return static_cast<int>(caret);
}
