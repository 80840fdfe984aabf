// The start-up benchmark's peer: a bare QMainWindow, shown as benchide shows its main window,
// ending at its first paint (the bench switch).
#include <memory>

#include <QApplication>
#include <QMainWindow>

#include "ide/app/IaFirstPaint.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    std::unique_ptr<IaFirstPaint> paint;
    if (IaFirstPaint::Wanted()) paint = std::make_unique<IaFirstPaint>();
    QMainWindow window;
    window.resize(1024, 768);
    window.show();
    if (paint) paint->Arm();
    return QApplication::exec();
}
