#pragma once

// Export Jar: the project's class files in a jar whose manifest names the main class and
// lists the libraries, made with the development kit's jar tool.

#include <QString>
#include <QStringList>

#include <vector>

// The manifest's text: Main-Class, and Class-Path with each library as a URL relative to
// the jar's folder where it lies below it, else by its full path; a folder ends in '/'.
// Lines are cut at 72 bytes, as the manifest's form wants.
QByteArray JarManifest(const QString& mainClass, const QStringList& libraries,
                       const QString& jarFolder);

// The class files of a set of sources: for each source, the folder its class path begins
// in (its source root) and the class files of its folder below that root, relative to it.
struct JarClassFolder {
    QString root; // with its trailing '/'
    QStringList files;
};
std::vector<JarClassFolder> JarClassFiles(const QStringList& sources);

// The arguments of jar that make jarPath from the manifest file and the class files.
QStringList JarArguments(const QString& jarPath, const QString& manifestPath,
                         const std::vector<JarClassFolder>& folders);
