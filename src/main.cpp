#include "app/CDravoltApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    CDravoltApp theApp;
    return theApp.Run();
}
