#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/objformat/TvLabel.h"

// Which assembler mode (instruction-set mode number) is in force at a code label: a table of
// mode changes sorted by label, shared by counted handles among the readers' models.
class TvAsmModeKeeper {
public:
    struct Entry {
        TvLabel label;
        std::int32_t mode = 0;
    };

    TvAsmModeKeeper();
    TvAsmModeKeeper(const TvAsmModeKeeper& other) = default;
    TvAsmModeKeeper& operator=(const TvAsmModeKeeper& other) = default;
    void swap(TvAsmModeKeeper& other) noexcept { std::swap(block_, other.block_); }

    // The mode of the last change at or before the label; 0 before the first change.
    std::int32_t ModeAt(const TvLabel& label) const;

private:
    friend class TvAsmModeBuilder;
    struct Block : GeRcObjectShare {
        std::vector<Entry> entries;
    };
    explicit TvAsmModeKeeper(const GeRcPtr<Block>& block) : block_(block) {}

    GeRcPtr<Block> block_;
};

// Collects mode changes in any order; ExtractKeeper sorts them once and hands out the shared
// table, after which the builder takes no more changes.
class TvAsmModeBuilder {
public:
    TvAsmModeBuilder();
    void InsertModeChange(const TvLabel& label, std::int32_t mode);
    TvAsmModeKeeper ExtractKeeper();

private:
    GeRcPtr<TvAsmModeKeeper::Block> block_;
    bool extracted_ = false;
};
