#include "BuildTools.h"

#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/BuildSteps.h"
#include "build/CCompilerProcess.h"
#include "build/COutputWnd.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <memory>

ScopedEnv::ScopedEnv(const char* pszName, const QByteArray& value)
    : m_pszName(pszName), m_oldValue(qgetenv(pszName)),
      m_bHadValue(qEnvironmentVariableIsSet(pszName))
{
    // Null and empty differ: a null value removes the variable, an empty one sets it to nothing.
    if (value.isNull())
        qunsetenv(pszName);
    else
        qputenv(pszName, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_bHadValue)
        qputenv(m_pszName, m_oldValue);
    else
        qunsetenv(m_pszName);
}

namespace
{
QByteArray ToolsPath(const QTemporaryDir& dir, bool bOnly)
{
    const QByteArray own = QFile::encodeName(dir.path());
    if (bOnly)
        return own;
    // The own folder comes first, so a script here wins over an installed program of the same
    // name.
    return own + ':' + qgetenv("PATH");
}

int s_nBeeps = 0;
void (*s_pfnPreviousBeep)() = nullptr;
void CountBeep()
{
    ++s_nBeeps;
}
} // namespace

// m_dir is declared before m_path, so the folder exists when PATH is built, and PATH is restored
// before the folder is deleted.
FakeTools::FakeTools(bool bOnly) : m_path("PATH", ToolsPath(m_dir, bOnly)) {}

QString FakeTools::Add(const QString& name, const QByteArray& body)
{
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    WriteFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

BeepCounter::BeepCounter()
{
    s_nBeeps = 0;
    // There is one saved hook and one count for the whole program, so only one counter may live at
    // a time.
    s_pfnPreviousBeep = g_pfnBuildBeep;
    g_pfnBuildBeep = &CountBeep;
}

BeepCounter::~BeepCounter()
{
    g_pfnBuildBeep = s_pfnPreviousBeep;
}

int BeepCounter::Count() const
{
    return s_nBeeps;
}

void BeepCounter::Reset()
{
    s_nBeeps = 0;
}

QString PaneText()
{
    COutputWnd* pPane = g_pMainFrame ? g_pMainFrame->GetOutputWnd() : nullptr;
    if (!pPane)
        return QString();
    QString text = pPane->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool WaitForBuildEnd(int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (g_buildState.m_bBuilding) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        ProcessEvents();
        QThread::msleep(5);
    }
    // One more pass handles events still queued when the flag dropped.
    ProcessEvents();
    return true;
}

QStringList TempFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("tmp*")}, QDir::Files | QDir::Hidden);
}

std::map<QString, QByteArray> ClassFiles(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(root.size())] = ReadFile(path);
    }
    return files;
}

void RemoveClassFiles(const QString& root)
{
    for (const auto& [name, bytes] : ClassFiles(root))
        QFile::remove(root + name);
}

int RunJavac(const QString& dir, const QStringList& args, QByteArray* pOutput)
{
    QTemporaryFile output;
    if (!output.open())
        return -1;
    std::unique_ptr<CCompilerProcess> pJavac =
        CCompilerProcess::Start(QStandardPaths::findExecutable(QStringLiteral("javac")), args, dir,
                                static_cast<int>(output.handle()));
    if (!pJavac)
        return -1;
    pJavac->Wait();
    if (pOutput)
        *pOutput = output.readAll();
    return pJavac->Exit().bSignalled ? -1 : pJavac->Exit().nCode;
}
