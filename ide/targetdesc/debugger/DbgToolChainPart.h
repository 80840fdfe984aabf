#pragma once
#include <memory>
#include <new>
#include <span>
#include <string>

#include "common/resources/ResDialog.h"
#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "ide/targetdesc/YtdToolChainPartHelper.h"
#include "ide/targetdesc/YtdToolStringHelper.h"

// The part that each of the debugger, emulator and simulator descriptor libraries adds to the
// SAM8 tool chain: one tool, its option set and its help tag.
class DbgToolChainPart : public YtdToolChainPartHelper {
public:
    DbgToolChainPart(const void* module, const wchar_t* toolName, const char* helpTag)
        : YtdToolChainPartHelper(module), toolName_(toolName), helpTag_(helpTag)
    {
    }
    std::wstring FamilyName() override { return L"SAM8"; }
    std::wstring DisplayName() override { return L"SAM8 Series"; }
    int GetTools(std::vector<PmtTool*>& tools) override
    {
        tools.push_back(&Tool());
        return int(tools.size());
    }
    bool SupportsContextHelp() override { return true; }
    // Only the tool's name is known, not its display name.
    bool GetHelpTag(const std::wstring& toolName, std::string& tag) override
    {
        if (toolName != toolName_)
            return false;
        tag = helpTag_;
        return true;
    }

protected:
    virtual PmtTool& Tool() = 0;

private:
    std::wstring toolName_;
    const char* helpTag_;
};

// A debugger-family tool: no program to run, no files, no build.
class DbgTool : public YtdToolStringHelper {
public:
    std::wstring GeneralSettingsName() override { return L"Probix"; }
};

// The state of one such library from load to unload: its dialogs, registered with the framework
// as the module's resources (the library loads no language file), and its one part, made by the
// first CreateToolChainPart2 and deleted when the library is unloaded.
template <typename Part>
class DbgLibrary {
public:
    explicit DbgLibrary(std::span<const ResDialog> pages) : resources_(std::span<const ResStringEntry>(), pages)
    {
        DbuCheckFrameworkVersion(&resources_);
    }
    ~DbgLibrary() { part_.reset(); }

    PmtToolChainPart* GetPart()
    {
        if (!part_)
            part_.reset(new (std::nothrow) Part(&resources_));
        return part_.get();
    }

private:
    ResStringTable resources_;
    std::unique_ptr<Part> part_;
};
