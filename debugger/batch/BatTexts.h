/*
 * Holds the texts the batch debugger prints, as constants shared by its sources. Those with %1%
 * and %2% are ResFormat patterns whose arguments are supplied in that order, so a changed
 * placeholder needs the same change at the call. Most of the others go to the error stream as they
 * stand. The hexadecimal numbers are comments only; no code here looks a text up by them.
 */
#pragma once

// The batch debugger's messages, by the numbers of its language resources; the texts compiled
// in are the English ones.
inline constexpr const char* kBatKernelFailed = "Failed to load the debugger kernel.";              // 0x400b
inline constexpr const char* kBatProcessorFailed = "Failed to load the processor descriptor %1%.";   // 0x400c
inline constexpr const char* kBatDriverFailed = "Failed to load the driver %1%.";                    // 0x400d
// Serves both a refused start and a session that started although the driver library had shown a
// fatal error.
inline constexpr const char* kBatSessionFailed = "Failed to start the debug session.";               // 0x400e
inline constexpr const char* kBatPluginFailed = "Failed to load the plug-in %1%.";                   // 0x400f
// %1% is the macro file's path, %2% the error text the kernel left in the buffer.
inline constexpr const char* kBatMacroFailed = "Failed to load the macro file %1%: %2%";             // 0x4010
inline constexpr const char* kBatLoadFailed = "Failed to load the application %1%.";                 // 0x4011
inline constexpr const char* kBatCycleLimit = "Cycle counter %1% passed the limit %2%; the target is stopped.";  // 0x4012
inline constexpr const char* kBatErrorPrefix = "Error: ";                                           // 0x4013
// Also compared with the start of each logged warning, so a change here affects which warnings get
// the prefix added.
inline constexpr const char* kBatWarningPrefix = "Warning: ";                                       // 0x4014
inline constexpr const char* kBatFlashLoaderFailed = "Failed to read the flash loader description %1%.";  // 0x401b
inline constexpr const char* kBatFlashImageFailed = "Failed to prepare the flash image of %1%.";          // 0x401c
inline constexpr const char* kBatFlashFailed = "Failed to program the flash memory.";                     // 0x401d
inline constexpr const char* kBatTimestampNotFound = "Time stamp location not found: %1%";           // 0x401e
// Stands in when the flash loader reports an error with a null text.
inline constexpr const char* kBatFlashDownloadError = "Error during flash download";
inline constexpr const char* kBatGoFailed = "The target could not be started.";
inline constexpr const char* kBatDriverError = "The run ended with a driver error.";
inline constexpr const char* kBatStopFailed = "The target did not stop.";
inline constexpr const char* kBatTimestampFileFailed = "Failed to open the time stamp file %1%.";
inline constexpr const char* kBatInputRefused = "Cannot read the file %1%: %2%";
inline constexpr const char* kBatOutputRefused = "Cannot write the file %1%: %2%";
// Carries its own "Warning: " because it is written straight to the error stream, past the logging
// subscriber.
inline constexpr const char* kBatNoEnd =
    "Warning: the run has no cycle limit (--cycles) and no plug-in that ends it when the program exits "
    "(--plugin mimicbatch.so): it ends only when the target stops by itself.";
