/*
 * Holds the process-wide settings of the C front end and passes them on to it and to the console.
 * RegisterMessages gives the console one text table under two tags. The language functions write
 * into fe::Config() and fall back on the stored command-line values, which SwitchToC applies again
 * after changing the mode. RegisterAttributeKeyword enters a keyword in the front end and also
 * files its name, so that KeywordText can later turn a number back into a name. InitPreIncludeFile
 * must come before the reads of ReadPreIncludeChar, whose end of text switches to C unless another
 * end action was given.
 */
#include "core/compiler_core/src/ir/PaEDG.h"

#include "core/compiler_core/src/ir/PaMessageTable.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/console/MsConsole.h"

#include <array>
#include <map>

using quillc::PaTargetControl;

namespace {

constexpr std::uint16_t kPeHighest = 1055;
constexpr std::uint16_t kPaHighest = PaMessage::kLast - PaMessage::kFirst + 1;

// One table for both tags: "Pe" numbers below 1055 are the front end's, "Pa" n is the
// adaptor's number 1054 + n.
using MessageTable = std::array<const char*, kPeHighest + kPaHighest + 1>;

// Built on the first call and kept in static storage, so pointers into it stay valid for the rest
// of the run.
const MessageTable& Table() {
    static const MessageTable table = [] {
        MessageTable t{};
        for (const fe::MessageEntry* entry = fe::MessageTableBegin(); entry != fe::MessageTableEnd(); ++entry) {
            // Front-end entries from 1055 on are left out, because those slots belong to the
            // adaptor's texts.
            if (entry->number < kPeHighest)
                t[entry->number] = entry->text;
        }
        // The adaptor's texts, among them one below 1055 that the front end leaves free.
        for (std::uint16_t n = 0; n <= PaMessage::kLast; ++n) {
            // A slot the front end has filled keeps its text; the adaptor fills the gaps.
            if (t[n] == nullptr)
                t[n] = PaMessage::Text(n);
        }
        return t;
    }();
    return table;
}

struct Language {
    bool extended = false, strictAnsi = false, migration = false;
};
// What Switch::CommandLine goes back to; a switch set to On or Off leaves these values alone.
Language commandLine;

// The keyword names of one class by registry index, one column for the data meaning and one
// for the function meaning. Maps keep the texts in place while the registry grows.
struct Registry {
    std::map<int, std::string> dataNames;
    std::map<int, std::string> functionNames;
};
std::map<int, Registry> registries;

PaTargetControl* targetControl = nullptr;

constexpr int kBuiltInObjectAttributes = 2, kFunctionKinds = 4, kObjectAttributeBits = 128;

// The text is not copied, so it has to live until it has been read to its end.
const char* preInclude = nullptr;
std::size_t preIncludePosition = 0;
void (*preIncludeEnd)() = nullptr;

bool memoryPragma = false, functionPragma = false, fixedPointClasses = false;

// On and Off win over the command line; the third state takes the command line's value.
void Apply(bool& value, PaEDG::Switch state, bool fromCommandLine) {
    value = state == PaEDG::Switch::On ? true : state == PaEDG::Switch::Off ? false : fromCommandLine;
}

}  // namespace

void PaEDG::RegisterMessages() {
    MsConsole& console = MsConsole::Instance();
    const MessageTable& table = Table();
    console.AddSubSystem("Pe", table.data(), kPeHighest, "Pe");
    // The base lies one slot before number 1055, so that the console's index n lands on 1054 + n:
    // "Pa" 1 reads slot 1055. Index 0 falls on slot 1054, which still belongs to "Pe".
    console.AddSubSystem("Pa", table.data() + (kPeHighest - 1), kPaHighest, "Pa");
    console.SetSeverity(MsMessageId("Pe", 223), MsConsole::Level::Warning);
    for (std::uint16_t n = 875; n <= 882; ++n)
        console.SetSeverity(MsMessageId("Pe", n), MsConsole::Level::FixedError);
}

void PaEDG::InitPreIncludeFile(const char* content, void (*onEnd)()) {
    // Null content is reported and leaves the earlier text, position and end action as they were.
    if (content == nullptr) {
        MsConsole::Instance().InternalError("PaEDG", "No file content given to PaEDG::InitPreIncludeFile");
        return;
    }
    preInclude = content;
    preIncludePosition = 0;
    preIncludeEnd = onEnd;
}

int PaEDG::ReadPreIncludeChar() {
    if (preInclude == nullptr)
        return -1;
    const char c = preInclude[preIncludePosition];
    // The position stays on the terminator, so reading cannot run past the text; a further call
    // runs the end action again and returns -1 again.
    if (c == '\0') {
        EndOfPreInclude();
        return -1;
    }
    ++preIncludePosition;
    // The cast keeps a byte such as 0xFF at 255; as a negative char it could be taken for the -1
    // that marks the end.
    return static_cast<unsigned char>(c);
}

void PaEDG::EndOfPreInclude() {
    if (preIncludeEnd != nullptr)
        preIncludeEnd();
    else
        SwitchToC();
}

void PaEDG::SetCommandLineLanguage(bool extended, bool strictAnsi, bool migration) {
    commandLine = {extended, strictAnsi, migration};
    // The values must be stored first, since these three calls read them back from commandLine.
    ExtendedLanguage(Switch::CommandLine);
    StrictAnsi(Switch::CommandLine);
    MigrationExtensions(Switch::CommandLine);
}

void PaEDG::ExtendedLanguage(Switch state) {
    Apply(fe::Config().extendedLanguage, state, commandLine.extended);
    // C++ always reads the extended language as on.
    if (fe::Config().cplusplus)
        fe::Config().extendedLanguage = true;
}

void PaEDG::StrictAnsi(Switch state) { Apply(fe::Config().strictAnsi, state, commandLine.strictAnsi); }

void PaEDG::MigrationExtensions(Switch state) {
    Apply(fe::Config().migrationExtensions, state, commandLine.migration);
}

// Modes outside 0 to 3 become 3, so both -1 and 7 select C++.
void PaEDG::SetLanguageMode(int mode) { fe::SetLanguageMode(mode < 0 || mode > 3 ? 3 : mode); }

// The parser's scope check ("only the file scope open") joins this switch with the parser;
// while a unit is only preprocessed no other scope exists.
void PaEDG::SwitchToC() {
    if (!fe::OnlyFileScopeOpen()) {
        MsConsole::Instance().InternalError("PaEDG", "It ain't only a file scope on the scope stack");
        return;
    }
    // The mode comes before the switches because ExtendedLanguage looks at the cplusplus flag and
    // would force the extended language on for a unit still marked as C++.
    fe::SetLanguageMode(0);
    SetCommandLineLanguage(commandLine.extended, commandLine.strictAnsi, commandLine.migration);
}

void PaEDG::RegisterAttributeKeyword(int tokenClass, const std::string& name, int dataNumber, int functionNumber,
                                     bool notInBaseLanguage, int messageSelector, const std::string& hint) {
    if (tokenClass != 105 && tokenClass != 106 && tokenClass != 107) {
        MsConsole::Instance().InternalError("Front end", "Unexpected token type");
        // After the report the keyword is still entered, as a type attribute.
        tokenClass = 105;
    }
    fe::AttributeKeyword keyword;
    keyword.tokenClass = static_cast<fe::AttributeClass>(tokenClass);
    keyword.notInBaseLanguage = notInBaseLanguage;
    // The selector counts just for keywords outside the base language; the others get
    // KeywordNotAvailable whatever it says.
    keyword.disabledMessage = !notInBaseLanguage ? PaMessage::KeywordNotAvailable
                              : messageSelector == 1 ? PaMessage::ExtendedKeyword
                                                     : PaMessage::ExtendedKeywordOther;
    if (!hint.empty())
        keyword.hint = ". " + hint;   // the %s2 part of the message, as it is shown
    // An object attribute's registry index is its bit in the 128-bit attribute set.
    if (tokenClass == 107 && (dataNumber >= kObjectAttributeBits || functionNumber >= kObjectAttributeBits)) {
        // Leaves before the registry or the front end has seen the keyword. Number 127 is the last
        // that fits; 128 would need a fifth 32-bit word.
        MsConsole::Instance().InternalError("parser/edg_specific/PaEDG", "line " + std::to_string(__LINE__));
        return;
    }
    Registry& registry = registries[tokenClass];
    // Registering the same index again replaces the name, so a pointer KeywordText returned for it
    // earlier must not be used afterwards.
    if (dataNumber >= 0)
        registry.dataNames[dataNumber] = name;
    if (functionNumber >= 0)
        registry.functionNames[functionNumber] = name;
    keyword.dataNumber = static_cast<std::int16_t>(dataNumber);
    keyword.functionNumber = static_cast<std::int16_t>(functionNumber);
    // A name "near" is entered as "near" and "__near", with the same numbers and message. The
    // registry keeps the spelling it was given, so KeywordText answers "near".
    const bool bare = name.compare(0, 2, "__") != 0;
    keyword.name = name;
    fe::RegisterKeyword(keyword);
    if (bare) {
        keyword.name = "__" + name;
        fe::RegisterKeyword(keyword);
    }
}

const char* PaEDG::KeywordText(int tokenClass, int index, bool function) {
    const auto registry = registries.find(tokenClass);
    if (registry == registries.end())
        return nullptr;
    const std::map<int, std::string>& names = function ? registry->second.functionNames : registry->second.dataNames;
    const auto found = names.find(index);
    return found == names.end() ? nullptr : found->second.c_str();
}

std::string PaEDG::KeywordName(int tokenClass, int index, bool function) {
    const char* text = KeywordText(tokenClass, index, function);
    return text != nullptr ? text : std::string();
}

const char* PaEDG::ObjectAttributeName(int number, bool function) {
    // Number 0 is registry index 2, the first after the built-in attributes; a negative number has
    // no name.
    return number < 0 ? nullptr : KeywordText(107, number + kBuiltInObjectAttributes, function);
}

const char* PaEDG::FunctionTypeAttributeName(int number) {
    // Number 0 is registry index 4. The names come from the function column, since these
    // attributes belong to function types.
    return number < 0 ? nullptr : KeywordText(105, number + kFunctionKinds, true);
}

// The pointer is stored without taking ownership, so the control has to outlive its use by the
// hooks.
void PaEDG::SetTargetControl(PaTargetControl* control) { targetControl = control; }
PaTargetControl* PaEDG::TargetControl() { return targetControl; }

void PaEDG::SetPragmaFlags(bool memory, bool function) {
    memoryPragma = memory;
    functionPragma = function;
}
bool PaEDG::MemoryPragmaAllowed() { return memoryPragma; }
bool PaEDG::FunctionPragmaAllowed() { return functionPragma; }
void PaEDG::SetFixedPointClasses(bool on) { fixedPointClasses = on; }
bool PaEDG::FixedPointClassesOn() { return fixedPointClasses; }
