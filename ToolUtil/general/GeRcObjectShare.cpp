#include "ToolUtil/general/GeRcObjectShare.h"

GeRcObjectShare::~GeRcObjectShare() = default;

void GeRcObjectShare::Release() {
    // The last holder sees every change the others made before they let go.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

GeRcObject::~GeRcObject() = default;
