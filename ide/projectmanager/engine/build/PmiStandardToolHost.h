#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/PmtToolHost.h"

class COHOptionMediator;
class COHRegistryI;
class PmGeneralSettingsProvider;
class PmiBuildSupervisor;
class PmiConfiguration;
class PmiFile;
class PmiNode;
class PmiStandardTool;
class PmiTool;
class PmtTool;

// The engine's side of one call into a descriptor tool: option values, the files the tool
// reports, the Build log, running programs and temporary files, in the context of the file,
// configuration and tool at hand. Made on the stack for one call; what it collected is handed
// to the dependency database by CommitDependencies.
class PLANENGINE_API PmiStandardToolHost : public PmtToolHost {
public:
    // For runs of the engine's own tools (build actions, custom tools).
    PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool, PmiBuildSupervisor* supervisor);
    // For the build steps of descriptor-backed tools.
    PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool, PmtTool* descriptorTool,
                        PmiBuildSupervisor* supervisor);
    // For option questions.
    PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool, PmtTool* descriptorTool,
                        COHRegistryI* registry, COHOptionMediator* mediator);
    // For IsActive: values only.
    explicit PmiStandardToolHost(PmGeneralSettingsProvider* provider);
    virtual ~PmiStandardToolHost();
    PmiStandardToolHost(const PmiStandardToolHost&) = delete;
    PmiStandardToolHost& operator=(const PmiStandardToolHost&) = delete;

    std::string ToNarrow(const std::wstring& text) override;
    std::wstring ToWide(const std::string& text) override;
    std::string GetOptionValue(const std::string& name) override;
    void AddDependency(const std::wstring& path) override;
    void AddDependency(const std::string& path) override { AddDependency(ToWide(path)); }
    void AddOutput(const std::wstring& path) override;
    void AddOutput(const std::string& path) override { AddOutput(ToWide(path)); }
    void Log(int severity, const std::wstring& text) override;
    void Log(int severity, const std::string& text) override { Log(severity, ToWide(text)); }
    std::wstring QuoteArgument(const std::wstring& argument) override;
    std::string QuoteArgument(const std::string& argument) override;
    size_t JoinCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           std::wstring* result, bool quote) override;
    size_t JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                           std::string* result, bool quote) override;
    int RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, int mode) override;
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int mode) override;
    bool CreateTempFile(std::wstring& path) override;
    bool CreateTempFile(std::string& path) override;
    int GetTranslatorArguments(const std::wstring& tool, const std::wstring& file,
                               std::vector<std::wstring>& arguments) override;
    int GetTranslatorArguments(const std::string& tool, const std::string& file,
                               std::vector<std::string>& arguments) override;
    void GetOutputDirectories(std::wstring* exe, std::wstring* obj, std::wstring* list) override;
    void GetOutputDirectories(std::string* exe, std::string* obj, std::string* list) override;

    // Records what the tool reported: each dependency of the file for the tool, each output as
    // made from the file by the tool.
    void CommitDependencies();
    // The folder a child of this host starts in; the project folder when empty.
    void SetWorkingDirectory(std::wstring directory) { workingDirectory_ = std::move(directory); }

private:
    bool ResolveReported(const std::wstring& path, bool output, PmiFile*& node);
    void EnsureOutputDirectories();

    PmiNode* file_ = nullptr;
    PmiConfiguration* configuration_ = nullptr;
    PmiTool* tool_ = nullptr;
    PmtTool* descriptorTool_ = nullptr;
    PmiBuildSupervisor* supervisor_ = nullptr;
    PmGeneralSettingsProvider* provider_ = nullptr;
    COHRegistryI* registry_ = nullptr;
    COHOptionMediator* mediator_ = nullptr;
    std::vector<std::pair<PmiFile*, std::wstring>> dependencies_;
    std::vector<std::pair<PmiFile*, std::wstring>> outputs_;
    std::vector<std::string> temporaryFiles_;
    std::wstring workingDirectory_;
};
