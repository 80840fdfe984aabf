#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into arguments by the quoting rules of the system's original platform,
// which the build engine and the tool-chain descriptors write:
// - arguments are separated by blanks and tabs outside double quotes;
// - 2n backslashes before a double quote give n backslashes, and the quote opens or closes a
//   quoted part; 2n+1 backslashes before a double quote give n backslashes and a literal quote;
// - backslashes not followed by a double quote are literal;
// - inside a quoted part, two double quotes give one literal quote;
// - the first argument (the program) ends at the first blank or tab outside double quotes; its
//   quotes only open and close quoted parts, and its backslashes are always literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace platform
