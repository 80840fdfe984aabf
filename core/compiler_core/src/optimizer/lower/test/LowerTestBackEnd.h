#pragma once
#include <functional>
#include <string>

class BeBackend;

// A back end for the lowering's tests: the SAM8 calling convention's register choice and
// hidden results, a code-generator interface that generates nothing, and a function generator
// that hands each forest's dump to `sink` instead of generating code. It stands in for the
// target's own back end, which the set-up builds once it generates code.
BeBackend* MakeLowerTestBackEnd(std::function<void(const std::string& function, const std::string& dump)> sink);
