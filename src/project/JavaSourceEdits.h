#pragma once

// What Rename and Move change in a Java source's text, as pure functions: the places of
// a type's declaration, its constructors, the package declaration and the imports, read
// with comments, strings and character literals skipped, and the edits made from them.
// Offsets are UTF-16 units of the text, as Java's tools count them.

#include <QString>

#include <optional>
#include <vector>

struct SourceEdit {
    qsizetype nStart = 0;
    qsizetype nLength = 0;
    QString text;
    bool operator==(const SourceEdit&) const = default;
};

// The text with the edits made; an edit that overlaps one before it is left out.
QString ApplySourceEdits(const QString& text, std::vector<SourceEdit> edits);

// For each unit of the text, whether it is code: not in a comment, a string, a text
// block or a character literal.
std::vector<bool> JavaCodeMask(const QString& text);

// The offsets where word stands as a whole identifier in the code.
std::vector<qsizetype> JavaWordOffsets(const QString& text, const QString& word);

// The offset of name in the declaration of the top-level type of that name (after
// class, interface, enum, record or @interface, outside every brace); none when the
// text declares no such type.
std::optional<qsizetype> TopLevelTypeNameOffset(const QString& text, const QString& name);

// The names of the top-level type's constructors: name followed by '(' directly in its
// body, not after "new" or a '.'.
std::vector<qsizetype> ConstructorNameOffsets(const QString& text, const QString& name);

// The package declaration "package a.b;" from its keyword to its ';', or none.
struct PackageDeclaration {
    qsizetype nStart = 0;
    qsizetype nLength = 0;
    QString name;
};
std::optional<PackageDeclaration> FindPackageDeclaration(const QString& text);

// The edit that makes the text declare package (none for the default package): the
// declaration replaced, put at the head, or taken out.
std::optional<SourceEdit> PackageEdit(const QString& text, const QString& package);

// Whether the text imports qualifiedName by its own import (not by a '*').
bool ImportsType(const QString& text, const QString& qualifiedName);

// The edit that adds "import qualifiedName;" after the last import, or after the package
// declaration, or at the head, in the line ends the text uses.
SourceEdit ImportEdit(const QString& text, const QString& qualifiedName);

// The line end the text uses first: "\r\n", "\r" or "\n" (the default).
QString LineEndOf(const QString& text);
