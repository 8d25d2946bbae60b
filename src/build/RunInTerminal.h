#pragma once

// Starting a program of the development kit in a terminal window of its own. The
// terminal is the first found of $TERMINAL, x-terminal-emulator, konsole,
// gnome-terminal, xfce4-terminal and xterm. The program runs under a small sh script
// that gets its name and its one argument as positional parameters (never as script
// text), says how it ended and waits for Enter, so the window stays open.

#include <QString>
#include <QStringList>

enum class TerminalRun {
    Started,
    ProgramMissing, // the program is not on PATH
    NoTerminal,     // no terminal could be started
};

struct TerminalRunResult {
    TerminalRun status = TerminalRun::NoTerminal;
    QStringList tried; // the terminals looked for, in order
};

// The terminals to look for, in order: $TERMINAL first when it is set.
QStringList TerminalCandidates();

// The arguments that make terminal run command, by the terminal's own convention;
// an unknown terminal gets the x-terminal-emulator form (-e, the command last).
QStringList TerminalArguments(const QString& terminal, const QString& title,
                              const QStringList& command);

// The command that runs program with argument, then reports its end and waits for
// Enter.
QStringList KeepOpenCommand(const QString& program, const QString& argument);

TerminalRunResult RunInTerminal(const QString& program, const QString& argument,
                                const QString& workDir);

// The output pane's line for a run that found no terminal.
QString NoTerminalMessage(const QStringList& tried);
