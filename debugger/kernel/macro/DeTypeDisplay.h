#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DuContext.h"

namespace dbginfo { class PaType; }

// Type-display files tell the debugger how to show values of chosen types: as one line computed
// by a macro (a one-liner), or as a sequence of elements a client walks with an iterator. Each
// body in the file becomes a generated macro function; the entries live as long as the kernel.
struct DeTypeDisplayEntry {
    std::string pattern;  // as written after "type:", leading blanks included
    std::regex expression;
    std::string oneLiner;  // "_Fmt<n>", empty without a "format:" line
    std::string begin, end, deref, inc;  // "_Exp<n>" each, all empty without iteration macros
    bool Iterates() const { return !begin.empty(); }
};

// Loads a file: 0, or 0xffff when it fails (a missing file is an error only when `report`).
std::uint16_t DeLoadTypeDisplayFile(const std::string& name, bool report);
// The first entry whose pattern matches the type; the answer is kept for the type for good.
const DeTypeDisplayEntry* DeFindTypeDisplayEntry(const dbginfo::PaType& type);
// The one-liner's text for a datum whose type has an entry, or nothing when it has none or
// the datum is being shown by that very entry already.
std::optional<std::string> DeFormatWithOneLiner(const DeTargetDatum& datum, const DuContext& context);

// Walks a container value with the iteration macros of an entry.
class DeMacroIterator {
public:
    DeMacroIterator(const DeTypeDisplayEntry& entry, const DeValue& container, const DuContext& context);
    bool AtEnd() const;
    void Next();
    // The element at the position as an lvalue; false leaves `out` as it was.
    bool Deref(DeValue& out) const;

private:
    std::optional<DeValue> Run(const std::string& name, bool withPosition) const;

    const DeTypeDisplayEntry* entry_;
    DeValue container_;
    DeValue position_;
    DuContext context_;
};

// Forgets every entry and the match cache (the tests' fresh start).
void DeResetTypeDisplay();
