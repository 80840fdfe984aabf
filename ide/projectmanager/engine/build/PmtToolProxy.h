/*
 * Forwards the whole tool interface to a wrapped tool, so that a derived class overrides only the
 * calls it wants to change and leaves the rest to the descriptor. Arguments, results and the
 * caller's lists pass through untouched, and the proxy keeps no state but the reference. A virtual
 * function added to the base with a default body needs a forwarder here too, or the default would
 * answer in place of the wrapped tool.
 */
#pragma once
#include "ide/projectmanager/engine/PmtTool.h"

// The one place through which the engine's standard tools call a descriptor's tool: every slot
// goes unchanged to the wrapped tool, which belongs to its descriptor library.
class PmtToolProxy : public PmtTool {
public:
    // Takes a reference, so there is no null case; the wrapped tool must outlive the proxy.
    explicit PmtToolProxy(PmtTool& tool) : tool_(tool) {}

    int Category() override { return tool_.Category(); }
    int ToolType() override { return tool_.ToolType(); }
    std::wstring GeneralSettingsName() override { return tool_.GeneralSettingsName(); }
    std::wstring Name() override { return tool_.Name(); }
    std::wstring DisplayName() override { return tool_.DisplayName(); }
    std::wstring ExecutablePath(PmtToolHost& host) override { return tool_.ExecutablePath(host); }
    std::wstring ExecutableName() override { return tool_.ExecutableName(); }
    bool CanCompileFile() override { return tool_.CanCompileFile(); }
    int ArchiveVersion() override { return tool_.ArchiveVersion(); }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override
    {
        return tool_.GetInputExtensions(extensions);
    }
    int GetExtraExtensions(std::vector<std::wstring>& extensions) override
    {
        return tool_.GetExtraExtensions(extensions);
    }
    std::wstring Description() override { return tool_.Description(); }
    int SettingsKind() override { return tool_.SettingsKind(); }
    int RunMode() override { return tool_.RunMode(); }
    bool IsActive(PmtToolHost& host) override { return tool_.IsActive(host); }
    bool CanBuild(PmtToolHost& host) override { return tool_.CanBuild(host); }
    // Calls the wrapped tool makes on itself stay inside that tool: an override in a class derived
    // from this proxy is not seen by them.
    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override
    {
        return tool_.BuildCommandLine(arguments, host);
    }
    bool AcceptDependency(const std::wstring& path, PmtToolHost& host) override
    {
        return tool_.AcceptDependency(path, host);
    }
    bool AcceptOutput(const std::wstring& path, PmtToolHost& host) override { return tool_.AcceptOutput(path, host); }
    std::wstring OutputFileName(const std::wstring& input, PmtToolHost& host) override
    {
        return tool_.OutputFileName(input, host);
    }
    void ProcessOutput(const std::string& chunk, PmtToolHost& host) override { tool_.ProcessOutput(chunk, host); }
    void FlushOutput(PmtToolHost& host) override { tool_.FlushOutput(host); }
    int GetMultiArguments(const std::wstring& output, const std::vector<std::wstring>& inputs,
                          std::vector<std::wstring>& arguments, PmtToolHost& host) override
    {
        return tool_.GetMultiArguments(output, inputs, arguments, host);
    }
    int GetSingleArguments(const std::wstring& input, std::vector<std::wstring>& arguments,
                           PmtToolHost& host) override
    {
        return tool_.GetSingleArguments(input, arguments, host);
    }
    void ConfigureParser(PmtParserConfiguration* parser, PmtToolHost& host) override
    {
        tool_.ConfigureParser(parser, host);
    }
    int ReservedFlag() override { return tool_.ReservedFlag(); }

private:
    // Private, so a derived class reaches the wrapped tool through the forwarders above, for
    // instance by calling PmtToolProxy::BuildCommandLine from its own override.
    PmtTool& tool_;
};
