#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The SAM8 intrinsic functions: the names a call may use to reach an instruction or a
// runtime-library routine directly, with the ids the code generator's intrinsic nodes carry.
namespace TaIntrinsicNames {

struct Entry {
    std::uint32_t id;
    const char* name;
};

// The table in id order (1 to 13).
const Entry* Begin();
const Entry* End();

// The id of `name` on core class `coreClass` (the core setting: 0, 1 or 2); none for a name that
// is no intrinsic there. "__wait_for_interrupt" does not exist on core class 2.
std::optional<std::uint32_t> Find(std::string_view name, std::uint32_t coreClass);

}  // namespace TaIntrinsicNames
