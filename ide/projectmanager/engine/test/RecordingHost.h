/*
 * Provides a tool host for tests that keeps the reported dependencies and outputs in two public
 * lists and answers the other calls with fixed results. Wide paths are narrowed before they are
 * stored, so a test reads one list whichever overload the tool called. No program is started and
 * no file is created.
 */
#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmtToolHost.h"
#include "platform/TextConversion.h"

// A tool host that records the dependencies and outputs reported to it.
class RecordingHost : public PmtToolHost {
public:
    // The wide overloads of AddDependency and AddOutput go through this conversion, so both forms
    // of a path end up as the same narrow text.
    std::string ToNarrow(const std::wstring& text) override { return IfU2M(text); }
    std::wstring ToWide(const std::string& text) override { return IfM2U(text); }
    std::string GetOptionValue(const std::string&) override { return {}; }
    void AddDependency(const std::wstring& path) override { dependencies.push_back(ToNarrow(path)); }
    void AddDependency(const std::string& path) override { dependencies.push_back(path); }
    void AddOutput(const std::wstring& path) override { outputs.push_back(ToNarrow(path)); }
    void AddOutput(const std::string& path) override { outputs.push_back(path); }
    void Log(int, const std::wstring&) override {}
    void Log(int, const std::string&) override {}
    std::wstring QuoteArgument(const std::wstring& argument) override { return argument; }
    std::string QuoteArgument(const std::string& argument) override { return argument; }
    // Returns 0 and leaves the output string as it was, so a caller gets no command line from this
    // host.
    size_t JoinCommandLine(const std::wstring&, const std::vector<std::wstring>&, std::wstring*, bool) override
    {
        return 0;
    }
    size_t JoinCommandLine(const std::string&, const std::vector<std::string>&, std::string*, bool) override
    {
        return 0;
    }
    // Nothing runs, and the result is a constant 3 whatever the program or arguments.
    int RunProgram(const std::wstring&, const std::vector<std::wstring>&, int) override { return 3; }
    int RunProgram(const std::string&, const std::vector<std::string>&, int) override { return 3; }
    // Reports failure and leaves the name unset, so the caller has no file to write or delete.
    bool CreateTempFile(std::wstring&) override { return false; }
    bool CreateTempFile(std::string&) override { return false; }
    int GetTranslatorArguments(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override
    {
        return 0;
    }
    int GetTranslatorArguments(const std::string&, const std::string&, std::vector<std::string>&) override { return 0; }
    void GetOutputDirectories(std::wstring*, std::wstring*, std::wstring*) override {}
    void GetOutputDirectories(std::string*, std::string*, std::string*) override {}

    // Entries stay in the order they were reported, and repeated paths are kept, so back() is the
    // latest report.
    std::vector<std::string> dependencies;
    std::vector<std::string> outputs;
};
