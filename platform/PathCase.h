#pragma once
#include <string>

namespace platform {

// The system's texts spell one file with differing letter case ("\config\" and "\CONFIG\");
// the installation ships lower-case names. A POSIX path that does not exist as written is
// matched component by component without regard to case; the first match in name order wins.
// Answers the path as written when nothing matches.
std::string FindPathIgnoringCase(const std::string& path);

}  // namespace platform
