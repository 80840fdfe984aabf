#pragma once
#include <string>

class QWidget;

// F1 in a debugger window or dialog, or in any of its controls that leaves the key alone, opens
// the window's help topic through the framework's help launcher. The key is claimed before the
// IDE's own shortcuts see it, as a window's help message comes before the frame's help command.
void DgInstallHelpKey(QWidget* widget, std::string topic);
