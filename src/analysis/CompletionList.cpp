#include "CompletionList.h"

#include "AnalysisProtocol.h"

#include <algorithm>

CompletionReply ParseCompletion(const QList<QStringList>& records)
{
    CompletionReply reply;
    for (const QStringList& record : records) {
        if (record.value(0) == u"at") {
            bool bStart = false;
            bool bImport = false;
            const int nStart = record.value(1).toInt(&bStart);
            const int nImport = record.value(2).toInt(&bImport);
            reply.nWordStart = bStart ? nStart : -1;
            reply.nImportAt = bImport ? nImport : -1;
            continue;
        }
        if (record.size() < 6 || record[1].isEmpty())
            continue;
        CompletionCandidate c;
        c.kind = record[0];
        c.name = record[1];
        c.label = record[2];
        c.insert = record[3].isEmpty() ? record[1] : record[3];
        c.nBack = std::clamp(record[4].toInt(), 0, static_cast<int>(c.insert.size()));
        c.import = record[5];
        c.owner = record.value(6);
        c.anchor = record.value(7);
        reply.candidates << c;
    }
    return reply;
}

namespace
{
int KindOrder(const QString& kind)
{
    static const QString order[] = {QStringLiteral("local"),   QStringLiteral("field"),
                                    QStringLiteral("method"),  QStringLiteral("type"),
                                    QStringLiteral("package"), QStringLiteral("keyword")};
    for (int i = 0; i < int(std::size(order)); ++i) {
        if (kind == order[i])
            return i == 2 ? 1 : i; // fields and methods together, by name
    }
    return int(std::size(order));
}
} // namespace

QList<int> NarrowCompletion(const QList<CompletionCandidate>& candidates, QStringView typed)
{
    struct Ranked {
        int nRank;
        int nKind;
        int nIndex;
    };
    std::vector<Ranked> ranked;
    for (int i = 0; i < candidates.size(); ++i) {
        const int nRank = AnalysisProtocol::MatchRank(candidates[i].name, typed);
        if (nRank > 0)
            ranked.push_back({nRank, KindOrder(candidates[i].kind), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        if (a.nRank != b.nRank)
            return a.nRank > b.nRank;
        if (a.nKind != b.nKind)
            return a.nKind < b.nKind;
        const QString& nameA = candidates[a.nIndex].name;
        const QString& nameB = candidates[b.nIndex].name;
        const int nCompare = nameA.compare(nameB, Qt::CaseInsensitive);
        return nCompare != 0 ? nCompare < 0 : nameA < nameB;
    });
    QList<int> indexes;
    indexes.reserve(static_cast<qsizetype>(ranked.size()));
    for (const Ranked& r : ranked)
        indexes << r.nIndex;
    return indexes;
}

bool IsJavaWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}
