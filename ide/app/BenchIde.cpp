// benchide: the IDE program.
#include <QApplication>

#include "ide/app/IaApplication.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfMessageBox.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Zentrio IDE");
    IfInstallMessageBoxReporter();
    IaApplication app;
    if (!app.InitInstance(argc, argv))
        return 1;
    IfIdleDriver idle;
    QApplication::exec();
    return app.ExitInstance();
}
