#pragma once

// What the benchmark programs share: the figures of a series of runs, a file written
// for a run, a program timed to its end, the wait for a build's end as the program's own
// event loop waits, and the session a benchmark runs the program in.

#include "build/BuildState.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The value that the given fraction of the runs stays at or below (0.9: the 90th
// percentile).
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

// Writes a file, making its folders; a benchmark that cannot write its input stops.
inline void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A program run in dir, from its start to its end, in milliseconds.
inline double TimeProcess(const QString& program, const QString& dir, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

// The event loop runs as the program's own does, woken by the build's messages.
inline void WaitForBuildEnd()
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&loop] {
        if (!g_buildState.m_bBuilding)
            loop.quit();
    });
    check.start(1);
    if (g_buildState.m_bBuilding)
        loop.exec();
}

// The program's settings in a folder of the run's own, and the offscreen platform unless
// an X server (or another platform) is given. Before the QApplication is made.
inline void UseOwnSession(const QTemporaryDir& config)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty()
                                   ? "offscreen"
                                   : qgetenv("QT_QPA_PLATFORM"));
}
