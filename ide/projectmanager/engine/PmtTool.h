#pragma once
#include <string>
#include <vector>

class PmtParserConfiguration;  // the source browser's parser set-up
class PmtToolHost;

// One tool of a tool-chain descriptor: the General pseudo-tool, a translator, a collector, a
// debugger or a debugger driver. The engine calls it only through this table, whose slot order
// is the contract with every descriptor library.
//
// The descriptors' own sources name some slots differently; the slots are the same:
//   StyleCode = ArchiveVersion, SpecialFlag = SettingsKind, BuildFlag = RunMode,
//   Accepts = CanBuild, Execute = BuildCommandLine, FilterFile = AcceptDependency,
//   FilterText = AcceptOutput, TranslateText = OutputFileName,
//   ListDerivedFiles = GetMultiArguments, ListFilesFor = GetSingleArguments,
//   ExtraAttribute = ReservedFlag.
class PmtTool {
public:
    enum Category { kGeneral = 0, kTranslator = 1, kCollector = 2, kDebugger = 3, kDebuggerDriver = 4 };
    enum Type { kCompiler = 0, kAssembler = 1, kLinker = 2, kLibrarian = 3, kOther = 4, kMultiFileCompiler = 5 };
    enum RunStatus { kSuccess = 1, kWarnings = 2, kFailure = 3 };

    virtual ~PmtTool() = default;
    virtual int Category() = 0;
    virtual int ToolType() = 0;
    virtual std::wstring GeneralSettingsName() = 0;
    virtual std::wstring Name() = 0;
    virtual std::wstring DisplayName() = 0;
    virtual std::wstring ExecutablePath(PmtToolHost& host) = 0;
    virtual std::wstring ExecutableName() = 0;
    virtual bool CanCompileFile() = 0;
    virtual int ArchiveVersion() = 0;
    virtual int GetInputExtensions(std::vector<std::wstring>& extensions) = 0;
    virtual int GetExtraExtensions(std::vector<std::wstring>& extensions) = 0;
    virtual std::wstring Description() = 0;
    virtual int SettingsKind() = 0;
    virtual int RunMode() = 0;
    virtual bool IsActive(PmtToolHost& host) = 0;
    virtual bool CanBuild(PmtToolHost& host) = 0;
    virtual int BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host) = 0;
    virtual bool AcceptDependency(const std::wstring& path, PmtToolHost& host) = 0;
    virtual bool AcceptOutput(const std::wstring& path, PmtToolHost& host) = 0;
    virtual std::wstring OutputFileName(const std::wstring& input, PmtToolHost& host) = 0;
    virtual void ProcessOutput(const std::string& chunk, PmtToolHost& host) = 0;
    virtual void FlushOutput(PmtToolHost& host) = 0;
    virtual int GetMultiArguments(const std::wstring& output, const std::vector<std::wstring>& inputs,
                                  std::vector<std::wstring>& arguments, PmtToolHost& host) = 0;
    virtual int GetSingleArguments(const std::wstring& input, std::vector<std::wstring>& arguments,
                                   PmtToolHost& host) = 0;
    virtual void ConfigureParser(PmtParserConfiguration* parser, PmtToolHost& host) = 0;
    virtual int ReservedFlag() = 0;
};
