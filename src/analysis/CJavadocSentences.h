#pragma once

// The first sentence of a type's or a member's documentation in a javadoc folder (the
// help file of Help Setup when it is one): the type's page found by its binary name, in
// the folder or in the folder of its module, read once and kept.

#include <QHash>
#include <QString>
#include <QStringList>

class CJavadocSentences
{
public:
    // helpPath: a javadoc folder or a page in it (anything else documents nothing);
    // binaryName: "java.util.Map$Entry"; anchor: the member's, empty for the type.
    QString Sentence(const QString& helpPath, const QString& binaryName, const QString& anchor);
    // The javadoc folder of a help path, or empty when it is not one.
    static QString JavadocFolder(const QString& helpPath);
    // The page of a type in folder, or empty when the folder has none.
    QString TypePage(const QString& folder, const QString& binaryName);

private:
    // The most pages kept.
    static constexpr int kMaxPages = 64;
    QString m_folder;
    QStringList m_moduleFolders;                     // of m_folder
    QHash<QString, QHash<QString, QString>> m_pages; // page path to anchor to sentence
};
