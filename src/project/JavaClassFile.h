#pragma once

// What New Class writes: a Java type's file under its source root, as pure functions.

#include <QString>

enum class JavaTypeKind { Class, Interface, Enum, Record };

// A name javac takes for a type or a package part: a Java letter, then letters and
// digits, and no keyword.
bool IsJavaIdentifier(const QString& name);
// "", or names of that kind joined by dots.
bool IsJavaPackageName(const QString& package);

// The text of a new source: its package line (none for the default package), and an
// empty body, with a main method when asked, indented by indent. Lines end in LF.
QByteArray NewTypeText(const QString& package, const QString& name, JavaTypeKind kind,
                       bool bMainMethod, const QString& indent);

// Where the source of name in package goes below root (a folder with its '/').
QString NewTypePath(const QString& root, const QString& package, const QString& name);
