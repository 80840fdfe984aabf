#pragma once
#include <cstdint>
#include <string>

// The optimization level of the run, 0 to 9 (initially 3): 0-2 debug, 3 low, 4-6 medium,
// 7-9 high.
std::int32_t GoOptimizationLevel();
void GoSetOptimizationLevel(std::int32_t level);

// Sets the level from an option's text: "Disable" 0, "" and "Low" 3, "Medium" 6, "High" 9, or
// one unsigned decimal number up to 9 with nothing after it. Anything else throws
// std::invalid_argument "Invalid optimization level: " followed by the text.
void GoParseOptimizationLevel(const std::string& text);
