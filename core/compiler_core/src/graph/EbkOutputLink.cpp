#include "core/compiler_core/src/graph/EbkOutputLink.h"

#include "ToolUtil/check/GeAssert.h"

namespace {
EbkOutputLink* connected = nullptr;
}

EbkOutputLink* EbkOutputLink::Connect(EbkOutputLink* link) {
    EbkOutputLink* previous = connected;
    connected = link;
    return previous;
}

EbkOutputLink* EbkOutputLink::Get() {
    GeAssert(connected != nullptr, "BeBackend - GetOutputGenerator - No Og connected yet");
    return connected;
}
