#pragma once

// Starting a program of the development kit in a terminal window of its own. The
// terminal is the first found of $TERMINAL, x-terminal-emulator, konsole,
// gnome-terminal, xfce4-terminal and xterm. The program runs under a small sh script
// that gets its path and its arguments as positional parameters (never as script
// text), says how it ended and waits for Enter, so the window stays open.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

enum class TerminalRun {
    Started,
    NoTerminal, // no terminal could be started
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

// The command that runs program with args, then reports its end and waits for Enter.
QStringList KeepOpenCommand(const QString& program, const QStringList& args);

// Runs program (a path) with args in workDir, in a terminal window with title; with
// environment, the terminal and so the program get it instead of Vesk's own.
TerminalRunResult RunInTerminal(const QString& program, const QStringList& args,
                                const QString& workDir, const QString& title,
                                const std::optional<QProcessEnvironment>& environment = {});

// The output pane's line for a run that found no terminal.
QString NoTerminalMessage(const QStringList& tried);
