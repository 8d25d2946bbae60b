#pragma once

// What the places in editors need of the application: its open editors and opening a
// file as File Open does (the document template is the application's). The main window
// implements it; tests may give one of their own.

#include <QString>
#include <QStringList>

#include <vector>

class CDravoltView;

class IEditorRegistry
{
public:
    virtual ~IEditorRegistry() = default;

    // The open editors that still have their window, in the registry's order.
    virtual std::vector<CDravoltView*> Editors() const = 0;
    // Opens a file in an editor as File Open does; false when it was refused.
    virtual bool OpenDocumentFile(const QString& path) = 0;
    // The full paths of the open project's files, head to tail; empty without a project.
    virtual QStringList ProjectFiles() = 0;
    // The build's Compile of the editor's file (the editor's own Compile command).
    virtual void Compile(CDravoltView* pView) = 0;
};
