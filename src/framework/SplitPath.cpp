/*
 * Cuts a path after its last slash and the rest before its last dot, so that the parts joined
 * again give the path.
 */
#include "SplitPath.h"

SplitPathResult SplitPath(const QString& path)
{
    SplitPathResult parts;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1: left(0) is empty and mid(0) below takes the whole path.
    parts.dir = path.left(slash + 1);
    const QString rest = path.mid(slash + 1);
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        parts.fname = rest;
    } else {
        parts.fname = rest.left(dot);
        parts.ext = rest.mid(dot);
    }
    return parts;
}

bool ExtEquals(const QString& ext, const char* expected)
{
    return ext.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}
