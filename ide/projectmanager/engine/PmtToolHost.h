#pragma once
#include <string>
#include <vector>

// The engine's services for one call into a tool-chain descriptor: string conversion, option
// values, dependency and output records, the Build log, command-line quoting and joining,
// running programs, temporary files, the arguments of other translators and the output
// folders. A host is valid only during the call that receives it.
//
// The slot order is the contract between the engine and every descriptor library; it may not
// change. Run statuses: 1 success, 2 success with warnings, 3 failure.
class PmtToolHost {
public:
    virtual std::string ToNarrow(const std::wstring& text) = 0;
    virtual std::wstring ToWide(const std::string& text) = 0;
    // A general setting or an option of the current tool or of "General"; empty when unknown.
    virtual std::string GetOptionValue(const std::string& name) = 0;
    virtual void AddDependency(const std::wstring& path) = 0;
    virtual void AddDependency(const std::string& path) = 0;
    virtual void AddOutput(const std::wstring& path) = 0;
    virtual void AddOutput(const std::string& path) = 0;
    // Severities 2 and 3 also count a warning or an error of the build.
    virtual void Log(int severity, const std::wstring& text) = 0;
    virtual void Log(int severity, const std::string& text) = 0;
    virtual std::wstring QuoteArgument(const std::wstring& argument) = 0;
    virtual std::string QuoteArgument(const std::string& argument) = 0;
    // The program and the arguments, each after one blank (quoted with `quote`); the length.
    virtual size_t JoinCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                   std::wstring* result, bool quote) = 0;
    virtual size_t JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                   std::string* result, bool quote) = 0;
    // Mode 0 a program of the tool-output protocol, 1 a foreign program whose output the tool
    // reads (ProcessOutput), 2 a foreign program whose output is logged as it is.
    virtual int RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, int mode) = 0;
    virtual int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int mode) = 0;
    // An empty file in the project folder, deleted when the host ends.
    virtual bool CreateTempFile(std::wstring& path) = 0;
    virtual bool CreateTempFile(std::string& path) = 0;
    virtual int GetTranslatorArguments(const std::wstring& tool, const std::wstring& file,
                                       std::vector<std::wstring>& arguments) = 0;
    virtual int GetTranslatorArguments(const std::string& tool, const std::string& file,
                                       std::vector<std::string>& arguments) = 0;
    virtual void GetOutputDirectories(std::wstring* exe, std::wstring* obj, std::wstring* list) = 0;
    virtual void GetOutputDirectories(std::string* exe, std::string* obj, std::string* list) = 0;

protected:
    // Hosts belong to the engine; a descriptor never deletes one.
    virtual ~PmtToolHost() = default;
};
