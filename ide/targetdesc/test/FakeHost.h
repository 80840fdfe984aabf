/*
 * Answers a tool's requests from values the test sets beforehand, and keeps what the tool reports
 * in public vectors for the test to read afterwards. The wide and narrow overloads share this
 * state: wide text is converted to narrow before it is stored, so a test compares one kind of
 * string whichever overload the tool called. Nothing is started and no file is made here:
 * RunProgram appends to runs and returns status, and CreateTempFile only hands out a path below
 * tempFolder, which has to be set first.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmtToolHost.h"
#include "platform/TextConversion.h"

// A host that records what a tool asks of it.
class FakeHost : public PmtToolHost {
public:
    std::string ToNarrow(const std::wstring& text) override { return IfU2M(text); }
    std::wstring ToWide(const std::string& text) override { return IfM2U(text); }
    // The lookup uses operator[], so a name that was not set yields an empty string and leaves an
    // empty entry in options.
    std::string GetOptionValue(const std::string& name) override { return options[name]; }
    void AddDependency(const std::wstring& path) override { dependencies.push_back(ToNarrow(path)); }
    void AddDependency(const std::string& path) override { dependencies.push_back(path); }
    void AddOutput(const std::wstring& path) override { outputs.push_back(ToNarrow(path)); }
    void AddOutput(const std::string& path) override { outputs.push_back(path); }
    // The severity is not recorded, so a test can check the texts and their order but not their
    // level.
    void Log(int severity, const std::wstring& text) override { log.push_back(ToNarrow(text)); }
    void Log(int severity, const std::string& text) override { log.push_back(text); }
    std::wstring QuoteArgument(const std::wstring& argument) override { return L"\"" + argument + L"\""; }
    std::string QuoteArgument(const std::string& argument) override { return "\"" + argument + "\""; }
    // Returns the length of the whole line, program and separating spaces included, even when
    // result is null. The program itself is not quoted: program "a" with the argument "b" and
    // quote set gives a "b", which is 5 characters.
    size_t JoinCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           std::wstring* result, bool quote) override
    {
        std::wstring line = program;
        for (const std::wstring& argument : arguments)
            line += L" " + (quote ? QuoteArgument(argument) : argument);
        if (result)
            *result = line;
        return line.size();
    }
    // Goes through the wide overload, so the length returned counts wide characters and not the
    // bytes of the narrow result.
    size_t JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                           std::string* result, bool quote) override
    {
        std::vector<std::wstring> wide;
        for (const std::string& argument : arguments)
            wide.push_back(ToWide(argument));
        std::wstring line;
        size_t length = JoinCommandLine(ToWide(program), wide, &line, quote);
        if (result)
            *result = ToNarrow(line);
        return length;
    }
    int RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, int mode) override
    {
        // Each run is one vector with the program at index 0, so its size is the number of
        // arguments plus one.
        runs.push_back({ToNarrow(program)});
        for (const std::wstring& argument : arguments)
            runs.back().push_back(ToNarrow(argument));
        return status;
    }
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int mode) override
    {
        runs.push_back({program});
        runs.back().insert(runs.back().end(), arguments.begin(), arguments.end());
        return status;
    }
    bool CreateTempFile(std::wstring& path) override
    {
        std::string narrow;
        bool made = CreateTempFile(narrow);
        path = ToWide(narrow);
        return made;
    }
    bool CreateTempFile(std::string& path) override
    {
        // An empty folder makes the request fail, which lets a test drive a tool down its path
        // without a command file.
        if (tempFolder.empty())
            return false;
        // The counter keeps the names apart within one host: cmd0.tmp, then cmd1.tmp.
        path = tempFolder + "/cmd" + std::to_string(temps++) + ".tmp";
        return true;
    }
    int GetTranslatorArguments(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override
    {
        return 0;
    }
    int GetTranslatorArguments(const std::string&, const std::string&, std::vector<std::string>&) override { return 0; }
    void GetOutputDirectories(std::wstring*, std::wstring*, std::wstring*) override {}
    void GetOutputDirectories(std::string*, std::string*, std::string*) override {}

    std::map<std::string, std::string> options;
    std::vector<std::string> dependencies;
    std::vector<std::string> outputs;
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> runs;
    std::string tempFolder;
    int temps = 0;
    // The result of both RunProgram overloads; a tool that passes it on returns 1 unless the test
    // changes it.
    int status = 1;
};
