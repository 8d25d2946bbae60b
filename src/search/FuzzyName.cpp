#include "FuzzyName.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace
{
bool IsWordStart(QStringView name, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar prev = name[i - 1];
    const QChar ch = name[i];
    if (prev == u'_' || prev == u'-' || prev == u'.' || prev == u' ' || prev == u'$')
        return true;
    if (ch.isUpper() && !prev.isUpper())
        return true;
    return ch.isDigit() != prev.isDigit();
}

constexpr int kWordStart = 8;
constexpr int kRun = 5;
constexpr int kFirst = 3;
// A name that begins with the typed text, case not counted, comes before the others.
constexpr int kPrefix = 20;
} // namespace

int FuzzyNameScore(QStringView typed, QStringView name)
{
    if (typed.isEmpty())
        return 0;
    // Best score of typed[k..] matched in name[i..], by dynamic programming over the
    // places, with whether the character before was matched just before.
    const qsizetype m = typed.size();
    const qsizetype n = name.size();
    if (m > n)
        return -1;
    constexpr int kNone = -1000000;
    // best[k][i]: typed[k] matched at name[i], typed[..k] matched before it.
    std::vector<int> prevRow(size_t(n), kNone);
    std::vector<int> row(size_t(n), kNone);
    for (qsizetype k = 0; k < m; ++k) {
        const QChar want = typed[k].toCaseFolded();
        int bestBefore = kNone; // best of prevRow[j] for j < i - 1
        for (qsizetype i = 0; i < n; ++i) {
            row[size_t(i)] = kNone;
            if (k > 0 && i >= 2)
                bestBefore = std::max(bestBefore, prevRow[size_t(i - 2)]);
            if (name[i].toCaseFolded() != want)
                continue;
            const int nHere =
                1 + (IsWordStart(name, i) ? kWordStart : 0) + (typed[k] == name[i] ? 1 : 0);
            if (k == 0) {
                row[size_t(i)] = nHere + (i == 0 ? kFirst : 0);
                continue;
            }
            int best = bestBefore == kNone ? kNone : bestBefore + nHere;
            if (i >= 1 && prevRow[size_t(i - 1)] != kNone)
                best = std::max(best, prevRow[size_t(i - 1)] + nHere + kRun);
            row[size_t(i)] = best;
        }
        std::swap(row, prevRow);
    }
    const int best = *std::max_element(prevRow.begin(), prevRow.end());
    if (best <= kNone / 2)
        return -1;
    return best + (name.startsWith(typed, Qt::CaseInsensitive) ? kPrefix : 0);
}

QStringList FuzzyNameMatches(const QString& typed, const QStringList& paths, int nMax)
{
    struct Scored {
        int nScore;
        QString name;
        QString path;
    };
    std::vector<Scored> scored;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const int nScore = FuzzyNameScore(typed, name);
        if (nScore >= 0)
            scored.push_back({nScore, name, path});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.nScore != b.nScore)
            return a.nScore > b.nScore;
        if (a.name.size() != b.name.size())
            return a.name.size() < b.name.size();
        return a.path < b.path;
    });
    QStringList result;
    for (const Scored& s : scored) {
        if (result.size() >= nMax)
            break;
        result << s.path;
    }
    return result;
}
