#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "ToolUtil/tavroformat/TvFormatError.h"

// How the object-format reader gives up. Two kinds of failure exist:
// - broken invariants and record contents the reader has no rule for are reported through the
//   shared internal-error service (GeInternalError) with the reader's fixed texts, and the
//   operation is abandoned: when the installed handler returns, TvAbandoned is thrown;
// - input that ends early or names impossible sizes throws TvFormatError, which the loader
//   turns into a failed load like any malformed file.

class TvAbandoned : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reports the text as an internal error and abandons the operation.
[[noreturn]] void TvFatal(const std::string& text);

// "<where>: <what> (<a>, <b>)" with both numbers in decimal.
[[noreturn]] void TvRecordError(const char* where, const char* what, long a, long b);

// "Inconsistency: <text>" and a line end.
[[noreturn]] void TvInconsistency(const std::string& text);

// Bounds the depth of every walk over type and name references, so that a file whose
// references nest without end (or loop through aliases) is refused instead of exhausting the
// stack or looping. Each recursive step holds one guard for its duration.
class TvDepthGuard {
public:
    static constexpr int kLimit = 400;
    TvDepthGuard();
    ~TvDepthGuard();
    TvDepthGuard(const TvDepthGuard&) = delete;
    TvDepthGuard& operator=(const TvDepthGuard&) = delete;
};
