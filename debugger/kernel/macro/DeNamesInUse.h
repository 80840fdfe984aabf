#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DcLocation.h"

class DiSourceRange;
class DuContext;

// The names the source text of a context's current statement uses (and, while execution stays
// in one function, those of the statement before it), each with its value in the context: what
// a debugger shows as the automatic expressions of a stop.
//
// The statement's source is parsed once per code location; the trees of one earlier statement
// are kept, so the cache lives for the kernel and is guarded for the threads that ask.
class DeNamesInUse {
public:
    using TextReader = std::function<std::string(const DiSourceRange& range)>;

    // From the context's primary statement, its source ranges read through `read`. The number
    // of names; both lists are appended to.
    std::uint32_t Collect(const DuContext& context, std::vector<std::string>& names, std::vector<DeValue>& values,
                          const TextReader& read);
    // The part after the statement is known: its code location, its function and the source
    // texts of its ranges (used only when the location is a new one).
    std::uint32_t CollectFromTexts(const DuContext& context, const DcLocation& location, const void* function,
                                   const std::vector<std::string>& texts, std::vector<std::string>& names,
                                   std::vector<DeValue>& values);

    static DeNamesInUse& Instance();
    // Forgets the cached trees (a new application, the kernel's end).
    void Clear();

private:
    struct State;
    State& S();
};
