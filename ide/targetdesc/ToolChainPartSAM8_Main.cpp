/*
 * Answers the engine's questions about the tool chain: which tools it has, which option pages, and
 * which help tag belongs to a settings name. The tools are members of the part, so the pointers
 * handed out stay valid only as long as it does.
 */
#include "ide/targetdesc/ToolChainPartSAM8_Main.h"

#include "ide/targetdesc/Sam8OptionSets.h"

namespace {

struct HelpTag {
    const wchar_t* name;
    const char* tag;
};

constexpr HelpTag kHelpTags[] = {
    {L"General", "HelpTag_Ytd_General"},     {L"QUILLC", "HelpTag_Ytd_Compiler"},
    {L"QUILLA", "HelpTag_Ytd_Assembler"},    {L"CUSTOM", "HelpTag_Ytd_CustomBuild"},
    {L"JOINEX", "HelpTag_Ytd_Linker"},       {L"PACKO", "HelpTag_Ytd_LibraryBuilder"},
};

}  // namespace

int ToolChainPartSAM8_Main::GetTools(std::vector<PmtTool*>& tools)
{
    tools.insert(tools.end(), {&general_, &compiler_, &assembler_, &linker_, &librarian_});
    return int(tools.size());
}

COHRegistryI* ToolChainPartSAM8_Main::GetOptionPages(COHRegistryI* registry)
{
    DeclareSam8OptionSets(*registry);
    return registry;
}

// Exact, case-sensitive match; an unknown name leaves tag untouched.
bool ToolChainPartSAM8_Main::GetHelpTag(const std::wstring& settingsName, std::string& tag)
{
    for (const HelpTag& entry : kHelpTags) {
        if (settingsName == entry.name) {
            tag = entry.tag;
            return true;
        }
    }
    return false;
}
