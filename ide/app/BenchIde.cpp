// benchide: the IDE program.
#include <cstdio>
#include <memory>

#include <QApplication>

#include "ide/app/IaApplication.h"
#include "ide/app/IaFirstPaint.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfMessageBox.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Zentrio IDE");
    std::unique_ptr<IaFirstPaint> paint;
    if (IaFirstPaint::Wanted()) {
        paint = std::make_unique<IaFirstPaint>();
        // A timed start waits for nobody: its messages go to standard error with their default
        // answers (the platform's own reporter), the application's answered OK.
        IaApplication::SetShow([](const std::string& text, uint32_t) {
            std::fprintf(stderr, "%s\n", text.c_str());
            return 1;
        });
    } else {
        IfInstallMessageBoxReporter();
    }
    IaApplication app;
    if (!app.InitInstance(argc, argv))
        return 1;
    IfIdleDriver idle;
    if (paint)
        paint->Arm();
    QApplication::exec();
    return app.ExitInstance();
}
