#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "core/compiler_core/src/backend/backtrace/BtRowData.h"

// A row builder that also hears the frame-level facts of a calling convention: which frames
// are in use at entry and how the analysis tracks their CFAs.
class BtCallingConventionBuilder : public virtual BtRowBuilder {
public:
    virtual void CfaUsed(const OgCfiFrameRef& frame) = 0;
    virtual void CfaNotUsed(const OgCfiFrameRef& frame) = 0;
    // The offset the analyzer tracks for the frame's CFA, stored unchanged.
    virtual void SetCfaOffset(const OgCfiFrameRef& frame, std::int32_t offset) = 0;
    // The resource the analyzer tracks the frame's CFA against, instead of the base resource.
    virtual void SetCfaResource(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource) = 0;
};

// What the target says about a convention beyond its rules: the names, the properties of the
// common block of call-frame information, and the data alignment per frame.
struct BtConventionDescription {
    OgCfiNamesPtr names;
    std::int32_t codeAlignment = 1;
    std::int32_t dataAlignment = 1;
    OgCfiResourceRef returnAddress;
    std::int32_t fourthProperty = 0;
    std::map<OgCfiFrameRef, std::int32_t> frameDataAlignment;
    std::map<OgCfiFrameRef, std::int32_t> secondMap;

    std::int32_t FrameDataAlign(const OgCfiFrameRef& frame) const;
};

// What holds at the entry of a function (or of code entered like one): the entry row and the
// frame-level operations, replayed to each consumer in the order the creator gave them, and
// the common block of call-frame information made from it once.
class BtCallingConvention : public BtCallingConventionBuilder {
public:
    explicit BtCallingConvention(const BtConventionDescription& description);
    BtCallingConvention(const BtCallingConvention&) = delete;
    BtCallingConvention& operator=(const BtCallingConvention&) = delete;

    void SetValid(bool) override {}
    void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void SetUndefined(const OgCfiResourceRef& resource) override;
    void SetValue(const OgCfiResourceRef& resource, const BtValue* value) override;
    void SetConcat(const OgCfiResourceRef& resource) override;
    void CfaUsed(const OgCfiFrameRef& frame) override;
    void CfaNotUsed(const OgCfiFrameRef& frame) override;
    void SetCfaOffset(const OgCfiFrameRef& frame, std::int32_t offset) override;
    void SetCfaResource(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource) override;

    // The operations in order, then the entry row.
    void Replay(BtCallingConventionBuilder& builder) const;
    // The entry row alone.
    void ReplayRow(BtRowBuilder& builder) const { entry_.Replay(builder); }
    OgCfiNamesPtr Names() const { return description_.names; }
    // The common block exported on first request; later changes do not reach it.
    OgCallFrameInfo::CommonPtr ExportedCommon() const;

    const BtConventionDescription& Description() const { return description_; }
    std::int32_t CodeAlignment() const { return description_.codeAlignment; }
    std::int32_t DataAlignment() const { return description_.dataAlignment; }
    const OgCfiResourceRef& ReturnAddress() const { return description_.returnAddress; }
    std::int32_t FourthProperty() const { return description_.fourthProperty; }
    const BtRowData& EntryRow() const { return entry_; }

private:
    struct Operation {
        enum Type : std::uint8_t { kUsed = 1, kNotUsed = 2, kOffset = 3, kResource = 4 };
        OgCfiFrameRef frame;
        Type type;
        std::int32_t offset = 0;
        OgCfiResourceRef resource;
    };

    BtConventionDescription description_;
    BtRowData entry_;
    mutable OgCallFrameInfo::CommonPtr exported_;
    std::vector<Operation> operations_;
};
