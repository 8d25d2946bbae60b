#include "OtherUser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>

bool RunCurrentTestAsOtherUser(QString* pOutput, QString* pSkip)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *pSkip = QStringLiteral("needs a user other than root, and setpriv is not installed");
        return false;
    }
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        function += QLatin1Char(':') + QString::fromLatin1(tag);
    const QString id = QString::number(kOtherUserId);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A working folder the other user may enter; the test makes its own files.
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The recovery copies of its saves in place go where that user may make a folder.
    QTemporaryDir state;
    ::chmod(QFile::encodeName(state.path()).constData(), 01777);
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    child.setProcessEnvironment(env);
    child.start(setpriv, {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                          QStringLiteral("--clear-groups"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), function});
    if (!child.waitForStarted(30000)) {
        *pSkip = QStringLiteral("cannot start setpriv: %1").arg(child.errorString());
        return false;
    }
    child.waitForFinished(300000);
    *pOutput = QString::fromLocal8Bit(child.readAll());
    if (pOutput->contains(QLatin1String("setpriv: "))) {
        *pSkip = QStringLiteral("cannot change to user %1: %2").arg(id, pOutput->trimmed());
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
