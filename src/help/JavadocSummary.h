#pragma once

// The first sentences of a javadoc class page: of the type's own description and of each
// member that its summary tables (or, failing them, its details) describe, by the member's
// anchor on the page ("println(java.lang.String)", "<init>(int)"; the type under an empty
// anchor). Read from the page's bytes, as javadoc 8 to 17 write them.

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace JavadocSummary
{
QHash<QString, QString> FirstSentences(QByteArrayView html);
// The first sentence of a text: up to the first '.' followed by white space, or all of it.
QString FirstSentence(const QString& text);
} // namespace JavadocSummary
