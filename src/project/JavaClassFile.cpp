#include "JavaClassFile.h"

#include <QStringList>

namespace
{
const char* const kKeywords[] = {
    "abstract", "assert", "boolean",    "break",     "byte",       "case",      "catch",
    "char",     "class",  "const",      "continue",  "default",    "do",        "double",
    "else",     "enum",   "extends",    "final",     "finally",    "float",     "for",
    "goto",     "if",     "implements", "import",    "instanceof", "int",       "interface",
    "long",     "native", "new",        "package",   "private",    "protected", "public",
    "return",   "short",  "static",     "strictfp",  "super",      "switch",    "synchronized",
    "this",     "throw",  "throws",     "transient", "try",        "void",      "volatile",
    "while",    "true",   "false",      "null",      "_",          "record",    "var",
    "yield",    "sealed", "permits",    "non-sealed"};

const char* KindWord(JavaTypeKind kind)
{
    switch (kind) {
    case JavaTypeKind::Interface:
        return "interface";
    case JavaTypeKind::Enum:
        return "enum";
    case JavaTypeKind::Record:
        return "record";
    case JavaTypeKind::Class:
        break;
    }
    return "class";
}
} // namespace

bool IsJavaIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const char* pszKeyword : kKeywords) {
        if (name == QLatin1String(pszKeyword))
            return false;
    }
    const QChar first = name[0];
    if (!first.isLetter() && first != u'_' && first != u'$')
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$')
            return false;
    }
    return true;
}

bool IsJavaPackageName(const QString& package)
{
    if (package.isEmpty())
        return true;
    for (const QString& part : package.split(u'.')) {
        if (!IsJavaIdentifier(part))
            return false;
    }
    return true;
}

QByteArray NewTypeText(const QString& package, const QString& name, JavaTypeKind kind,
                       bool bMainMethod, const QString& indent)
{
    QString text;
    if (!package.isEmpty())
        text += QStringLiteral("package %1;\n\n").arg(package);
    text += QStringLiteral("public %1 %2%3 {\n")
                .arg(QLatin1String(KindWord(kind)), name,
                     kind == JavaTypeKind::Record ? QStringLiteral("()") : QString());
    if (bMainMethod) {
        // An enum's members come after its constants, here none.
        if (kind == JavaTypeKind::Enum)
            text += indent + QStringLiteral(";\n\n");
        text += indent + QStringLiteral("public static void main(String[] args) {\n") + indent +
                QStringLiteral("}\n");
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

QString NewTypePath(const QString& root, const QString& package, const QString& name)
{
    QString folder = root;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!package.isEmpty())
        folder += QString(package).replace(u'.', u'/') + u'/';
    return folder + name + QStringLiteral(".java");
}
