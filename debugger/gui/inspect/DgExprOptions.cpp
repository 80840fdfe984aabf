/*
 * Keeps the single set of options for the expression windows and announces a real change after
 * storing it, so listeners read the new values.
 */
#include "debugger/gui/inspect/DgExprOptions.h"

#include "ToolUtil/general/GeEvent.h"

namespace {

DgExprOptions& Options() {
    static DgExprOptions options;
    return options;
}

}  // namespace

const DgExprOptions& DgGetExprOptions() { return Options(); }

void DgSetExprOptions(const DgExprOptions& options) {
    if (Options() == options) return;
    Options() = options;
    GeEvent<DgExprOptionsChanged>::Notify(DgExprOptionsChanged{});
}
