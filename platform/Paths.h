#pragma once
#include <string>
#include <string_view>

namespace platform {

// The one place where the system's stored path form meets the operating system. Stored paths
// (settings, project files, command lines) keep argument variables such as $PROJ_DIR$ and
// backslashes; they may also arrive with forward slashes. Everything that hands a path to a
// system call converts it here first; nothing changes the process's working directory.

// Stored form (either separator) to a POSIX path: backslashes become slashes, and runs of
// separators collapse to one. Argument variables are left alone: expand them first.
std::string ToPosixPath(std::string_view stored);

// POSIX path to the stored form: slashes become backslashes.
std::string ToStoredPath(std::string_view posix);

// True for a path that starts at the file-system root (after conversion).
bool IsAbsolutePath(std::string_view path);

// Resolves a name (stored or POSIX form) against an explicit base folder: an absolute name is
// kept, a relative one is appended to the base. "." and ".." segments are folded lexically;
// ".." never climbs above the root. The result is a POSIX path.
std::string ResolvePath(std::string_view base, std::string_view name);

}  // namespace platform
