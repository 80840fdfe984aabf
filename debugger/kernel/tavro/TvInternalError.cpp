#include "debugger/kernel/tavro/TvInternalError.h"

#include "ToolUtil/check/GeAssert.h"

namespace {

// The readers run on the kernel's thread only; one counter serves every walk.
int depth = 0;

}  // namespace

void TvFatal(const std::string& text) {
    GeInternalError(text.c_str());
    throw TvAbandoned(text);
}

void TvRecordError(const char* where, const char* what, long a, long b) {
    TvFatal(std::string(where) + ": " + what + " (" + std::to_string(a) + ", " + std::to_string(b) + ")");
}

void TvInconsistency(const std::string& text) { TvFatal("Inconsistency: " + text + "\n"); }

TvDepthGuard::TvDepthGuard() {
    if (depth >= kLimit) TvFatal("Type references nest too deeply");
    ++depth;
}

TvDepthGuard::~TvDepthGuard() { --depth; }
