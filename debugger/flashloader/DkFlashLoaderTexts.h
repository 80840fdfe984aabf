/*
 * Holds the wording of the flash loader's errors, warnings and progress notes as compile-time
 * strings, so nothing here runs. The marks %1% and %2% are filled in by position, so a reworded
 * text may move them but has to keep the same set with the same meanings. As inline constants the
 * pointers have one definition however many sources include them.
 */
#pragma once

// The flash-loader manager's messages, by the numbers of the debugger module's language
// resources; the texts compiled in are the English ones.
inline constexpr const char* kFlArguments = "Failed to pass the arguments to %1%: %2%";                 // 21576
inline constexpr const char* kFlNoArgc = "The program has no variable __argc.";                         // 21577
inline constexpr const char* kFlArgcValue = "The variable __argc cannot be read.";                      // 21578
inline constexpr const char* kFlNoArgv = "The program has no variables __argv and __argvbuf.";          // 21579
inline constexpr const char* kFlArgvNoArrays = "__argv and __argvbuf must be arrays.";                  // 21580
inline constexpr const char* kFlArgvTooSmall = "__argv has room for fewer than %1% arguments.";         // 21581
inline constexpr const char* kFlArgvBufTooSmall = "__argvbuf has room for fewer than %1% characters.";  // 21582
inline constexpr const char* kFlArgvBufNoAddress = "__argvbuf has no address in target memory.";        // 21583
inline constexpr const char* kFlArgvBufWrite = "The arguments could not be written into __argvbuf.";    // 21584
inline constexpr const char* kFlArgvSet = "__argv could not be set.";                                   // 21585
inline constexpr const char* kFlArgcSet = "__argc could not be set.";                                   // 21586
inline constexpr const char* kFlOverlap = "Flash loaders %1% and %2% may program the same memory.";     // 21587
inline constexpr const char* kFlAborted = "The flash loader was aborted.";                              // 21588
inline constexpr const char* kFlExitCode = "The flash loader did not end with exit code 0.";            // 21589
inline constexpr const char* kFlMacroFailed = "The macro function %1% failed.";                         // 21590
// The key combination spelled out here is the one DkFlashLoaderUi::AbortKeysDown reports, so the
// two have to change together.
inline constexpr const char* kFlRunning = "Flash loader running - press Shift+Ctrl+. to abort";         // 21591
// A buffer has to hold at least one whole page: with 256 bytes and pages of 512, rounding down to
// whole pages would leave 0 usable bytes. PlanFlashWrites reports the same condition as
// kBufferSmallerThanPage.
inline constexpr const char* kFlBufferTooSmall =
    "The flash loader's buffer of %1% bytes is smaller than its page size of %2% bytes.";             // 21592
inline constexpr const char* kFlCallFailed = "Flash loader: the call of %1% could not be prepared.";  // 21593
// This text and kFlBadPath are the two that DkReadFlashLoaderFile logs before it returns false.
inline constexpr const char* kFlBadDescription = "The flash loader description %1% is not valid.";    // 21594
inline constexpr const char* kFlBadPath = "The path %1% cannot be expanded.";                         // 21595
inline constexpr const char* kFlMissingSymbol = "The flash loader does not define %1%.";              // 21596
inline constexpr const char* kFlChecksum = "Flash loader: checksum error in the range %1% - %2%.";    // 21597

// The texts from here on carry no resource number.
inline constexpr const char* kFlOpenFailed = "Flash loader error: Failed to open file '%1%'";
inline constexpr const char* kFlImageOlder = "Flash loader warning: Debugee file newer than the file to be flashed.";
inline constexpr const char* kFlProgramming = "Programming flash memory";
inline constexpr const char* kFlWarnings =
    "There were warnings while generating flash loader input.\nSee the Debug Log window for details.";
