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
inline constexpr const char* kPrRootName = "<Other>";                                // 24092
