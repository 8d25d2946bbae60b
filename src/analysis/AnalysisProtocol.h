#pragma once

// The words of the analysis service's pipes (its Java side is service/AnalysisService.java):
// a request is a line "<verb> <id> <count>" and count fields, each its length in bytes on
// a line and then its UTF-8 bytes and a line end; a reply's payload is records, one a
// line, of fields separated by tabs, with backslash, tab, line feed and carriage return
// escaped. Pure functions, tested on their own.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace AnalysisProtocol
{
QByteArray EncodeRequest(const QByteArray& verb, quint64 nId, const QStringList& fields);
// The records of a reply's payload; a field's escapes undone.
QList<QStringList> ParseRecords(const QByteArray& payload);
QString Unescape(QStringView field);

// Whether word matches what was typed as a completion list narrows: a prefix in any
// case, or camel-case humps ("gSV" for getSelectedValue, "NPE" for
// NullPointerException). 2: a prefix in the same case, 1: a prefix in another case or
// humps, 0: no match.
int MatchRank(QStringView word, QStringView typed);
} // namespace AnalysisProtocol
