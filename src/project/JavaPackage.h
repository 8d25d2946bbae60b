#pragma once

// The package a Java source declares, and the folder its package path begins in (its
// source root). A source in a named package is compiled from its source root, so that
// javac finds the other classes of the program by their packages.

#include <QByteArrayView>
#include <QString>
#include <optional>

// The name in the source's package declaration ("com.acme.app"), read from the first
// declarations with white space, comments and annotations skipped; empty for a source in
// the default package, or when the text does not begin with a well-formed declaration.
QString DeclaredPackage(QByteArrayView text);

// The same for the file at path, of which only the beginning is read; empty when the
// file cannot be read.
QString ReadDeclaredPackage(const QString& path);

// The folder (with its trailing '/') that the package path of the source at sourcePath
// begins in: "/w/src/" for "/w/src/com/acme/app/Main.java" in "com.acme.app". Nothing
// when the source's folders do not end in its package path.
std::optional<QString> SourceRoot(const QString& sourcePath, const QString& package);
