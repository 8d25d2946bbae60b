#pragma once

// Files that come from outside the program as URLs (dragged from a file manager): their
// local paths, and whether a drag carries any.

#include <QStringList>

class QMimeData;

// The local files among the URLs of pData, in their order; empty when there are none.
QStringList AfxDroppedFiles(const QMimeData* pData);
