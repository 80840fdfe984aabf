#pragma once
#include <string>
#include <string_view>

namespace platform {

// Replaces a file's content so that readers see either the old file or the complete new one,
// never a half-written file: the bytes go to a temporary file in the same folder, which is
// flushed and then renamed over the target. An existing target keeps its permission bits.
// The path is a POSIX path. On failure the target is untouched, the temporary file removed,
// and `error` (when given) says what went wrong.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole regular file (see ReadInputFile); false when it cannot be opened or read, and
// for a folder, a FIFO or a device, which could block the run or never end.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
