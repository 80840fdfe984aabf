#pragma once
#include "ide/targetdesc/YtdToolStringHelper.h"

// The five tools of the SAM8 tool chain: the General options, the C compiler, the assembler,
// the linker and the librarian. The programs are named as the tool kit ships them on every
// platform ("quillc.exe"); the engine's process layer finds the installed program.

class ToolSAM8_General : public YtdStandardNorvikGeneralTool {
public:
    std::wstring Name() override { return L"General"; }
    std::wstring DisplayName() override;
    std::wstring ExecutableName() override { return L""; }
};

class ToolSAM8_TCX : public YtdStandardNorvikCompiler {
public:
    std::wstring Name() override { return L"QUILLC"; }
    std::wstring DisplayName() override { return L"C compiler"; }
    std::wstring ExecutableName() override { return L"quillc.exe"; }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override;
    int GetExtraExtensions(std::vector<std::wstring>& extensions) override;
    std::wstring Description() override;
    // The compiler's predefined symbols and extended keywords, for the source browser.
    void ConfigureParser(PmtParserConfiguration* parser, PmtToolHost& host) override;
};

class ToolSAM8_ASM : public YtdStandardNorvikAssembler {
public:
    std::wstring Name() override { return L"QUILLA"; }
    std::wstring DisplayName() override { return L"Assembler"; }
    std::wstring ExecutableName() override { return L"quilla.exe"; }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override;
    std::wstring Description() override;
};

class ToolSAM8_JOINEX : public YtdStandardNorvikLinker {
public:
    std::wstring Name() override { return L"JOINEX"; }
    std::wstring DisplayName() override { return L"Linker"; }
    std::wstring ExecutableName() override { return L"joinex.exe"; }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override;
    std::wstring Description() override;
    // Takes part when the General option "lib/exe" is "exe".
    bool IsActive(PmtToolHost& host) override { return host.GetOptionValue("lib/exe") == "exe"; }
};

class ToolSAM8_PACKO : public YtdStandardNorvikPackoLibrarian {
public:
    std::wstring Name() override { return L"PACKO"; }
    std::wstring DisplayName() override { return L"Library Builder"; }
    std::wstring ExecutableName() override { return L"packo.exe"; }
    int GetInputExtensions(std::vector<std::wstring>& extensions) override;
    std::wstring Description() override;
    // Takes part when the General option "lib/exe" is "lib".
    bool IsActive(PmtToolHost& host) override { return host.GetOptionValue("lib/exe") == "lib"; }
};
