#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/PmtToolHost.h"

// The common implementation of the descriptors' tools: defaults for every slot of the engine's
// tool table, the wide-string calls turned into narrow-string operations of its own, and the
// output of foreign programs gathered into lines for the Build log.
class YtdToolStringHelper : public PmtTool {
public:
    int Category() override { return kGeneral; }
    int ToolType() override { return kOther; }
    std::wstring GeneralSettingsName() override { return L"General"; }
    std::wstring DisplayName() override { return Name(); }
    std::wstring ExecutablePath(PmtToolHost&) override { return ExecutableName(); }
    std::wstring ExecutableName() override { return L"ERROR"; }
    bool CanCompileFile() override { return false; }
    int ArchiveVersion() override { return 0; }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override { return int(extensions.size()); }
    int GetExtraExtensions(std::vector<std::wstring>& extensions) override { return 0; }
    std::wstring Description() override { return L""; }
    int SettingsKind() override { return 0; }
    int RunMode() override { return 0; }
    bool IsActive(PmtToolHost&) override { return true; }
    bool CanBuild(PmtToolHost&) override { return true; }
    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override;
    bool AcceptDependency(const std::wstring& path, PmtToolHost& host) override;
    bool AcceptOutput(const std::wstring& path, PmtToolHost& host) override;
    std::wstring OutputFileName(const std::wstring& input, PmtToolHost& host) override;
    void ProcessOutput(const std::string& chunk, PmtToolHost& host) override;
    void FlushOutput(PmtToolHost& host) override;
    int GetMultiArguments(const std::wstring& output, const std::vector<std::wstring>& inputs,
                          std::vector<std::wstring>& arguments, PmtToolHost& host) override;
    int GetSingleArguments(const std::wstring& input, std::vector<std::wstring>& arguments,
                           PmtToolHost& host) override;
    void ConfigureParser(PmtParserConfiguration*, PmtToolHost&) override {}
    int ReservedFlag() override { return 0; }

    // The narrow operations behind the wide slots.
    virtual int ExecuteNarrow(const std::vector<std::string>& arguments, PmtToolHost& host) { return kFailure; }
    virtual bool FilterFileNarrow(const std::string& path, PmtToolHost& host) { return true; }
    virtual bool FilterTextNarrow(const std::string& text, PmtToolHost& host) { return true; }
    virtual std::string TranslateTextNarrow(const std::string& text, PmtToolHost& host) { return {}; }
    virtual int ListDerivedFilesNarrow(const std::string& output, const std::vector<std::string>& inputs,
                                       std::vector<std::string>& arguments, PmtToolHost& host)
    {
        return 0;
    }
    virtual int ListFilesForNarrow(const std::string& input, std::vector<std::string>& arguments, PmtToolHost& host)
    {
        return 0;
    }
    // One line of a foreign program's output, as plain text of the Build log.
    virtual void OutputLine(const std::string& line, PmtToolHost& host) { host.Log(0, line); }

private:
    std::string buffer_;
};

// The answers common to the maker's build tools, and how they run.
class YtdStandardNorvikTool : public YtdToolStringHelper {
public:
    int ArchiveVersion() override { return 2; }
    int SettingsKind() override { return 0; }
    int RunMode() override { return 1; }

protected:
    // The command line echoed to the Build log (plain text), unquoted.
    void EchoCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host);
};

class YtdStandardNorvikGeneralTool : public YtdStandardNorvikTool {
public:
    int Category() override { return kGeneral; }
};

class YtdStandardNorvikTranslator : public YtdStandardNorvikTool {
public:
    int Category() override { return kTranslator; }
    bool CanCompileFile() override { return true; }
    // Echo the command line, then run the tool as a program of the tool-output protocol.
    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override;
};

class YtdStandardNorvikCompiler : public YtdStandardNorvikTranslator {
public:
    int ToolType() override { return kCompiler; }
};

class YtdStandardNorvikAssembler : public YtdStandardNorvikTranslator {
public:
    int ToolType() override { return kAssembler; }
};

class YtdStandardNorvikCollector : public YtdStandardNorvikTool {
public:
    int Category() override { return kCollector; }

protected:
    // Command lines longer than this go through a command file.
    static constexpr size_t kMaxCommandLine = 30000;
};

class YtdStandardNorvikLinker : public YtdStandardNorvikCollector {
public:
    int ToolType() override { return kLinker; }
    // Runs the linker; a command line above the limit goes through a command file ("-f").
    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override;
    // The linker's own command file is not a dependency.
    bool FilterFileNarrow(const std::string& path, PmtToolHost& host) override;

private:
    std::string commandFile_;
};

class YtdStandardNorvikLibrarian : public YtdStandardNorvikCollector {
public:
    int ToolType() override { return kLibrarian; }
};

class YtdStandardNorvikPackoLibrarian : public YtdStandardNorvikLibrarian {
public:
    // Runs the librarian; a command line above the limit puts the inputs into a command file
    // ("-x FILE -o OUTPUT").
    int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) override;
};
