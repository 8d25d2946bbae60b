#pragma once

// A disk that fills up: a small memory file system mounted in a temporary folder for
// the life of the object. Mounting needs root; elsewhere Path() is empty and WhyNot()
// says why.

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 nBytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString Path() const { return m_bMounted ? m_dir.path() : QString(); }
    QString WhyNot() const { return m_strWhyNot; }
    // Fills what is left with one file, so that the next byte written fails.
    bool Fill();

private:
    QTemporaryDir m_dir;
    bool m_bMounted = false;
    QString m_strWhyNot;
};
