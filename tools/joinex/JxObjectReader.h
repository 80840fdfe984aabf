#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvFormatError.h"
#include "tools/joinex/JxModule.h"

namespace joinex {

// Reads the relocatable modules of an object or library file: modules back to back, each ended
// by its check value, the last one followed by the file-end byte. Every length and count read
// from the file is checked against the bytes that remain, every index against what the module
// declared, and every module's check value against its bytes, so a damaged file is refused
// with its offset instead of being half read.
std::vector<Module> ReadObjectFile(const Bytes& bytes, const std::string& fileName);

// The extent of each module in a file's bytes: [begin, end) from the begin tag through the
// check value. The librarian copies modules by these extents.
struct ModuleExtent {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string name;
    bool isLibrary = false;
};
std::vector<ModuleExtent> ModuleExtents(const Bytes& bytes, const std::string& fileName);

// A type record's body (the sub-tag and its fields) walked by the layout of its sub-tag; each
// type index and name index is handed to the callbacks, which may rewrite it. Answers the bytes
// consumed; throws TvFormatError for a sub-tag without a known layout or a body that ends early.
class TypeBodyWalker {
public:
    virtual ~TypeBodyWalker() = default;
    virtual std::uint32_t TypeIndex(std::uint32_t index) { return index; }
    virtual std::uint32_t NameIndex(std::uint32_t index) { return index; }
};
// Reads one type body at `at` of `bytes` (limit `end`) and appends it, rewritten through the
// walker, to `out`. `leb` and `outLeb` select LEB128 index numbers in the body read and in the
// body written. Answers the position after the body.
std::size_t CopyTypeBody(const Bytes& bytes, std::size_t at, std::size_t end, bool leb, bool outLeb,
                         TypeBodyWalker& walker, Bytes& out);

}  // namespace joinex
