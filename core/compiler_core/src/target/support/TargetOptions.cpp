/*
 * Declares the target's command-line options and stores what they parse. The options with a value
 * write file-level variables through static callbacks, while the flags keep their values in the
 * object. The accessors for core, models and EBK level therefore report the latest parse,
 * whichever TargetOptions object is asked. Constructing an object does not reset these variables;
 * ResetValues does.
 */
#include "core/compiler_core/src/target/support/TargetOptions.h"

#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TaMessageTable.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/console/MsConsole.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

// The option values, written by the callbacks during the parse.
std::uint32_t coreFamily = 0;
std::uint8_t rcVariant = 0;
std::int32_t dataModel = 0;
std::int32_t codeModel = 0;
// The starting values here are repeated in ResetValues and in the option help, so a changed
// default must be changed in all of them.
std::uint32_t ebkLevel = 9;

// Shared by both model options; `option` serves only the error texts. The comparison is
// case-sensitive, unlike that of the core, and a refused text leaves the model as it was.
void ParseModel(const std::string& option, const std::string& text, std::int32_t& model) {
    if (text.empty())
        throw std::invalid_argument("Invalid " + option + " argument: Value omitted");
    if (text == "large" || text == "l")
        model = 1;
    else if (text == "small" || text == "s")
        model = 0;
    else
        throw std::invalid_argument("Invalid " + option + " argument: Illegal value " + text);
}

}  // namespace

void TargetOptions::ParseCore(const std::string& text) {
    if (text.empty())
        throw std::invalid_argument("Invalid core argument: Value omitted");
    std::string upper = text;
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    struct Core {
        const char* name;
        std::uint32_t family;
        std::uint8_t rc;
    };
    static const Core cores[] = {
        {"SAM8", 0, 0}, {"SAM8X", 1, 0}, {"SAM8XRC", 1, 1}, {"SAM8XRI", 2, 0}, {"SAM8XRCRI", 2, 1}};
    // Family and variant are set together and only on a match, so a refused name leaves the
    // previous core intact. "sam8xrcri" sets family 2 and variant 1.
    for (const Core& core : cores) {
        if (upper == core.name) {
            coreFamily = core.family;
            rcVariant = core.rc;
            return;
        }
    }
    throw std::invalid_argument("Invalid core argument: Illegal value " + upper);
}

void TargetOptions::ParseDataModel(const std::string& text) { ParseModel("data_model", text, dataModel); }

void TargetOptions::ParseCodeModel(const std::string& text) { ParseModel("code_model", text, codeModel); }

void TargetOptions::ParseEbk(const std::string& text) {
    if (text.empty())
        throw std::invalid_argument("Invalid ebk argument: Value omitted");
    // The text is read as hexadecimal, so "a" is 10 and "10" is 16, and both are refused as above
    // 9.
    const unsigned long level = std::strtoul(text.c_str(), nullptr, 16);
    if (level > 9)
        throw std::invalid_argument("Invalid ebk argument: Illegal value");
    ebkLevel = static_cast<std::uint32_t>(level);
}

// Needed between two parses in one process, because an option that is absent from the second
// command line would keep its value from the first. The flags are not touched.
void TargetOptions::ResetValues() {
    coreFamily = 0;
    rcVariant = 0;
    dataModel = 0;
    codeModel = 0;
    ebkLevel = 9;
}

TargetOptions::TargetOptions(SuSetup& setup)
    : core_("core", 0, false, "[sam8|sam8x|sam8xrc|sam8xri|sam8xrcri]", "Select CORE (default SAM8)", ParseCore),
      dataModel_("data_model", 0, false, "[s|l]", "Select data model (default small)", ParseDataModel),
      codeModel_("code_model", 0, false, "[s|l]", "Select code model (default small)", ParseCodeModel),
      tinyFunc_("generate_tinyfunc_runtime_library_calls", 0, "Generate tiny_func runtime library calls"),
      ebk_("ebk", 0, false, "9", "Select EBK level\n   --ebk=3   (default: 9)", ParseEbk),
      noTbaa_("no_tbaa", 0, "No type based alias analysis (dummy)"),
      constantsInRom_("place_constants_in_rom", 0, "Places constants and string literals in ROM"),
      noDataAlignment_("disable_data_alignment", 0, "Disable word alignment for data"),
      eeprom_("enable_eeprom_support", 0, "Enable EEPROM support") {
    // Parsed like the others, left out of the option list.
    ebk_.SetHidden(true);
    // Build tools write "--core sam8x" as two words; a hand-written "--core=sam8x" works as well.
    core_.AcceptSeparateToo();
    dataModel_.AcceptSeparateToo();
    codeModel_.AcceptSeparateToo();
    group_.AddOption(core_, false);
    group_.AddOption(dataModel_, false);
    group_.AddOption(codeModel_, false);
    group_.AddOption(tinyFunc_, false);
    group_.AddOption(ebk_, false);
    group_.AddOption(noTbaa_, false);
    group_.AddOption(constantsInRom_, false);
    group_.AddOption(noDataAlignment_, false);
    group_.AddOption(eeprom_, false);
    // The set-up's present parser has to join the group before the group replaces it; in the other
    // order the group would be added to itself.
    group_.Add(*setup.Parser());
    // The set-up receives the address of a member, so this object must outlive the set-up's use of
    // its parser.
    setup.SetParser(&group_);
    setup.CommandLine().AddEnvironmentOptions("ZEDOZE8");
}

std::uint32_t TargetOptions::CoreFamily() const { return coreFamily; }
std::uint8_t TargetOptions::RcVariant() const { return rcVariant; }
std::int32_t TargetOptions::DataModel() const { return dataModel; }
std::int32_t TargetOptions::CodeModel() const { return codeModel; }
std::uint32_t TargetOptions::EbkLevel() const { return ebkLevel; }

void RegisterTargetMessages() {
    MsConsole::Instance().AddSubSystem("Ta", TaMessageTable, TaMessageCount, "Ta");
}

// The tag must be the one RegisterTargetMessages registers, since tag and number together select
// the text.
MsMessageId TargetMessageId(std::uint16_t n) { return MsMessageId("Ta", n); }
