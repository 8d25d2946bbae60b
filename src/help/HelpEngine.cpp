#include "HelpEngine.h"

#include "CHelpViewer.h"

#include "framework/WinHelp.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

QPointer<CHelpViewer>& Viewer()
{
    static QPointer<CHelpViewer> viewer;
    return viewer;
}

CHelpViewer* MakeViewer(QWidget* pOwner)
{
    auto* pViewer = new CHelpViewer;
    // Where the user left it last time; the first time near the window that asked.
    if (!pViewer->RestoreGeometryFromProfile() && pOwner) {
        const QRect owner = pOwner->window()->frameGeometry();
        QPoint at = owner.center() - pViewer->rect().center();
        // Wholly on the owner's screen where it fits.
        if (const QScreen* pScreen = pOwner->screen()) {
            const QRect area = pScreen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - pViewer->width())));
            at.setY(std::clamp(at.y(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - pViewer->height())));
        }
        pViewer->move(at);
    }
    // At quit its place is kept while the profile is still there, then it goes.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, pViewer, [pViewer] {
            if (pViewer->isVisible())
                pViewer->SaveGeometryToProfile();
            pViewer->deleteLater();
        });
    return pViewer;
}

} // namespace

void InstallHelpEngine()
{
    SetWinHelpEngine([](QWidget* pOwner, const QString& path, UINT command, const QString& data) {
        if (command == HELP_QUIT) {
            if (Viewer())
                Viewer()->close();
            return TRUE;
        }
        if (!Viewer())
            Viewer() = MakeViewer(pOwner);
        return Viewer()->Execute(path, command, data);
    });
}

CHelpViewer* HelpViewer()
{
    return Viewer();
}

void DestroyHelpViewer()
{
    delete Viewer().data();
}
