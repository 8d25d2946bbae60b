#pragma once

// Things that are not regular files, for the rows of data-driven tests: a named pipe,
// a device node, a folder, a socket, and symbolic links to each, made in a temporary
// folder of their own.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

class SpecialFiles
{
public:
    SpecialFiles();
    ~SpecialFiles();

    // The kinds, as row names.
    static QStringList Kinds();
    // Adds the column "kind" and one row per kind.
    static void AddRows();

    // The path of a kind, made on first use; empty when it cannot be made here, with
    // the reason in *pWhyNot.
    QString Path(const QString& kind, QString* pWhyNot = nullptr);
    // The same at a path of the caller's; a link's target is made in the own folder.
    QString MakeAt(const QString& kind, const QString& path, QString* pWhyNot = nullptr);
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::vector<int> m_sockets;
};

// Ends the test program when it is still alive after nSeconds: a reader that waits on a
// named pipe would otherwise hold the test until CTest gives up on it.
class HangGuard
{
public:
    explicit HangGuard(unsigned nSeconds = 60);
    ~HangGuard();
};

// QSKIP with the reason when the kind of the current row cannot be made.
#define SPECIAL_FILE_OR_SKIP(files, kind, path)                                                    \
    QString path;                                                                                  \
    {                                                                                              \
        QString whyNot_;                                                                           \
        path = (files).Path(kind, &whyNot_);                                                       \
        if (path.isEmpty())                                                                        \
            QSKIP(qPrintable(whyNot_));                                                            \
    }
