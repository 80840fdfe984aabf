/*
 * Builds a tag-to-name table at compile time by expanding the .def list; tags without an entry
 * stay null, the same answer as for numbers outside 0-255.
 */
#include "ToolUtil/tavroformat/TvRecordTags.h"

#include <array>

namespace tavro {
namespace {

constexpr std::array<const char*, 256> MakeNames() {
    std::array<const char*, 256> names{};
#define TV_RECORD(tag, name) names[tag] = #name;
#include "ToolUtil/tavroformat/TvRecordTags.def"
    return names;
}

constexpr std::array<const char*, 256> kNames = MakeNames();

}  // namespace

const char* TvRecordName(int tag) { return tag >= 0 && tag < 256 ? kNames[static_cast<std::size_t>(tag)] : nullptr; }

}  // namespace tavro
