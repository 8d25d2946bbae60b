#pragma once

// What Add Folder and the project tree decide about paths, as pure functions.

#include <QString>
#include <QStringList>

// The Java sources and HTML pages (".java", ".html", in any case) in a folder and its
// subfolders, sorted by path. Hidden files and folders (".git") are left out and links
// to folders not followed; only regular files (or links to them) are taken.
QStringList ProjectFilesInFolder(const QString& folder);

// For each path, the part of its folder that tells it apart from the other paths of
// the same file name: the folder's last component, or as many of the last ones as it
// takes; the whole folder from the root ("/src") when even that is needed. Empty for a
// path whose file name no other has.
QStringList DistinguishingFolders(const QStringList& paths);
