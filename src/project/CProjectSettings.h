#pragma once

// What a project keeps beside its .vesk file, which has no room for it: how its main
// class is run (program arguments, options of java, working folder, environment) and
// the libraries (jars and class folders) its sources are compiled and run with. The
// file is NAME.vesk.ini beside NAME.vesk, a small INI file a user may also edit: paths
// inside the project's folder are written relative to it, so the project can be moved
// or handed on with its folder; others (/usr/share/java/...) stay as they are.
//
//   [Project]
//   Folder=/home/jane/todo         where the project was when this was written
//   [Run]
//   Arguments=--name "Jane Doe"    as a shell user quotes them
//   VMOptions=-Xmx256m -ea
//   WorkingFolder=data
//   [Environment]
//   TODO_HOME=/tmp/todo
//   [Libraries]
//   Library1=lib/gson.jar
//   Library2=/usr/share/java/commons-lang3.jar

#include "ShellWords.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class CProjectSettings
{
public:
    // The settings file of the project file at projectPath.
    static QString FilePath(const QString& projectPath);

    // As typed, quoted as for a shell.
    QString m_strArguments;
    QString m_strVMOptions;
    // Absolute; empty: the program runs where the main class's class path begins.
    QString m_strWorkingFolder;
    // NAME=value, in the order given.
    QStringList m_environment;
    // Absolute paths of jars and class folders, in class path order.
    QStringList m_libraries;
    // The project's folder when the file was written; empty when unknown.
    QString m_strSavedFolder;

    bool operator==(const CProjectSettings&) const = default;

    // No setting differs from the defaults (the folder the file was written in aside).
    bool IsDefault() const;

    // The file's text, with the paths inside projectFolder relative to it; and the
    // settings such a text holds, relative paths taken from projectFolder. Lines that
    // are not understood are passed over.
    QByteArray ToText(const QString& projectFolder) const;
    static CProjectSettings FromText(const QByteArray& text, const QString& projectFolder);

    // Reads the settings file of the project at projectPath. A project without one has
    // the defaults; false (with the reason) when the file is there but cannot be read.
    bool Read(const QString& projectPath, QString* pError = nullptr);
    // Writes it, replacing the old one whole. False with the reason in pError.
    bool Write(const QString& projectPath, QString* pError = nullptr) const;

    // What the build and the run take from them.
    QStringList ClassPathEntries() const { return m_libraries; }
    ShellWords ProgramArguments() const { return SplitShellWords(m_strArguments); }
    ShellWords VMOptions() const { return SplitShellWords(m_strVMOptions); }
    // base with the project's variables set (a line "NAME=" sets it empty).
    QProcessEnvironment Environment(const QProcessEnvironment& base) const;
    // The variables' lines that name no variable ("=x", "no equals sign").
    QStringList InvalidEnvironmentLines() const;
};
