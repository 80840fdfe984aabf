/*
 * Holds the library support's message texts as compile-time constants, which inline lets several
 * sources include as one definition. The %n% marks are positional, so a caller must supply its
 * arguments in the order the chosen text numbers them. Some texts end in a line feed and others do
 * not, which matters to code that joins or compares them.
 */
#pragma once

// The library support's messages, by the numbers of its language resources.
inline constexpr const char* kDlsAborted = "The application aborted.";  // 28684
// The function takes %1% here and moves the file to %2%; in kDlsAssert the file is %1%, so the two
// need different argument lists.
inline constexpr const char* kDlsAssertFunction =
    "The following failed:\nFunction: %1%\nFile: %2%\nLine: %3%\nExpression failed:\n%4%";  // 28685
inline constexpr const char* kDlsAssert = "The following failed:\nFile: %1%\nLine: %2%\nExpression failed:\n%3%";  // 28686
inline constexpr const char* kDlsExitReached = "Program exit reached.";  // 28687
inline constexpr const char* kDlsNotImplemented =
    "The function \"%1%\" was called. This function is not implemented.\n";  // 28696
inline constexpr const char* kDlsFlashMessageMissing = "Flash loader message no %1% not found";  // 28697
inline constexpr const char* kDlsExitCodeFailed = "Failed to access exit code.";                // 28698
inline constexpr const char* kDlsPseudoFileFailed = "Failed to write to pseudo-file %1%.";      // 28700
inline constexpr const char* kDlsInvalidHandle = "Invalid file handle %1%\n";                   // 28701
inline constexpr const char* kDlsWriteFailed = "Could not write to file handle %1%\n";          // 28702
inline constexpr const char* kDlsReadFailed = "Could not read from file handle %1%\n";         // 28703
inline constexpr const char* kDlsBreakFailed = "Failed to set breakpoint in '%1%'.";            // 28704
inline constexpr const char* kDlsNoFlashMessages = "No flash loader messages found";           // 28705
