#include "ide/targetdesc/Sam8Tools.h"

#include "ide/targetdesc/TdStrings.h"

namespace {

int Append(std::vector<std::wstring>& list, std::initializer_list<const wchar_t*> extensions)
{
    for (const wchar_t* extension : extensions)
        list.emplace_back(extension);
    return int(list.size());
}

}  // namespace

std::wstring ToolSAM8_General::DisplayName() { return TdString(kTdGeneralOptions); }

int ToolSAM8_TCX::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".c", L".cpp", L".cc"}); }
int ToolSAM8_TCX::GetExtraExtensions(std::vector<std::wstring>& list) { return Append(list, {L".s18"}); }
std::wstring ToolSAM8_TCX::Description() { return TdString(kTdCompiling); }

int ToolSAM8_ASM::GetInputExtensions(std::vector<std::wstring>& list)
{
    return Append(list, {L".s18", L".asm", L".msa"});
}
std::wstring ToolSAM8_ASM::Description() { return TdString(kTdAssembling); }

int ToolSAM8_JOINEX::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".r18", L".lib"}); }
std::wstring ToolSAM8_JOINEX::Description() { return TdString(kTdLinking); }

int ToolSAM8_PACKO::GetInputExtensions(std::vector<std::wstring>& list) { return Append(list, {L".r18"}); }
std::wstring ToolSAM8_PACKO::Description() { return TdString(kTdBuildingLibrary); }
