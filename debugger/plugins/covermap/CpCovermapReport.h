#pragma once
#include <string>

#include "debugger/plugins/covermap/CpCovermapData.h"

// The coverage report the window's Save writes: the application's, each module's and each
// function's executed percentage, and under each function not wholly run its file and the
// statements that have not run, in the model's order.

// A record's executed percentage as the report and the window give it: 100 when all ran (also
// when there is nothing to run), 0 when none did, otherwise kept within 0.01 and 99.99.
double CpCoveragePercent(std::uint32_t executed, std::uint32_t total);
std::string CpFormatPercent(std::uint32_t executed, std::uint32_t total);

// The report's text, lines ended by "\n".
std::string CpCovermapReport(const CpCovermapData& data);

// Writes the report to `path` (through a temporary file renamed over the old one); false with
// the text to show the user (the path and the system's reason) when it cannot be written.
bool CpWriteCovermapReport(const CpCovermapData& data, const std::string& path, std::string& error);
