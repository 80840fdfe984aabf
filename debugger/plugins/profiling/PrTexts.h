/*
 * Holds the plug-in's English wording as compile-time constants, shared by its windows, its report
 * and its factories. Numbered placeholders such as %1% mark where values go, so a changed sentence
 * must keep each number with the same value. Pieces ending in \r\n are whole lines of a longer
 * text, while messages and titles carry no line end. The window titles also enter the string table
 * in Profiling.cpp, under the numbers 24100 and 24101.
 */
#pragma once

// The profiling plug-in's messages, by the numbers of its language resources.
inline constexpr const char* kPrBreakpointsRefused = "Profiling: the target refused a function's breakpoint.";  // 24065
inline constexpr const char* kPrNoCodeBreakpoints =
    "Profiling needs code breakpoints, which this target does not support.";  // 24066
inline constexpr const char* kPrCallsOnly =
    "The target reports no clock frequency: profiling counts calls only.";  // 24068
inline constexpr const char* kPrEnabled = "Profiling enabled.";             // 24069
inline constexpr const char* kPrDisabled = "Profiling disabled.";           // 24070
inline constexpr const char* kPrReturnRefused =
    "Profiling stopped: the target refused a breakpoint where a call returns.";  // 24072
inline constexpr const char* kPrStackUnderflow =
    "Profiling stopped: a function returned that the profiler did not see called.";  // 24091
// The angle brackets keep this row apart from C functions, whose names cannot contain them.
inline constexpr const char* kPrRootName = "<Other>";                                // 24092

// The windows' texts.
inline constexpr const char* kPrDetailsTitle = "Function Details";                    // 24064
inline constexpr const char* kPrErrorFallback = "Profiling stopped after an error.";  // 24065
inline constexpr const char* kPrEnableFailed = "Profiling could not be enabled.";     // 24067
inline constexpr const char* kPrSaveTitle = "Save Profiling Results";                 // 24071
// The position is the column number: the calls-only handler removes columns 5 down to 2, which
// leaves Function and Calls. Reordering these texts would make it drop the wrong ones.
inline constexpr const char* kPrColumnHeaders[6] = {"Function",           "Calls",
                                                    "Flat Time (cycles)", "Flat Time (%)",
                                                    "Acc. Time (cycles)", "Acc. Time (%)"};  // 24073 to 24078
inline constexpr const char* kPrNoSelection = "Select a function in the Profiling window.";  // 24079
inline constexpr const char* kPrDetailsName = "%1%\r\n\r\n";                                 // 24080
inline constexpr const char* kPrDetailsTimes =
    "Flat time: %1% cycles\r\nAccumulated time: %2% cycles\r\n\r\n";                               // 24081
inline constexpr const char* kPrDetailsCalledBy = "Called by:\r\n";                                // 24082
inline constexpr const char* kPrDetailsCalls = "  %1% calls in all\r\n";                           // 24083
// The count comes first, then the caller. For the fib(10) program, fib has 177 calls in all: 1
// from main and 176 from fib.
inline constexpr const char* kPrDetailsCaller = "  %1% from %2%\r\n";                              // 24084
inline constexpr const char* kPrDetailsOutside = "  %1% from outside the profiled functions\r\n";  // 24085
inline constexpr const char* kPrDetailsNoCaller = "  (no calls)\r\n";                              // 24086
inline constexpr const char* kPrDetailsCallsOut = "Calls:\r\n";                                    // 24087
inline constexpr const char* kPrDetailsCalleesHead = "";                                           // 24088
inline constexpr const char* kPrDetailsCallee = "  %1% to %2%\r\n";                                // 24089
inline constexpr const char* kPrDetailsNoCallee = "  (no calls)\r\n";                              // 24090
// Label and pattern alternate between single bars, and the double bar ends the list.
inline constexpr const char* kPrReportFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";   // 24093
inline constexpr const char* kPrReportHeading = "Profiling results\r\n";                           // 24094
// Ends in a tab, not a line break, so that the calls header can continue the same line.
inline constexpr const char* kPrReportTimesHeader = "Flat time\tFlat %\tAcc. time\tAcc. %\t";      // 24095
inline constexpr const char* kPrReportCallsHeader = "Calls\tFunction\r\n";                         // 24096
inline constexpr const char* kPrReportCallsOnlyHeader = "Calls\tFunction\r\n";                     // 24097
// The report file cannot be written: its path and the system's reason.
inline constexpr const char* kPrReportFailed = "Cannot write the profiling results to %1%: %2%";  // 24098
// Asked when the desktop stores the window's content while profiling is on, except for the silent
// save hints; Yes disables profiling.
inline constexpr const char* kPrStopQuestion =
    "Profiling is on. Switch it off now, so that the program runs at full speed next time?";  // 24099
// Serves as the caption of the stop question too.
inline constexpr const char* kPrWindowTitle = "Profiling";                                    // 24100
inline constexpr const char* kPrDetailsWindowTitle = "Profiling Details";                     // 24101
