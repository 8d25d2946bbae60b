#pragma once

// What the debugger reports of a program: its frames, its variables, where it stopped,
// and the breakpoints it is given. Sources are named by their path from the source root
// ("com/acme/Main.java"), lines from 1, as the class files name them.

#include <QString>
#include <QtGlobal>

#include <vector>

struct DebugFrame {
    int nIndex = 0;
    QString className;
    QString method;
    QString source;
    int nLine = 0;
};

struct DebugVariable {
    qint64 nId = 0; // the object's id for Expand and toString(); 0 for a primitive
    QString name;
    QString type;
    QString value;
    bool bExpandable = false;
};

struct DebugThread {
    qint64 nId = 0;
    QString name;
    QString state;         // "running", "sleeping", "waiting", ...
    bool bStopped = false; // the thread that stopped at the breakpoint, step, ...
};

struct DebugStop {
    QString reason; // "breakpoint", "step", "exception", "pause"
    QString thread; // the stopped thread's name, once the threads are listed
    QString source;
    int nLine = 0;
    QString detail;                 // the breakpoint's id, or the exception's class
    std::vector<DebugFrame> frames; // the stopped thread's
    qint64 nThread = 0;
    std::vector<DebugThread> threads; // all of the program's
};

struct DebugBreakpoint {
    int nId = 0;
    QString source;
    int nLine = 0;
    QString condition; // a Java boolean expression, or empty
    int nHits = 0;     // stop at the nth hit only; 0: at every hit
};

// A field of a line between Vesk and the debugger's service: backslash, tab, line feed
// and carriage return escaped.
QString EscapeDebugField(const QString& text);
// A line's fields, unescaped.
QStringList SplitDebugLine(const QString& line);
