#pragma once
#include <cstdint>
#include <istream>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgCodeReader.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// The stack of the symbolic execution that turns location byte code into a tree: it holds trees
// instead of values, each with the number of nodes it has when shared operands are counted
// every time they occur (what printing or evaluating it costs).
class OgLocationExprStack {
public:
    struct Entry {
        OgLocationExprPtr expression;
        std::uint32_t weight = 1;
    };

    explicit OgLocationExprStack(const OgCfiNamesPtr& names) : names_(names) {}

    void Push(const Entry& entry) { entries_.push_back(entry); }
    // Does nothing on an empty stack.
    void Pop() {
        if (!entries_.empty())
            entries_.pop_back();
    }
    // The top, or a null handle on an empty stack.
    OgLocationExprPtr Top() const { return entries_.empty() ? OgLocationExprPtr() : entries_.back().expression; }
    std::size_t Size() const { return entries_.size(); }
    const OgCfiNamesPtr& Names() const { return names_; }
    std::vector<Entry>& Entries() { return entries_; }

private:
    OgCfiNamesPtr names_;
    std::vector<Entry> entries_;
};

// Reads location expressions written as DWARF expression operations (with the object format's
// extensions when `extended` is set: a memory-type byte after the cross-space loads) back into
// trees. The work is bounded: code that takes too many steps, nests conditionals too deeply or
// builds a tree too large to print or evaluate is refused. An operation the reader does not
// know is the internal error "Unknown DW operator"; every failure ends in std::runtime_error
// with the message text, and no partial tree is returned.
class OgLocationExprReader {
public:
    static constexpr std::uint32_t kMaxSteps = 100000;
    static constexpr std::uint32_t kMaxWeight = 4096;
    static constexpr std::uint32_t kMaxNesting = 64;

    static void Parse(OgLocationExprStack& stack, OgCodeReader& reader, bool extended);
};

// The object format's byte code (big-endian, extensions on) of [begin, end); null for no bytes.
OgLocationExprPtr ReadLocationExpr(const std::uint8_t* begin, const std::uint8_t* end, const OgCfiNamesPtr& names);
// A ULEB128 length, then that many bytes of object-format byte code.
OgLocationExprPtr ReadLocationExpr(std::istream& in, const OgCfiNamesPtr& names);
// The rest of an open reader as plain DWARF, in the reader's byte order and address size.
OgLocationExprPtr ReadLocationExpr(OgCodeReader& reader, const OgCfiNamesPtr& names);

// The offset of a structure member given as a DWARF data-member-location: a constant that fits
// in 32 bits, or a block that is exactly one plus_uconst; 0 for anything else.
std::uint32_t MemberOffset(std::uint64_t constant);
std::uint32_t MemberOffset(const std::vector<std::uint8_t>& block);
