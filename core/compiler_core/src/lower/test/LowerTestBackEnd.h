#pragma once
#include <functional>
#include <string>

class BeBackend;

// A back end for the lowering's tests: the SAM8 calling convention, a code-generator interface
// that generates nothing, and a function generator that hands each forest's dump to `sink`
// instead of generating code.
BeBackend* MakeLowerTestBackEnd(std::function<void(const std::string& function, const std::string& dump)> sink);
