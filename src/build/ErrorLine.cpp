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
    return result;
}
