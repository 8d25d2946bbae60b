#include "RunInTerminal.h"
#include "resources/Resource.h"

#include "framework/StringTable.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace
{
const char kShell[] = "/bin/sh";
// $1 is the program, the rest its arguments.
const char kKeepOpenScript[] = "\"$@\"\n"
                               "status=$?\n"
                               "echo\n"
                               "echo \"$1 ended with exit code $status.\"\n"
                               "printf 'Press Enter to close this window. '\n"
                               "read reply\n";
const char* const kKnownTerminals[] = {"x-terminal-emulator", "konsole", "gnome-terminal",
                                       "xfce4-terminal", "xterm"};
} // namespace

QStringList TerminalCandidates()
{
    QStringList names;
    const QString fromEnvironment = qEnvironmentVariable("TERMINAL").trimmed();
    if (!fromEnvironment.isEmpty())
        names << fromEnvironment;
    for (const char* pszName : kKnownTerminals)
        names << QString::fromLatin1(pszName);
    return names;
}

QStringList TerminalArguments(const QString& terminal, const QString& title,
                              const QStringList& command)
{
    // Only the last part of the path decides the form, so "/usr/bin/xterm" in $TERMINAL is treated
    // as xterm.
    const QString name = QFileInfo(terminal).fileName();
    if (name == u"gnome-terminal")
        return QStringList{QStringLiteral("--")} + command;
    if (name == u"xfce4-terminal")
        return QStringList{QStringLiteral("-x")} + command;
    if (name == u"konsole")
        return QStringList{QStringLiteral("-e")} + command;
    // Only these two are given the title; the other forms leave it out.
    if (name == u"x-terminal-emulator" || name == u"xterm")
        return QStringList{QStringLiteral("-T"), title, QStringLiteral("-e")} + command;
    return QStringList{QStringLiteral("-e")} + command;
}

QStringList KeepOpenCommand(const QString& program, const QStringList& args)
{
    // After -c and the script, sh takes the next word as $0, which is why the shell's name appears
    // twice. The program then becomes $1 and "$@" covers it and its arguments, each kept as one
    // word even with blanks in it. Without the second name the program would land in $0 and drop
    // out of "$@".
    return QStringList{QString::fromLatin1(kShell), QStringLiteral("-c"),
                       QString::fromLatin1(kKeepOpenScript), QString::fromLatin1(kShell), program} +
           args;
}

TerminalRunResult RunInTerminal(const QString& program, const QStringList& args,
                                const QString& workDir, const QString& title,
                                const std::optional<QProcessEnvironment>& environment)
{
    TerminalRunResult result;
    const QStringList command = KeepOpenCommand(program, args);
    for (const QString& candidate : TerminalCandidates()) {
        result.tried << candidate;
        const QString path = QStandardPaths::findExecutable(candidate);
        if (path.isEmpty())
            continue;
        QProcess terminal;
        terminal.setProgram(path);
        terminal.setArguments(TerminalArguments(candidate, title, command));
        terminal.setWorkingDirectory(workDir);
        if (environment)
            terminal.setProcessEnvironment(*environment);
        if (terminal.startDetached()) {
            result.status = TerminalRun::Started;
            return result;
        }
    }
    result.status = TerminalRun::NoTerminal;
    return result;
}

QString NoTerminalMessage(const QStringList& tried)
{
    return AfxLoadString(IDS_NO_TERMINAL).arg(tried.join(QStringLiteral(", ")));
}
