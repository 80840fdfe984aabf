#pragma once

// The coverage plug-in's messages, by the numbers of its language resources.
inline constexpr const char* kCpCoverageOn = "Code coverage is on.";    // 23558
inline constexpr const char* kCpCoverageOff = "Code coverage is off.";  // 23559
inline constexpr const char* kCpNoProject = "Application";               // 23560
// Start column, end column, line, address.
inline constexpr const char* kCpStatementOnLine = "Ln %3%, Col %1%-%2%  (0x%4$04X)";  // 23561
// Start column, start line, end column, end line, address.
inline constexpr const char* kCpStatementOverLines = "Ln %2% Col %1% - Ln %4% Col %3%  (0x%5$04X)";  // 23562
