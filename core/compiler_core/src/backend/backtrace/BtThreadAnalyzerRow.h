#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzer.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"

class BtThreadAnalyzer::Impl {
public:
    class Row;

    Impl(const BtThreadLayout& layout, const BtCallingConvention& convention, BtValueFactory& factory)
        : layout(layout), convention(convention), factory(factory) {}

    const BtThreadLayout& layout;
    const BtCallingConvention& convention;
    BtValueFactory& factory;
    std::map<Node, Row> recorded;
};

// The analyzer's form of a row, updated instruction by instruction and compared cheaply: for
// every cell that holds something of interest, what it holds (a register's value at entry, an
// address relative to a CFA, or null for a complex rule), and for every frame how its CFA is
// tracked.
class BtThreadAnalyzer::Impl::Row {
public:
    struct FrameState {
        enum Flag : std::uint8_t { kValid = 1, kInCell = 2, kPositive = 4, kExpression = 8, kInUse = 16 };
        std::int32_t offset = 0;
        std::uint8_t flags = kValid | kPositive | kInUse;
        OgCfiResourceRef resource;  // unset: the frame's base resource

        bool Has(Flag flag) const { return (flags & flag) != 0; }
        void Set(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
        std::int32_t ExportedOffset() const { return Has(kPositive) ? offset : -offset; }
    };
    using Cells = std::map<const BtValue*, const BtValue*, BtValueLess>;
    using Frames = std::map<OgCfiFrameRef, FrameState>;
    using FrameSet = std::set<OgCfiFrameRef>;
    class Converter;

    static Row FromConvention(const BtCallingConvention& convention, BtValueFactory& factory);

    void Transfer(const BtTransferList& list);
    void EmitTransfer(const BtTransferList& list, BtRowBuilder& builder) const;
    void EmitDiff(const Row& previous, BtRowBuilder& builder) const;
    void EmitCfaFromCells(FrameSet& emitted, BtRowBuilder& builder) const;

    // Bit 4 of the frame flags takes no part.
    bool operator==(const Row& other) const;
    bool operator!=(const Row& other) const { return !(*this == other); }
    // Invalid while a hideout holds a register's value or a frame's CFA is not valid.
    bool IsValid() const;
    bool InUse(const OgCfiFrameRef& frame) const;
    std::int32_t FrameOffset(const OgCfiFrameRef& frame) const;

    const Cells& GetCells() const { return cells_; }
    const Frames& GetFrames() const { return frames_; }

private:
    FrameState& FrameOf(const OgCfiFrameRef& frame) { return frames_[frame]; }
    // The tracking resource, or the frame's base resource.
    static OgCfiResourceRef Tracking(const OgCfiFrameRef& frame, const FrameState& state);
    static bool TrackedByOffset(const OgCfiFrameRef& frame, const FrameState& state);

    Cells cells_;
    Frames frames_;
};

// Writes a calling convention into a row.
class BtThreadAnalyzer::Impl::Row::Converter : public BtCallingConventionBuilder {
public:
    Converter(Row& row, BtValueFactory& factory, const BtConventionDescription& description)
        : row_(row), factory_(factory), description_(description) {}

    void SetValid(bool valid) override;
    void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void SetUndefined(const OgCfiResourceRef& resource) override;
    void SetValue(const OgCfiResourceRef& resource, const BtValue* value) override;
    void SetConcat(const OgCfiResourceRef& resource) override;
    void CfaUsed(const OgCfiFrameRef&) override {}
    void CfaNotUsed(const OgCfiFrameRef& frame) override;
    void SetCfaOffset(const OgCfiFrameRef& frame, std::int32_t offset) override;
    void SetCfaResource(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource) override;

private:
    Row& row_;
    BtValueFactory& factory_;
    const BtConventionDescription& description_;
};
