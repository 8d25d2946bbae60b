#pragma once

// Time since this process was started, in seconds, for benchmarks that measure a
// program's start as a user sees it.

#include <QFile>
#include <ctime>
#include <unistd.h>

inline double SecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Field 22 (start time in clock ticks since boot) comes after the command in
    // parentheses, which may itself hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = now.tv_sec + now.tv_nsec / 1e9;
    return nowSeconds - startTicks / sysconf(_SC_CLK_TCK);
}
