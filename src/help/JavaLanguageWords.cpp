#include "JavaLanguageWords.h"

#include <QSet>

bool IsJavaLanguageWord(const QString& word)
{
    static const QSet<QString> kWords = [] {
        QSet<QString> words;
        for (const char* pWord :
             {"abstract", "assert",     "boolean",    "break",     "byte",     "case",
              "catch",    "char",       "class",      "const",     "continue", "default",
              "do",       "double",     "else",       "enum",      "extends",  "final",
              "finally",  "float",      "for",        "goto",      "if",       "implements",
              "import",   "instanceof", "int",        "interface", "long",     "native",
              "new",      "package",    "private",    "protected", "public",   "return",
              "short",    "static",     "strictfp",   "super",     "switch",   "synchronized",
              "this",     "throw",      "throws",     "transient", "try",      "void",
              "volatile", "while",      "_",          "var",       "yield",    "record",
              "sealed",   "permits",    "non-sealed", "true",      "false",    "null"})
            words.insert(QString::fromLatin1(pWord));
        return words;
    }();
    // The language's words are all lower case; "Record" or "NULL" name something else.
    return kWords.contains(word);
}
