#pragma once

// Just enough HTML for javadoc pages: attributes of tags, entities, and the plain text of
// a page or of the part of it that an anchor names.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace HtmlText
{

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString Decode(QByteArrayView bytes);

QString DecodeEntities(QStringView text);

// The value of an attribute in the text of a start tag ("<a href=... title=...>"), with its
// entities decoded; a null string when the tag has no such attribute.
QString Attribute(QStringView tag, QStringView name);

// The tags removed, entities decoded and white space collapsed to single spaces.
QString InlineText(QStringView html);

// The readable text of a page. With an anchor, only the part that begins at the element of
// that id (or the <a> of that name) and ends with it (or at the next anchor).
QString PageText(const QString& html, const QString& anchor);

// A javadoc page as the viewer shows it: its title and its main content (without the
// navigation bars, scripts and the notice shown when scripts do not run), the summary
// tables that pages lay out with style sheets written as HTML tables.
QString ReadablePage(const QString& html);

} // namespace HtmlText
