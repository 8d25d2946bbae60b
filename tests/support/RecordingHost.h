#pragma once

// A host for the build that records what the build asks of the main window, and hands
// the build's posted messages back to it, as the main window does.

#include "build/IBuildHost.h"
#include "project/CProject.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class CBuildEngine;

class RecordingHost : public QObject, public IBuildHost
{
public:
    RecordingHost();
    ~RecordingHost() override;

    // The build under test; its messages go to it.
    CBuildEngine* pEngine = nullptr;

    QString pane;                                  // every text appended, in order
    QList<QPair<QString, QString>> compilerOutput; // the messages and their folder
    QStringList statuses;                          // the status texts set
    QStringList opened;                            // the paths OpenEditor was asked for
    QStringList editorPaths;                       // what EditorPaths answers
    int nBeeps = 0;
    int nClosePosted = 0;
    bool bSaveSucceeds = true;
    CProject project;

    // Waits (handling events) until no build is in progress.
    bool WaitForBuildEnd(int nTimeoutMs = 60000);
    // The project open with these files, its main class a file's name (none if empty).
    void OpenProject(const QStringList& files, const QString& mainClass = QString());

    void AppendOutput(const QString& text) override;
    // Reads the text's lines with javac's toolchain, as the pane does.
    std::vector<MessageRecord> AppendCompilerOutput(const QString& text,
                                                    const QString& workDir) override;
    void ShowOutput() override {}
    void ClearOutput() override;
    COutputWnd* GetOutputWnd() const override { return nullptr; }
    void SetBuildStatus(const QString& text) override;
    QStringList EditorPaths() override { return editorPaths; }
    CDravoltView* ActiveEditor() override { return nullptr; }
    CDravoltView* FindEditor(const QString&) override { return nullptr; }
    CDravoltView* OpenEditor(const QString& path) override;
    CDravoltView* FindOrOpenEditor(const QString& name) override;
    bool SaveModifiedEditors() override { return bSaveSucceeds; }
    CProject* Project() override { return &project; }
    QObject* NotifyWindow() override { return this; }
    void Beep() override { ++nBeeps; }

protected:
    bool event(QEvent* event) override;
};
