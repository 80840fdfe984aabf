/*
 * Stands in for a descriptor library in the build tests: small tools that read and write real
 * files without starting a process. The engine asks a tool for its arguments and hands them back
 * to BuildCommandLine, which records the run, scans the inputs and writes the output. The order of
 * the arguments is therefore an agreement between the argument methods and BuildCommandLine. The
 * part owns its three tools, and they share one list of runs that belongs to the test.
 */
#pragma once
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/PmtToolChainPart.h"
#include "ide/projectmanager/engine/PmtToolHost.h"

// A descriptor tool that builds in the test process: a translator writes its output file and
// reports the files named by "include NAME" lines of its source; a source holding "error"
// fails, one holding "warning" warns. Every run is recorded.
class FakeDescriptorTool : public PmtTool {
public:
    // The list of runs is not owned and must outlive the tool.
    FakeDescriptorTool(std::wstring name, int category, int type, std::vector<std::wstring> inputs,
                       std::wstring output, std::vector<std::string>* runs)
        : name_(std::move(name)), category_(category), type_(type), inputs_(std::move(inputs)),
          output_(std::move(output)), runs_(runs)
    {
    }
    int Category() override { return category_; }
    int ToolType() override { return type_; }
    std::wstring GeneralSettingsName() override { return L"General"; }
    std::wstring Name() override { return name_; }
    std::wstring DisplayName() override { return name_ + L" tool"; }
    std::wstring ExecutablePath(PmtToolHost&) override { return name_; }
    std::wstring ExecutableName() override { return name_; }
    bool CanCompileFile() override { return category_ == kTranslator; }
    int ArchiveVersion() override { return 7; }
    int GetInputExtensions(std::vector<std::wstring>& list) override
    {
        list.insert(list.end(), inputs_.begin(), inputs_.end());
        // The result is the size of the whole list, including what the caller had in it.
        return int(list.size());
    }
    int GetExtraExtensions(std::vector<std::wstring>& list) override { return int(list.size()); }
    std::wstring Description() override { return name_ + L" running"; }
    int SettingsKind() override { return 2; }
    int RunMode() override { return 1; }
    bool IsActive(PmtToolHost&) override { return true; }
    bool CanBuild(PmtToolHost&) override { return category_ != kGeneral; }
    bool AcceptDependency(const std::wstring&, PmtToolHost&) override { return true; }
    bool AcceptOutput(const std::wstring&, PmtToolHost&) override { return true; }
    std::wstring OutputFileName(const std::wstring& input, PmtToolHost&) override { return OutputName(input); }
    std::wstring OutputName(const std::wstring& input)
    {
        // A collector is given a bare name, so "app" with ".out" becomes "$PROJ_DIR$\out\app.out".
        // A translator is given a path and keeps only its base name: "\p\a.s" with ".o" becomes
        // "$PROJ_DIR$\obj\a.o".
        if (category_ == kCollector)
            return L"$PROJ_DIR$\\out\\" + input + output_;
        PathParts parts;
        SplitPath(input, parts);
        return L"$PROJ_DIR$\\obj\\" + parts.name + output_;
    }
    void ProcessOutput(const std::string&, PmtToolHost&) override {}
    void FlushOutput(PmtToolHost&) override {}
    int GetMultiArguments(const std::wstring& output, const std::vector<std::wstring>& inputs,
                          std::vector<std::wstring>& arguments, PmtToolHost&) override
    {
        // Output first, then the inputs; BuildCommandLine relies on this for collectors.
        arguments.push_back(output);
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        return int(arguments.size());
    }
    int GetSingleArguments(const std::wstring& input, std::vector<std::wstring>& arguments, PmtToolHost&) override
    {
        // Input first, then the output, the reverse of the collector's order.
        arguments.push_back(input);
        arguments.push_back(OutputName(input));
        return int(arguments.size());
    }
    void ConfigureParser(PmtParserConfiguration*, PmtToolHost&) override {}
    int ReservedFlag() override { return 0; }

    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override
    {
        std::string line = host.ToNarrow(name_);
        for (const std::wstring& argument : arguments)
            line += " " + host.ToNarrow(argument);
        // Recorded before the work is done, so a run that fails is counted too.
        runs_->push_back(line);
        int status = kSuccess;
        if (category_ == kCollector) {
            // Starts at 1 because argument 0 is the output. The largest status of the inputs
            // becomes the result.
            for (size_t i = 1; i < arguments.size(); ++i)
                status = std::max(status, Scan(arguments[i], host));
            Write(arguments[0]);
        } else {
            status = Scan(arguments[0], host);
            // A failed translation leaves no new output, so the source stays out of date when it
            // had none before.
            if (status != kFailure)
                Write(arguments[1]);
        }
        return status;
    }

private:
    static void Write(const std::wstring& path)
    {
        // The obj and out folders do not exist in a fresh project.
        CreateDirectoryTree(ParentDirectory(path));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tool returns. Its text matches none of the lines Scan looks for, so an object file
        // passes a later link scan as a success.
        std::ofstream(NativePath(path)) << "made\n";
    }
    int Scan(const std::wstring& path, PmtToolHost& host)
    {
        // A file that cannot be opened gives no lines and so counts as a success.
        std::ifstream in(NativePath(path));
        std::string line;
        int status = kSuccess;
        while (std::getline(in, line)) {
            if (line.rfind("include ", 0) == 0)
                host.AddDependency(host.ToWide(line.substr(8)));
            else if (line == "error")
                status = kFailure;
            else if (line == "warning")
                status = std::max(status, int(kWarnings));
        }
        return status;
    }

    std::wstring name_;
    int category_;
    int type_;
    std::vector<std::wstring> inputs_;
    std::wstring output_;
    std::vector<std::string>* runs_;
};

// A part with a general tool, an assembler (".s" to ".o") and a linker (".o" to ".out").
class FakeDescriptorPart : public PmtToolChainPart {
public:
    explicit FakeDescriptorPart(std::vector<std::string>* runs)
        : general_(L"General", PmtTool::kGeneral, PmtTool::kOther, {}, L"", runs),
          assembler_(L"ASM", PmtTool::kTranslator, PmtTool::kAssembler, {L".s"}, L".o", runs),
          linker_(L"LINK", PmtTool::kCollector, PmtTool::kLinker, {L".o"}, L".out", runs)
    {
    }
    std::wstring FamilyName() override { return L"FAKE"; }
    std::wstring DisplayName() override { return L"Fake family"; }
    int GetTools(std::vector<PmtTool*>& tools) override
    {
        // The pointers lead to members of the part, so they hold only as long as the part does.
        tools.insert(tools.end(), {&general_, &assembler_, &linker_});
        return int(tools.size());
    }
    void GetObsoleteSettingsNames(std::vector<std::wstring>&) override {}
    int GetPathEnvironment(std::vector<std::string>&) override { return 0; }
    bool ExpandVariable(const std::wstring&, std::wstring&) override { return false; }
    COHRegistryI* GetOptionPages(COHRegistryI* registry) override { return registry; }
    const void* GetModule() override { return nullptr; }
    bool SupportsContextHelp() override { return false; }
    bool GetHelpTag(const std::wstring&, std::string&) override { return false; }
    int ReservedQuery() override { return 0; }

private:
    FakeDescriptorTool general_;
    FakeDescriptorTool assembler_;
    FakeDescriptorTool linker_;
};
