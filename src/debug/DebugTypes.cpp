#include "DebugTypes.h"

#include <QStringList>

QString EscapeDebugField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QStringList SplitDebugLine(const QString& line)
{
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\t') {
            fields << field;
            field.clear();
        } else if (c == u'\\' && i + 1 < line.size()) {
            const QChar n = line[++i];
            field += n == u't'   ? QChar(u'\t')
                     : n == u'n' ? QChar(u'\n')
                     : n == u'r' ? QChar(u'\r')
                                 : n;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}
