#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/debuginfo/OgCallFrameInfoData.h"
#include "assembler/cfi/ACfiNamesBlock.h"

// What common blocks and data blocks share: a name and the rows into which their rules are
// written, over the names list of their names block.
class ACfiBlock {
public:
    ACfiBlock(std::string name, const OgCfiNamesPtr& names) : name_(std::move(name)), rowData_(names) {}
    virtual ~ACfiBlock() = default;

    virtual const std::string& Name() const { return name_; }
    // The row builder into which the block's rules are written.
    virtual OgCallFrameInfoRowBuilder& RowData() { return rowData_; }
    virtual ACfiNamesBlock& NamesBlock() const = 0;
    virtual void PartUndefined(const ACfiResource* resource) = 0;
    virtual void PartValue(const ACfiResource* resource) = 0;
    virtual void PartConcat(const ACfiResource* resource) = 0;
    virtual std::int32_t DataAlign() = 0;
    virtual std::uint32_t CodeAlign() = 0;

    const OgCallFrameInfoData& Rows() const { return rowData_; }

protected:
    std::string name_;
    OgCallFrameInfoData rowData_;
};
