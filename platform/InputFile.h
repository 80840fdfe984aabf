#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Opens a file a run reads (a source, an include file, an option file) for reading and
// returns its descriptor, or -1 with the reason in `reason` (and errno set by the failed
// open, 0 when the file was refused). Only regular files are read:
// a directory, a FIFO or a device such as /dev/zero is refused without waiting on it or
// reading from it, so that a wrong name can neither hang the run nor exhaust its memory.
int OpenInputFile(const std::string& path, std::string& reason);

// The same check for a descriptor the caller opened itself: empty when it is a regular file,
// else the reason to refuse it.
std::string NotRegularReason(int fd);
// The same check, with the size of a regular file in `size` (from the same status call).
std::string NotRegularReason(int fd, uint64_t& size);

// Reads a whole input file opened as OpenInputFile opens it. False with the reason in `reason`
// when it cannot be opened, is no regular file or cannot be read.
bool ReadInputFile(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace platform
