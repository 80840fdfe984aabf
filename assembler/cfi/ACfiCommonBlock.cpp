/*
 * Keeps the factors, return address and initial row that data blocks share, and turns them into
 * one common part on first request. A factor can be set once and only before it is first read, so
 * a value already handed out can't change. The extension variant answers only for names its base
 * block lacks and builds on the base's common part.
 */
#include "assembler/cfi/ACfiCommonBlock.h"

#include "ToolUtil/check/GeAssert.h"

ACfiCommonBlock::ACfiCommonBlock(std::string name, ACfiNamesBlock& names, AcfiAfe& afe)
    : ACfiBlock(std::move(name), names.GetNames()), names_(names), afe_(afe),
      partStates_(names.GetResources(), afe) {}

std::int32_t ACfiCommonBlock::DataAlign() {
    dataAlignFixed_ = true;
    return dataAlign_;
}

std::uint32_t ACfiCommonBlock::CodeAlign() {
    codeAlignFixed_ = true;
    return codeAlign_;
}

bool ACfiCommonBlock::SetCodeAlign(std::uint32_t value) {
    if (codeAlignFixed_)
        return false;
    // The parser has limited the value to 1..256, so the narrowing loses nothing.
    codeAlign_ = static_cast<std::uint16_t>(value);
    codeAlignFixed_ = true;
    return true;
}

bool ACfiCommonBlock::SetDataAlign(std::int32_t value) {
    if (dataAlignFixed_)
        return false;
    dataAlign_ = static_cast<std::int16_t>(value);
    dataAlignFixed_ = true;
    return true;
}

bool ACfiCommonBlock::SetReturnAddress(const std::string& name, std::int32_t space) {
    if (returnAddressSet_)
        return false;
    // A name this block doesn't know gives false as well; the parser covers both cases with one
    // message.
    ACfiResource* resource = FindOwnResource(name);
    if (resource == nullptr)
        return false;
    returnAddress_ = resource;
    returnAddressSpace_ = space;
    returnAddressSet_ = true;
    return true;
}

std::string ACfiCommonBlock::EndMessage() const {
    return returnAddressSet_ ? std::string() : std::string("Return address resource not set");
}

OgCallFrameInfo::CommonPtr ACfiCommonBlock::GetCommon() {
    if (!common_) {
        const OgCfiNamesPtr names = names_.GetNames();
        // Reading the factors through these methods also fixes them, so the built part and later
        // reads agree.
        const std::uint32_t codeAlign = CodeAlign();
        const std::int32_t dataAlign = DataAlign();
        common_ = MakeBaseCommon(names, codeAlign, dataAlign,
                                 returnAddress_ ? returnAddress_->resource : OgCfiResourceRef(), returnAddressSpace_,
                                 rowData_);
    }
    return common_;
}

ACfiCfa* ACfiCommonExtensionBlock::FindOwnCfa(const std::string& name) const {
    // A name the base already has gives null, which the parser reports as set up in the original
    // block.
    if (extended_.NamesBlock().FindCfa(name) != nullptr)
        return nullptr;
    return names_.FindCfa(name);
}

ACfiResource* ACfiCommonExtensionBlock::FindOwnResource(const std::string& name) const {
    if (extended_.NamesBlock().FindResource(name) != nullptr)
        return nullptr;
    return names_.FindResource(name);
}

OgCallFrameInfo::CommonPtr ACfiCommonExtensionBlock::GetCommon() {
    // Asking the base for its common part builds that part too if nothing has needed it yet.
    if (!common_)
        common_ = MakeExtendedCommon(extended_.GetCommon(), names_.GetNames(), rowData_);
    return common_;
}

bool ACfiCommonExtensionBlock::SetCodeAlign(std::uint32_t) {
    GeInternalError("Shouldn't call this");
    return false;
}

bool ACfiCommonExtensionBlock::SetDataAlign(std::int32_t) {
    GeInternalError("Shouldn't call this");
    return false;
}

bool ACfiCommonExtensionBlock::SetReturnAddress(const std::string&, std::int32_t) {
    GeInternalError("Shouldn't call this");
    return false;
}
