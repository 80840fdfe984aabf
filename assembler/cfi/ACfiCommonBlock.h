#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "assembler/cfi/ACfiBlock.h"
#include "assembler/cfi/ACfiPartStates.h"

class AcfiAfe;

// A common block: what the data blocks that use it share (names block, alignment factors, return
// address and the initial row), built once into the shared common part of the object format.
class ACfiCommonBlock : public ACfiBlock {
public:
    ACfiCommonBlock(std::string name, ACfiNamesBlock& names, AcfiAfe& afe);

    ACfiNamesBlock& NamesBlock() const override { return names_; }
    void PartUndefined(const ACfiResource* resource) override { partStates_.SetUndefined(resource); }
    void PartValue(const ACfiResource* resource) override { partStates_.SetValue(resource); }
    void PartConcat(const ACfiResource* resource) override { partStates_.SetConcat(resource); }
    // Reading an alignment factor fixes it: a later setting is refused.
    std::int32_t DataAlign() override;
    std::uint32_t CodeAlign() override;

    virtual bool IsExtension() const { return false; }
    // CFAs and resources whose initial setup belongs to this block.
    virtual ACfiCfa* FindOwnCfa(const std::string& name) const { return names_.FindCfa(name); }
    virtual ACfiResource* FindOwnResource(const std::string& name) const { return names_.FindResource(name); }
    virtual ACfiResource* ReturnAddress() const { return returnAddress_; }
    virtual std::int32_t ReturnAddressSpace() const { return returnAddressSpace_; }
    virtual OgCallFrameInfo::CommonPtr GetCommon();
    virtual bool SetCodeAlign(std::uint32_t value);
    virtual bool SetDataAlign(std::int32_t value);
    virtual bool SetReturnAddress(const std::string& name, std::int32_t space);
    // The last check of "ENDCOMMON", or empty.
    virtual std::string EndMessage() const;
    virtual void PartsUndefined(const ACfiResource* resource) { partStates_.SetPartsUndefined(resource); }

    const ACfiPartStates& PartStates() const { return partStates_; }
    // Rules are read into a scratch row first and copied here once accepted.
    OgCallFrameInfoData& InitialRow() { return rowData_; }

protected:
    ACfiNamesBlock& names_;
    OgCallFrameInfo::CommonPtr common_;
    AcfiAfe& afe_;

private:
    std::uint16_t codeAlign_ = 1;
    std::int16_t dataAlign_ = 1;
    ACfiResource* returnAddress_ = nullptr;
    std::int32_t returnAddressSpace_ = 0;
    bool codeAlignFixed_ = false;
    bool dataAlignFixed_ = false;
    bool returnAddressSet_ = false;
    ACfiPartStates partStates_;
};

// A common block over an extension names block: it sets up only what its names add to those of
// the common block it extends, whose alignment factors and return address it shares.
class ACfiCommonExtensionBlock : public ACfiCommonBlock {
public:
    ACfiCommonExtensionBlock(std::string name, ACfiNamesBlock& names, ACfiCommonBlock& extended, AcfiAfe& afe)
        : ACfiCommonBlock(std::move(name), names, afe), extended_(extended) {}

    std::int32_t DataAlign() override { return extended_.DataAlign(); }
    std::uint32_t CodeAlign() override { return extended_.CodeAlign(); }
    bool IsExtension() const override { return true; }
    ACfiCfa* FindOwnCfa(const std::string& name) const override;
    ACfiResource* FindOwnResource(const std::string& name) const override;
    ACfiResource* ReturnAddress() const override { return extended_.ReturnAddress(); }
    std::int32_t ReturnAddressSpace() const override { return extended_.ReturnAddressSpace(); }
    OgCallFrameInfo::CommonPtr GetCommon() override;
    // The parser never sets these on an extension block.
    bool SetCodeAlign(std::uint32_t) override;
    bool SetDataAlign(std::int32_t) override;
    bool SetReturnAddress(const std::string&, std::int32_t) override;
    std::string EndMessage() const override { return {}; }

    ACfiCommonBlock& Extended() const { return extended_; }

private:
    ACfiCommonBlock& extended_;
};
