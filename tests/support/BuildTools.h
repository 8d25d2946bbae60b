#pragma once

// What the build and run tests share: stand-in tools on a PATH of the test's own,
// environment variables set for a test's duration, the beeps at the end of a build, and
// the output pane's text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

// Sets (or with a null value unsets) an environment variable; the old value comes back
// when the object goes.
class ScopedEnv
{
public:
    ScopedEnv(const char* pszName, const QByteArray& value);
    ~ScopedEnv();

private:
    const char* m_pszName;
    QByteArray m_oldValue;
    bool m_bHadValue;
};

// A directory of small sh scripts that stand in for the development kit's programs or
// a terminal. With bOnly the directory is all of PATH; otherwise it comes before the
// rest of PATH.
class FakeTools
{
public:
    explicit FakeTools(bool bOnly = false);
    QString Path() const { return m_dir.path(); }
    // Writes an executable "#!/bin/sh" script named name with the given body.
    QString Add(const QString& name, const QByteArray& body);

private:
    QTemporaryDir m_dir;
    ScopedEnv m_path;
};

// Counts the beeps at the ends of builds while it lives.
class BeepCounter
{
public:
    BeepCounter();
    ~BeepCounter();
    int Count() const;
    void Reset();
};

// The output pane's text with its CR LF line ends shown as LF.
QString PaneText();
// Waits (handling events) until no build is in progress.
bool WaitForBuildEnd(int nTimeoutMs = 60000);
// The files whose name begins with "tmp" in a directory.
QStringList TempFiles(const QString& dir);
// Every class file under root (a path ending in '/'), by its path below root, with its
// bytes; and the same files removed, for a build from sources alone.
std::map<QString, QByteArray> ClassFiles(const QString& root);
void RemoveClassFiles(const QString& root);
// Runs javac with args in dir as the build does (QProcess's way of starting a child is
// not one that ThreadSanitizer follows); its exit status, -1 when it did not start.
int RunJavac(const QString& dir, const QStringList& args, QByteArray* pOutput = nullptr);
