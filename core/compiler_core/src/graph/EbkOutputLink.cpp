/*
 * Holds one process-wide link and a counter that rises with each Connect, even when the same link
 * or null is passed, so equal counts mean nothing was reconnected in between.
 */
#include "core/compiler_core/src/graph/EbkOutputLink.h"

#include "ToolUtil/check/GeAssert.h"

namespace {
EbkOutputLink* connected = nullptr;
std::uint64_t connection = 0;
}

EbkOutputLink* EbkOutputLink::Connect(EbkOutputLink* link) {
    EbkOutputLink* previous = connected;
    connected = link;
    ++connection;
    return previous;
}

std::uint64_t EbkOutputLink::Connection() { return connection; }

EbkOutputLink* EbkOutputLink::Get() {
    GeAssert(connected != nullptr, "BeBackend - GetOutputGenerator - No Og connected yet");
    return connected;
}

EbkOutputLink* EbkOutputLink::Connected() { return connected; }
