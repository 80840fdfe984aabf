/*
 * Gives the five tools their file extensions and step texts, and tells the source browser's parser
 * what the compiler would predefine. ConfigureParser does most of the work: it reads the char
 * signedness from the host's options, builds limit texts with RangeOf and registers name and value
 * pairs, using AddSizeAndRange for the types that need the full set. The extension methods all go
 * through Append, which adds to the caller's list.
 */
#include "ide/targetdesc/Sam8Tools.h"

#include <string>

#include "ide/projectmanager/engine/PmtParserConfiguration.h"
#include "ide/targetdesc/TdStrings.h"

namespace {

// Returns the length of the whole list, not the number added: one extension appended to a list of
// two gives 3.
int Append(std::vector<std::wstring>& list, std::initializer_list<const wchar_t*> extensions)
{
    for (const wchar_t* extension : extensions)
        list.emplace_back(extension);
    return int(list.size());
}

// The range texts of a type of `bytes` bytes: unsigned minimum and maximum, signed minimum and
// maximum.
struct Range {
    std::string unsignedMin, unsignedMax, signedMin, signedMax;
};

// Two hex digits per byte, the top one fixed at 8 or 7 for the signed limits. For 2 bytes, digits
// is 3: "0xFFFFUL", "-0x8000L" and "0x7FFFL".
Range RangeOf(int bytes)
{
    int digits = 2 * bytes - 1;
    return {"0UL", "0x" + std::string(2 * bytes, 'F') + "UL", "-0x8" + std::string(digits, '0') + "L",
            "0x7" + std::string(digits, 'F') + "L"};
}

void AddSizeAndRange(PmtParserConfiguration& parser, const std::string& word, int bytes)
{
    Range range = RangeOf(bytes);
    parser.Add("__" + word + "_SIZE__", std::to_string(bytes));
    parser.Add("__UNSIGNED_" + word + "_MIN__", range.unsignedMin);
    parser.Add("__UNSIGNED_" + word + "_MAX__", range.unsignedMax);
    parser.Add("__SIGNED_" + word + "_MIN__", range.signedMin);
    parser.Add("__SIGNED_" + word + "_MAX__", range.signedMax);
}

}  // namespace

std::wstring ToolSAM8_General::DisplayName() { return TdString(kTdGeneralOptions); }

int ToolSAM8_TCX::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".c", L".cpp", L".cc"}); }
int ToolSAM8_TCX::GetExtraExtensions(std::vector<std::wstring>& list) { return Append(list, {L".s18"}); }
std::wstring ToolSAM8_TCX::Description() { return TdString(kTdCompiling); }

void ToolSAM8_TCX::ConfigureParser(PmtParserConfiguration* parser, PmtToolHost& host)
{
    if (parser == nullptr)
        return;
    // Exact match; any other option value means unsigned plain char, and __SIGNED_CHARS__ is then
    // not added at all.
    bool signedChars = host.GetOptionValue("TcxCharIs") == "signed";
    parser->Add("__intrinsic", "");
    parser->Add("__root", "");
    parser->Add("__NORVIK_SYSTEMS_TCX__", "6");
    if (signedChars)
        parser->Add("__SIGNED_CHARS__", "1");
    AddSizeAndRange(*parser, "CHAR", 1);
    Range byte = RangeOf(1);
    // Plain char follows the option: -0x80L to 0x7FL when signed, 0UL to 0xFFUL otherwise. The
    // explicitly signed and unsigned limits above don't depend on it.
    parser->Add("__CHAR_MIN__", signedChars ? byte.signedMin : byte.unsignedMin);
    parser->Add("__CHAR_MAX__", signedChars ? byte.signedMax : byte.unsignedMax);
    parser->Add("__WCHAR_T_TYPE__", "unsigned short int");
    parser->Add("__WCHAR_T", "unsigned short int");
    parser->Add("__WCHAR_T_SIZE__", "2");
    // The wide character type is unsigned, so only the unsigned limits of two bytes apply, 0UL to
    // 0xFFFFUL. Keep them in step with the type and size above.
    Range word = RangeOf(2);
    parser->Add("__WCHAR_T_MIN__", word.unsignedMin);
    parser->Add("__WCHAR_T_MAX__", word.unsignedMax);
    parser->Add("__BOOL", "char");
    parser->Add("__BOOL_TYPE__", "char");
    AddSizeAndRange(*parser, "SHORT", 2);
    AddSizeAndRange(*parser, "INT", 2);
    AddSizeAndRange(*parser, "LONG", 4);
    for (const char* list : {"__CODE_MEMORY_LIST1__()", "__DATA_MEMORY_LIST1__()", "__CODE_PTR_MEMORY_LIST1__()",
                             "__DATA_PTR_MEMORY_LIST1__()", "__VAR_MEMORY_LIST1__()", "__HEAP_MEMORY_LIST1__()"})
        parser->Add(list, "");
    parser->Add("__VER__", "310");
    // An empty value lets the word drop out as a macro would, leaving a declaration in ordinary C
    // syntax.
    for (const char* keyword : {"__banked", "__callf", "__callt", "__far", "__far_func", "__interrupt", "__monitor",
                                "__near", "__near_func", "__no_bit_access", "__no_init", "__no_save", "__non_banked",
                                "__saddr", "__sfr", "__V2_call", "__V3_call"})
        parser->Add(keyword, "");
}

int ToolSAM8_ASM::GetInputExtensions(std::vector<std::wstring>& list)
{
    return Append(list, {L".s18", L".asm", L".msa"});
}
std::wstring ToolSAM8_ASM::Description() { return TdString(kTdAssembling); }

int ToolSAM8_JOINEX::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".r18", L".lib"}); }
std::wstring ToolSAM8_JOINEX::Description() { return TdString(kTdLinking); }

int ToolSAM8_PACKO::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".r18"}); }
std::wstring ToolSAM8_PACKO::Description() { return TdString(kTdBuildingLibrary); }
