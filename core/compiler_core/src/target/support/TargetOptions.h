#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClFuncArg.h"

class SuSetup;

// The SAM8 target's command-line options: core, data and code model, the EBK level and five
// flags. Made on the set-up before the parse; its group wraps the set-up's parser.
class TargetOptions {
public:
    explicit TargetOptions(SuSetup& setup);
    TargetOptions(const TargetOptions&) = delete;
    TargetOptions& operator=(const TargetOptions&) = delete;

    // 0 sam8, 1 sam8x and sam8xrc, 2 sam8xri and sam8xrcri.
    std::uint32_t CoreFamily() const;
    // Set for sam8xrc and sam8xrcri.
    std::uint8_t RcVariant() const;
    // 0 small, 1 large.
    std::int32_t DataModel() const;
    std::int32_t CodeModel() const;
    std::uint8_t EepromSupport() const { return eeprom_.GetValue(); }
    std::uint8_t ConstantsInRom() const { return constantsInRom_.GetValue(); }
    std::uint8_t TinyFuncLibraryCalls() const { return tinyFunc_.GetValue(); }
    std::uint32_t EbkLevel() const;
    std::uint8_t DataAlignmentDisabled() const { return noDataAlignment_.GetValue(); }

    // The value callbacks; each refuses a text with std::invalid_argument.
    static void ParseCore(const std::string& text);
    static void ParseDataModel(const std::string& text);
    static void ParseCodeModel(const std::string& text);
    static void ParseEbk(const std::string& text);
    // Back to the defaults: sam8 without rc, small models, EBK level 9.
    static void ResetValues();

private:
    ClFuncArg core_;
    ClFuncArg dataModel_;
    ClFuncArg codeModel_;
    ClFlagArg tinyFunc_;
    ClFuncArg ebk_;
    ClFlagArg noTbaa_;
    ClFlagArg constantsInRom_;
    ClFlagArg noDataAlignment_;
    ClFlagArg eeprom_;
    ClAny group_;
};

// Registers the target's message table ("Ta") with the console.
void RegisterTargetMessages();
// The identifier of target message n.
class MsMessageId;
MsMessageId TargetMessageId(std::uint16_t n);
