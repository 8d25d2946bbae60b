#include "LiveDiagnostic.h"

QList<LiveDiagnostic> ParseDiagnostics(const QList<QStringList>& records)
{
    QList<LiveDiagnostic> diagnostics;
    for (const QStringList& record : records) {
        if (record.size() != 7)
            continue;
        LiveDiagnostic d;
        if (record[0] == u"error")
            d.kind = LiveDiagnostic::Kind::Error;
        else if (record[0] == u"warning")
            d.kind = LiveDiagnostic::Kind::Warning;
        else if (record[0] == u"note")
            d.kind = LiveDiagnostic::Kind::Note;
        else
            continue;
        bool bLine = false;
        bool bColumn = false;
        bool bStart = false;
        bool bEnd = false;
        d.nLine = record[1].toInt(&bLine);
        d.nColumn = record[2].toInt(&bColumn);
        d.nStart = record[4].toLongLong(&bStart);
        d.nEnd = record[5].toLongLong(&bEnd);
        if (!bLine || !bColumn || !bStart || !bEnd || d.nLine < 1 || d.nColumn < 1 ||
            d.nStart < 0 || d.nEnd < d.nStart)
            continue;
        d.message = record[6];
        diagnostics << d;
    }
    return diagnostics;
}
