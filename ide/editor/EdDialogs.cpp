// The editor view's dialog commands.
#include "ide/editor/EdMfcView.h"

bool EdMfcView::ShowDialogCommand(uint32_t) { return false; }
