#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "debugger/kernel/tavro/TvTypeRecord.h"

namespace dbginfo { class PaType; }
class TvNamesAndTypes;

// The per-file index tables of a Tavro executable: from an object-format name index to its name
// entry, from a type index to the kernel's type, from a memory index to its description, from
// an attribute row and column to its name, and the default pointer memories. Copies share the
// type handles and memory descriptions.
class TvModuleTable {
public:
    TvModuleTable() = default;
    explicit TvModuleTable(TvNamesAndTypes* owner) : owner_(owner) {}

    // Null when the index is not below the number of names.
    scoped_name_rec* Name(std::uint32_t index) const;
    // Below 100 the predefined type of the code; from 100 on type record index - 100.
    const dbginfo::PaType* Type(std::uint32_t index) const;
    const char* AttributeName(std::uint8_t row, std::uint8_t column) const;
    const tv_memory_space* MemoryDescription(std::uint32_t index) const;
    const std::uint8_t* DefaultPointerMemories() const { return defaults_; }

    TvNamesAndTypes* Owner() const { return owner_; }
    std::size_t NameCount() const { return names_.size(); }
    std::size_t TypeCount() const { return types_.size(); }
    std::size_t MemoryDescriptionCount() const { return memories_.size(); }

    // Filled by the names builder.
    void AddName(scoped_name_rec* name) { names_.push_back(name); }
    void AddType(const dbginfo::PaType* type) { types_.push_back(type); }
    void SetMemoryDescription(const tv_memory_space& space);
    // An existing key keeps its first name.
    void AddAttributeName(std::uint8_t row, std::uint8_t column, const char* name);
    void SetDefaultPointerMemories(const std::uint8_t bytes[5]);

private:
    TvNamesAndTypes* owner_ = nullptr;
    std::vector<scoped_name_rec*> names_;
    std::vector<const dbginfo::PaType*> types_;
    std::vector<std::shared_ptr<const tv_memory_space>> memories_;
    std::map<std::pair<std::uint8_t, std::uint8_t>, const char*> attributeNames_;
    std::uint8_t defaults_[5] = {255, 255, 255, 255, 255};
};
