#pragma once

// What the help commands ask of the rest of the system: the help file the user chose,
// the window that owns the help viewer and the Help menu's dialogs, and those dialogs,
// which the application shell keeps (Help Setup stores the path it is left with). The
// application answers.

#include <QString>
#include <memory>

class CDialog;
class QWidget;

enum class HelpDialog { Setup, About, Support };

class IHelpHost
{
public:
    virtual ~IHelpHost() = default;

    // The help file's path as it is set now (empty when none is).
    virtual QString HelpPath() const = 0;
    // The main window, or null.
    virtual QWidget* HelpOwner() = 0;
    // The dialog of that kind, with pOwner as its parent; the command shows it.
    virtual std::unique_ptr<CDialog> MakeHelpDialog(HelpDialog kind, QWidget* pOwner) = 0;
};
