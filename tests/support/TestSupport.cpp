#include "TestSupport.h"

#include "build/BuildState.h"
#include "framework/CCmdUI.h"
#include "project/CProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

ScopedConfigHome::ScopedConfigHome()
    : m_oldValue(qgetenv("XDG_CONFIG_HOME")),
      m_bHadValue(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (m_bHadValue)
        qputenv("XDG_CONFIG_HOME", m_oldValue);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void ScopedConfigHome::WriteProfile(const QByteArray& ini) const
{
    WriteFile(ProfilePath(), ini);
}

QByteArray ScopedConfigHome::ReadProfile() const
{
    return ReadFile(ProfilePath());
}

AppFixture::AppFixture() : m_app(std::make_unique<CDravoltApp>()) {}

AppFixture::~AppFixture()
{
    if (!m_bExited && g_pApp)
        Exit();
    m_app.reset();
    ProcessEvents();
}

bool AppFixture::Start()
{
    const bool bStarted = m_app->InitInstance() != FALSE;
    ProcessEvents();
    return bStarted;
}

bool AppFixture::Close()
{
    QPointer<CMainFrame> frame = g_pMainFrame;
    if (!frame)
        return true;
    frame->close();
    ProcessEvents();
    return frame.isNull();
}

void AppFixture::Exit()
{
    m_bExited = true;
    m_app->ExitInstance();
}

void AppFixture::Command(UINT nID)
{
    QVERIFY2(IsEnabled(nID),
             qPrintable(QStringLiteral("command 0x%1 is disabled").arg(nID, 0, 16)));
    g_pMainFrame->ExecuteCommand(nID);
    ProcessEvents();
}

bool AppFixture::IsEnabled(UINT nID)
{
    CCmdUI state(nID);
    if (!g_pMainFrame || !g_pMainFrame->RouteCmdMsg(nID, &state))
        return false;
    return state.IsEnabled();
}

bool AppFixture::IsChecked(UINT nID)
{
    CCmdUI state(nID);
    if (!g_pMainFrame || !g_pMainFrame->RouteCmdMsg(nID, &state))
        return false;
    return state.IsChecked();
}

void ProcessEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray ShortString(const QByteArray& text)
{
    return char(text.size()) + text;
}

QByteArray ProjectBytes(const QStringList& files, const QString& mainClass, const QString& mainHTML)
{
    QByteArray bytes = QByteArray::fromHex("02000000");
    bytes.append(char(files.size())).append('\0');
    for (const QString& file : files)
        bytes.append(ShortString(QFile::encodeName(file)));
    return bytes + ShortString(QFile::encodeName(mainClass)) +
           ShortString(QFile::encodeName(mainHTML));
}

QStringList ProjectEntries(CProject& project)
{
    QStringList entries;
    for (POSITION pos = project.m_fileList.GetHeadPosition(); pos;)
        entries << project.m_fileList.GetNext(pos);
    return entries;
}

BuildInProgress::BuildInProgress(bool bOn)
{
    g_buildState.m_bBuilding = bOn;
}

BuildInProgress::~BuildInProgress()
{
    g_buildState.Reset();
}
