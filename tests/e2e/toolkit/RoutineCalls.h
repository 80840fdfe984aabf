#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The program the routine tests run: a three-byte CALL of each named routine, in that order, at
// the start of CSTART, linked against the kit's sam8xri library (assembled for the reduced
// instruction set, so it runs on every core) as raw bytes from 0100h on. Empty, with the tools'
// output in `failure`, when assembling or linking fails.
std::vector<std::uint8_t> LinkRoutineCalls(const std::string& folder, const std::vector<std::string>& routines,
                                           std::string& failure);

}  // namespace e2e
