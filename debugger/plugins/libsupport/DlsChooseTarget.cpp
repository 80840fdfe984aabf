#include "debugger/plugins/libsupport/DlsTarget.h"
#include "debugger/plugins/libsupport/TargetSupport.h"

DlsTarget* DlsChooseTarget(DlsGeneric& host) {
    auto* support = new TargetSupport;
    support->Init(host);
    return support;
}
