/*
 * Resolves a module's indexes to names, types and memory spaces, and attribute keys to their
 * names, answering null for what it does not hold.
 */
#include "debugger/kernel/tavro/TvModuleTable.h"

#include <cstring>

#include "debugger/kernel/tavro/TvNamesAndTypes.h"

using namespace dbginfo;

scoped_name_rec* TvModuleTable::Name(std::uint32_t index) const {
    return index < names_.size() ? names_[index] : nullptr;
}

const PaType* TvModuleTable::Type(std::uint32_t index) const {
    if (index < kFirstUserType) return owner_ ? owner_->PredefinedType(index) : nullptr;
    // User types are stored from slot 0, so kFirstUserType itself maps to types_[0].
    const std::size_t k = index - kFirstUserType;
    return k < types_.size() ? types_[k] : nullptr;
}

const char* TvModuleTable::AttributeName(std::uint8_t row, std::uint8_t column) const {
    const auto found = attributeNames_.find({row, column});
    return found == attributeNames_.end() ? nullptr : found->second;
}

const tv_memory_space* TvModuleTable::MemoryDescription(std::uint32_t index) const {
    return index < memories_.size() ? memories_[index].get() : nullptr;
}

void TvModuleTable::SetMemoryDescription(const tv_memory_space& space) {
    // Storing index 4 in an empty table makes five slots, with 0 to 3 left null.
    if (memories_.size() <= space.index) memories_.resize(space.index + 1u);
    memories_[space.index] = std::make_shared<const tv_memory_space>(space);
}

void TvModuleTable::AddAttributeName(std::uint8_t row, std::uint8_t column, const char* name) {
    // Keeps the pointer, not a copy of the text, so the name must outlive the table.
    attributeNames_.emplace(std::make_pair(row, column), name);
}

void TvModuleTable::SetDefaultPointerMemories(const std::uint8_t bytes[5]) { std::memcpy(defaults_, bytes, 5); }
