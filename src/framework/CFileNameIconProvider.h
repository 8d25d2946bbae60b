#pragma once

// Icons and types of the files a file dialog lists, taken from their names and kinds
// alone. Qt's own provider asks the MIME database, which reads a file's first bytes
// when its name says too little: the open of a named pipe waits for a writer, and a
// read of some files (/proc/kmsg, a pipe with a silent writer) never returns, which
// freezes the dialog for good. This one only ever stats a file.

#include <QFileIconProvider>
#include <QMimeDatabase>

class QFileDialog;

class CFileNameIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // Gives the dialog a provider of this kind, which lives as long as the program.
    static void UseFor(QFileDialog& dialog);

private:
    QMimeDatabase m_mimes;
};
