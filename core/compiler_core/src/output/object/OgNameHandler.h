#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"

// Gives every name the debug information of one module needs a number, the name index, and
// writes one scoped-name record per index. A qualified name is a chain: each entry holds one
// component and the index of its parent (a local variable's parent is its function's name), so
// the debugger rebuilds the qualified names from the chain. Indices are dense from 0 in the
// order the names are first asked for; the linker's names (labels) share the numbering.
//
// The same names are asked for twice: defined while the module is described and found while
// its records are written; finding a name that was never defined is an internal error.
class OgNameHandler {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The plain name (text, parent), made when it is new.
    std::uint32_t DefinePlainName(const std::string& text, std::uint32_t parent = kNone);
    // The plain name that must have been defined.
    std::uint32_t FindPlainName(const std::string& text, std::uint32_t parent = kNone) const;
    // A block of a function (kind 3): its parent block, or the function's name for the outermost,
    // and the number the front end gave it.
    std::uint32_t DefineBlockName(std::uint32_t parent, std::uint32_t blockNumber);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(entries_.size()); }
    // The scoped-name records of every index, in index order.
    void Write(TvBuffer& out) const;

private:
    struct Entry {
        std::uint8_t kind;
        std::string text;
        std::uint32_t parent;
        std::uint32_t blockNumber;
    };
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> plain_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> blocks_;
    std::vector<Entry> entries_;
};
