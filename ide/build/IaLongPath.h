#pragma once
#include <string>

// The path with every component spelled as the file system lists it: a component that does
// not exist as written is matched without regard to case, the way the system's installation
// expects its folders to be found. Stops at the first component that is not found and answers
// what was built so far. Paths in the stored form (backslashes) and POSIX paths are accepted;
// the result is in the stored form.
bool ToLongPath(const std::string& path, std::string& result);
