/*
 * Creates the Qt application and the program's own, passes on the arguments and runs it.
 */
#include "app/CDravoltApp.h"
#include "framework/AccessibilityBus.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    AfxFollowAccessibilityBus();
    QApplication qtApp(argc, argv);
    CDravoltApp theApp;
    theApp.SetCommandLine(QApplication::arguments().mid(1));
    return theApp.Run();
}
