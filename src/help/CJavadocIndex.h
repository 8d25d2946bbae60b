#pragma once

// The indexes javadoc writes, read from their bytes: the search indexes of JDK 9 and later
// (type-search-index.js and its kin, a JavaScript array of small objects), and the index
// pages of JDK 8 and earlier (index-all.html, index-files/index-N.html) with the class list
// (allclasses-frame.html).

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <vector>

class CJavadocIndex
{
public:
    enum class Kind { Module, Package, Type, Member, Tag };

    struct Entry {
        Kind kind = Kind::Type;
        QString label;       // as the index shows it: "println(String)", "Greeter.Inner"
        QString keyword;     // the name it is looked up by: "println", "Inner"
        QString context;     // where it belongs: "demo.Greeter", or the index's description
        QString packageName; // the package of a type, member or package
        QString url;         // relative to the javadoc folder, with its anchor
        QString title;       // for a list of topics: "println(String) in demo.Greeter"
    };

    // One search index; kind says which. Types and members without a module of their own
    // take the module of their package from packageModules (package name to module).
    static std::vector<Entry> ParseSearchIndex(QByteArrayView script, Kind kind,
                                               const QHash<QString, QString>& packageModules);
    // Package name to module name, from the entries of the package index.
    static QHash<QString, QString> PackageModules(QByteArrayView packageIndexScript);

    // An index page; pageFolder is the page's folder relative to the javadoc folder ("" or
    // "index-files/"), against which its links are resolved.
    static std::vector<Entry> ParseIndexPage(QByteArrayView html, const QString& pageFolder);
    // A list of all classes (allclasses-frame.html, allclasses-noframe.html).
    static std::vector<Entry> ParseClassList(QByteArrayView html, const QString& pageFolder);

    // "println(String)" -> "println"; "Greeter.Inner" -> "Inner".
    static QString KeywordOf(const QString& label);
};
