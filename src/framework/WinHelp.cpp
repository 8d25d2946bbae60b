/*
 * Forwards help calls to the one installed engine, kept in a function-local static; while the
 * engine is empty, WinHelp returns FALSE.
 */
#include "WinHelp.h"

namespace
{
WinHelpEngine& Engine()
{
    static WinHelpEngine engine;
    return engine;
}
} // namespace

WinHelpEngine SetWinHelpEngine(WinHelpEngine engine)
{
    // Handed back so that a caller can reinstall it after a temporary replacement.
    WinHelpEngine previous = Engine();
    Engine() = std::move(engine);
    return previous;
}

BOOL WinHelp(QWidget* owner, const QString& path, UINT command, const QString& data)
{
    const WinHelpEngine& engine = Engine();
    return engine ? engine(owner, path, command, data) : FALSE;
}
