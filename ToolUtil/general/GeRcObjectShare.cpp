#include "ToolUtil/general/GeRcObjectShare.h"

GeRcObjectShare::~GeRcObjectShare() = default;

void GeRcObjectShare::Release() {
    if (--count_ == 0) delete this;
}

GeRcObject::~GeRcObject() = default;
