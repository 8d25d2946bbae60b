#include "app/CDravoltApp.h"
#include "framework/AccessibilityBus.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    AfxFollowAccessibilityBus();
    QApplication qtApp(argc, argv);
    CDravoltApp theApp;
    // What is left of argv once Qt has taken its own options; QApplication::arguments()
    // would have decoded the names lossily.
    theApp.SetCommandLine(argc, argv);
    return theApp.Run();
}
