#include "AnalysisProtocol.h"

namespace AnalysisProtocol
{
QByteArray EncodeRequest(const QByteArray& verb, quint64 nId, const QStringList& fields)
{
    QByteArray request =
        verb + ' ' + QByteArray::number(nId) + ' ' + QByteArray::number(fields.size()) + '\n';
    for (const QString& field : fields) {
        const QByteArray bytes = field.toUtf8();
        request += QByteArray::number(bytes.size()) + '\n' + bytes + '\n';
    }
    return request;
}

QString Unescape(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field[++i];
        switch (next.unicode()) {
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            out += next;
            break;
        }
    }
    return out;
}

QList<QStringList> ParseRecords(const QByteArray& payload)
{
    QList<QStringList> records;
    const QString text = QString::fromUtf8(payload);
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields;
        for (QStringView field : line.split(u'\t'))
            fields << Unescape(field);
        records << fields;
    }
    return records;
}

namespace
{
// The next hump of word at or after from: an upper-case letter, or what follows '_'.
qsizetype NextHump(QStringView word, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1); i < word.size(); ++i) {
        if (word[i].isUpper() || word[i - 1] == u'_')
            return i;
    }
    return -1;
}
} // namespace

int MatchRank(QStringView word, QStringView typed)
{
    if (word.startsWith(typed))
        return 2;
    if (word.startsWith(typed, Qt::CaseInsensitive))
        return 1;
    if (typed.isEmpty() || word.isEmpty() || word[0].toLower() != typed[0].toLower())
        return 0;
    // Each part of typed that begins with an upper-case letter begins a hump of word,
    // in order; the first part begins the word.
    qsizetype nFrom = 0;
    for (qsizetype i = 0; i < typed.size();) {
        qsizetype j = i + 1;
        while (j < typed.size() && !typed[j].isUpper())
            ++j;
        const QStringView part = typed.mid(i, j - i);
        qsizetype at = i == 0 ? 0 : NextHump(word, nFrom);
        while (at >= 0 && !word.mid(at).startsWith(part, Qt::CaseInsensitive))
            at = i == 0 ? -1 : NextHump(word, at + 1);
        if (at < 0)
            return 0;
        nFrom = at + part.size();
        i = j;
    }
    return 1;
}
} // namespace AnalysisProtocol
