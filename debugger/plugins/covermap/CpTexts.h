#pragma once

// The coverage plug-in's messages, by the numbers of its language resources.
inline constexpr const char* kCpCoverageOn = "Code coverage is on.";    // 23558
inline constexpr const char* kCpCoverageOff = "Code coverage is off.";  // 23559
inline constexpr const char* kCpNoProject = "Application";               // 23560
// Start column, end column, line, address.
inline constexpr const char* kCpStatementOnLine = "Ln %3%, Col %1%-%2%  (0x%4$04X)";  // 23561
// Start column, start line, end column, end line, address.
inline constexpr const char* kCpStatementOverLines = "Ln %2% Col %1% - Ln %4% Col %3%  (0x%5$04X)";  // 23562

// The coverage window's and the report's texts.
inline constexpr const char* kCpNoCoverageSupport = "The debugger driver does not collect code coverage.";  // 23553
inline constexpr const char* kCpClearRefused = "The debugger driver could not clear the code coverage.";    // 23554
inline constexpr const char* kCpSaveReportTitle = "Save Code Coverage Report";                              // 23555
inline constexpr const char* kCpWindowTitle = "Code Coverage";                                              // 23556
inline constexpr const char* kCpReportFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";            // 23563
inline constexpr const char* kCpReportHeading = "Code coverage report\n\n";                                 // 23564
inline constexpr const char* kCpReportApplication = "Application %1%: ";                                    // 23565
inline constexpr const char* kCpReportModule = "  Module %1%: ";                                            // 23566
inline constexpr const char* kCpReportFunction = "    Function %1%: ";                                      // 23567
inline constexpr const char* kCpReportUnexecuted = "      Not executed in %1%:\n";                          // 23568
// A report that cannot be written: its path and the system's reason.
inline constexpr const char* kCpReportFailed = "Cannot write the code coverage report %1%: %2%";
