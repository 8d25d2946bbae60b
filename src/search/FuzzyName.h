#pragma once

// The fuzzy rule of Go to File: the typed characters must come in the file's name in
// their order, case not counted ("StrUt" is in "StringUtils.java"). Names where they
// fall on starts of words (the name's start, a capital after a small letter, after
// '_', '-', '.' or a digit run) and in runs score higher.

#include <QString>
#include <QStringList>

// The score of name for typed (higher is better), -1 when it does not match. An empty
// typed text matches every name with 0.
int FuzzyNameScore(QStringView typed, QStringView name);

// The paths whose file names match typed, best first (then shorter names, then by
// path), at most nMax of them.
QStringList FuzzyNameMatches(const QString& typed, const QStringList& paths, int nMax = 200);
