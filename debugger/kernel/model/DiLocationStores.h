#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/DiVariableContext.h"
#include "debugger/kernel/model/DiVariableState.h"
#include "debugger/kernel/objformat/TvLabel.h"

class DuScopeMembers;
namespace dbginfo { class PaSymbol; }

// The stores in which the readers keep a variable's states along the code: piece tables keyed
// by code offset, location tables keyed by location value, and function records that hold the
// piece tables of a function's variables. Entries are added in any order and sorted (stably, so
// the last of equal keys wins) at the first lookup.

class DiPieceTable {
public:
    explicit DiPieceTable(std::uint32_t extent) : extent_(extent) {}

    void Add(std::uint32_t offset, const DiVariableState& state);
    std::uint32_t Extent() const { return extent_; }
    // The entry with the greatest offset not above `offset`; the empty state (kind 0) when the
    // offset lies before every entry.
    DiVariableState StateAt(std::uint32_t offset) const;
    const std::vector<std::pair<std::uint32_t, DiVariableState>>& Entries() const { return entries_; }

private:
    std::uint32_t extent_;
    mutable std::vector<std::pair<std::uint32_t, DiVariableState>> entries_;
    mutable bool sorted_ = true;
};

class DiLocationTable {
public:
    explicit DiLocationTable(const DiVariableState& initial) : initial_(initial) {}

    void Add(const TvLabel& location, const DiVariableState& state);
    // The entry with the greatest location not above `location`; the initial state before every
    // entry.
    DiVariableState StateAt(const TvLabel& location) const;

private:
    DiVariableState initial_;
    mutable std::vector<std::pair<TvLabel, DiVariableState>> entries_;
    mutable bool sorted_ = true;
};

class DiFunctionRecord {
public:
    struct CodeRange {
        const DuScopeMembers* scope;
        std::uint32_t start;
        std::uint32_t length;
    };

    DiFunctionRecord(std::uint32_t size, const DiSourcePosition& declaration, const DuScopeMembers* scope,
                     const GeRcPtr<DiVariableContext>& context)
        : size_(size), declaration_(declaration), scope_(scope), context_(context) {}

    void AddRange(const DuScopeMembers* scope, std::uint32_t start, std::uint32_t length) {
        ranges_.push_back({scope, start, length});
    }
    // Stores, under the symbol, the table with every offset moved by `shift` and the extent
    // grown by it.
    void AddVariable(const dbginfo::PaSymbol* symbol, const DiPieceTable& table, std::uint32_t shift);
    GeRcPtr<DiVariableContext> Context() const { return context_; }
    const DiPieceTable* PieceTable(const dbginfo::PaSymbol* symbol) const;
    std::uint32_t Size() const { return size_; }
    const DuScopeMembers* Scope() const { return scope_; }
    const DiSourcePosition& Declaration() const { return declaration_; }
    const std::vector<CodeRange>& Ranges() const { return ranges_; }

private:
    std::uint32_t size_;
    DiSourcePosition declaration_;
    const DuScopeMembers* scope_;
    GeRcPtr<DiVariableContext> context_;
    std::map<const dbginfo::PaSymbol*, DiPieceTable> pieces_;
    std::vector<CodeRange> ranges_;
};

// The only way the rest of the system reaches a store: a handle that owns one store, copies it
// deeply (counted members take their own reference) and forwards every operation to it.
template <class Store>
class DiStoreHandle {
public:
    template <class... Args>
    explicit DiStoreHandle(Args&&... args) : store_(std::make_unique<Store>(std::forward<Args>(args)...)) {}
    DiStoreHandle(const DiStoreHandle& other) : store_(std::make_unique<Store>(*other.store_)) {}
    DiStoreHandle& operator=(const DiStoreHandle& other) {
        DiStoreHandle copy(other);
        swap(copy);
        return *this;
    }
    void swap(DiStoreHandle& other) noexcept { store_.swap(other.store_); }

    Store* operator->() { return store_.get(); }
    const Store* operator->() const { return store_.get(); }
    const Store& operator*() const { return *store_; }

private:
    std::unique_ptr<Store> store_;
};

using DiPieceTableHandle = DiStoreHandle<DiPieceTable>;
using DiLocationTableHandle = DiStoreHandle<DiLocationTable>;
using DiFunctionRecordHandle = DiStoreHandle<DiFunctionRecord>;
