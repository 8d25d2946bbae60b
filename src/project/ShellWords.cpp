#include "ShellWords.h"

#include <algorithm>

namespace
{
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The characters a backslash keeps from their meaning inside double quotes.
bool IsEscapedInDoubleQuotes(QChar c)
{
    return c == u'"' || c == u'\\' || c == u'$' || c == u'`' || c == u'\n';
}
} // namespace

ShellWords SplitShellWords(const QString& line)
{
    ShellWords result;
    QString word;
    // A word exists once any of its characters was read, so '' is an empty word.
    bool bInWord = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (IsBlank(c)) {
            if (bInWord)
                result.words << word;
            word.clear();
            bInWord = false;
            continue;
        }
        bInWord = true;
        if (c == u'\\') {
            if (i + 1 == n) {
                result.error = QStringLiteral("the line ends in a \\ with nothing after it");
                return result;
            }
            // A backslash before a line end joins the lines, as in a shell.
            if (line[++i] != u'\n')
                word += line[i];
            continue;
        }
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) {
                result.error = QStringLiteral("a ' is not closed");
                return result;
            }
            word += line.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c == u'"') {
            qsizetype j = i + 1;
            for (; j < n && line[j] != u'"'; ++j) {
                if (line[j] == u'\\' && j + 1 < n && IsEscapedInDoubleQuotes(line[j + 1])) {
                    if (line[++j] != u'\n')
                        word += line[j];
                } else {
                    word += line[j];
                }
            }
            if (j >= n) {
                result.error = QStringLiteral("a \" is not closed");
                return result;
            }
            i = j;
            continue;
        }
        word += c;
    }
    if (bInWord)
        result.words << word;
    return result;
}

QString JoinShellWords(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words) {
        const bool bPlain = !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar c) {
            return IsBlank(c) || c == u'\'' || c == u'"' || c == u'\\';
        });
        if (bPlain) {
            quoted << word;
            continue;
        }
        // In single quotes all is kept; a ' itself is closed, escaped and opened again.
        quoted << u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    }
    return quoted.join(u' ');
}
