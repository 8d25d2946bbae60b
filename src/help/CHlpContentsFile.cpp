#include "CHlpContentsFile.h"

#include "HlpCodec.h"

#include <QStringDecoder>
#include <QStringList>

namespace
{

constexpr int kMaxLevel = 9;

QString DecodeText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return HlpCodec::DecodeAnsi(bytes);
}

// The first '=' not escaped by a backslash splits the text from the topic reference.
void SplitEntry(const QString& rest, QString* title, QString* reference)
{
    QString text;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('\\') && i + 1 < rest.size() &&
            (rest[i + 1] == QLatin1Char('=') || rest[i + 1] == QLatin1Char('\\'))) {
            text += rest[++i];
        } else if (c == QLatin1Char('=')) {
            *title = text.trimmed();
            *reference = rest.mid(i + 1).trimmed();
            return;
        } else {
            text += c;
        }
    }
    *title = text.trimmed();
    reference->clear();
}

} // namespace

void CHlpContentsFile::Parse(QByteArrayView bytes)
{
    m_title.clear();
    m_entries.clear();
    // The path from the top to the entry that takes children at each level.
    std::vector<std::vector<Entry>*> levels{&m_entries};
    const QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char(':'))) {
            if (line.startsWith(QLatin1String(":Title"), Qt::CaseInsensitive))
                m_title = line.mid(6).trimmed();
            continue;
        }
        qsizetype digits = 0;
        while (digits < line.size() && line[digits].isDigit())
            ++digits;
        if (digits != 1)
            continue;
        const int level = line.left(digits).toInt();
        if (level < 1 || level > kMaxLevel)
            continue;
        Entry entry;
        QString reference;
        SplitEntry(line.mid(digits), &entry.title, &reference);
        // "context@file>window": only the context is ours to follow.
        entry.context = reference.section(QLatin1Char('>'), 0, 0).section(QLatin1Char('@'), 0, 0);
        // A level deeper than its parent allows hangs under the deepest one there is.
        const size_t depth = std::min<size_t>(static_cast<size_t>(level), levels.size());
        levels.resize(depth);
        std::vector<Entry>* siblings = levels.back();
        siblings->push_back(std::move(entry));
        if (siblings->back().context.isEmpty())
            levels.push_back(&siblings->back().children);
    }
}
