#pragma once
#include <string>

// The version a component file carries, "major.minor.build.revision", read from its version
// note (IfVersionNote.h) without loading the file; empty when the path is empty, the file is
// not a regular file, cannot be read, is not a 64-bit ELF file or has no version note. The
// reader checks every offset and size against the file, so any file may be named.
std::string IaFileVersion(const std::string& path);
