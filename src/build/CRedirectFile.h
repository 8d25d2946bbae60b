#pragma once

// The file that receives a compiler's output: made afresh for every compile, private to
// the user, in the temporary directory. Its name goes as soon as it is made, so that
// nothing is left behind however Vesk ends; the compiler writes and Vesk reads it
// through its descriptor. One object serves every compile of the process.

#include <QByteArray>
#include <QString>
#include <optional>

class CRedirectFile
{
public:
    CRedirectFile() = default;
    ~CRedirectFile();
    CRedirectFile(const CRedirectFile&) = delete;
    CRedirectFile& operator=(const CRedirectFile&) = delete;

    // Makes a new, empty file "tmp....tmp" in QDir::tempPath(), created exclusively and
    // readable and writable by the user only, keeps it open and removes its name. False
    // when none can be made; there is no fixed name to fall back on.
    bool Create();
    // After a Create that failed: the folder it was to be made in, and why it could not
    // be, as a sentence.
    const QString& GetFailedFolder() const { return m_strFailedFolder; }
    const QString& GetFailure() const { return m_strFailure; }
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor that the compiler's output goes to; -1 when closed.
    int Handle() const { return m_fd; }
    const QString& GetFilePath() const { return m_strPath; }

    // The file's length in bytes, -1 when it cannot be had.
    qint64 GetLength() const;
    // The first nLength bytes from the start of the file; nothing when the read fails.
    // Throws std::bad_alloc when there is no memory for them.
    std::optional<QByteArray> Read(qint64 nLength) const { return ReadAt(0, nLength); }
    // nLength bytes from nOffset (fewer at the end of the file).
    std::optional<QByteArray> ReadAt(qint64 nOffset, qint64 nLength) const;

    void Close();
    // Closes the file, whose name went when it was made: the file is gone then.
    void Remove();

private:
    int m_fd = -1;
    QString m_strPath;
    QString m_strFailedFolder;
    QString m_strFailure;
};

extern CRedirectFile g_redirectFile;
