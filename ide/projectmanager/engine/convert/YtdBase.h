#pragma once
#include <cstdint>
#include <string>
#include <vector>

class COHRegistryI;

// One entry of a converter's extension map: which tool turns an input extension into which
// output extension (an empty tool: none).
struct YtdExtensionEntry {
    std::string input;
    std::string output;
    std::string tool;
};

// One entry of a converter's tool list: tool name, executable, role (1 compiler, 2 assembler,
// 3 linker or librarian, 6 web tool) and flag.
struct YtdToolEntry {
    std::string name;
    std::string executable;
    int role;
    int flag;
};

// The interface of a project converter's object, as the engine calls it. A converter library
// (projconv, projconvlib) hands out objects whose first operations are these, in this order;
// the engine's CTsYtd forwards to them.
class YtdBase {
public:
    virtual ~YtdBase() = default;
    virtual void Version(std::string& text) = 0;
    virtual void TargetName(std::string& text) = 0;
    virtual void LinkerName(std::string& text) = 0;
    virtual void DebuggerName(std::string& text) = 0;
    virtual void HelpFileName(std::string& text) = 0;
    virtual void GetExtensionMap(std::vector<YtdExtensionEntry>& entries) = 0;
    virtual void GetToolExecutables(std::vector<YtdToolEntry>& entries) = 0;
    virtual int ConverterFlag() = 0;
    // Declares the earlier tool chain's settings descriptors in the registry; answers it.
    virtual COHRegistryI* DefineSettings(COHRegistryI* registry) = 0;
    // The archive version of the earlier settings the converter reads.
    virtual int16_t ArchiveVersion() = 0;
};

// The entries a converter library exports.
extern "C" {
using YtdInterfaceVersionEntry = int();
using CreateYtdDLLEntry = YtdBase*();
using GetToolkitIDEntry = void(int*, const char**);
using YtdProjectFixupEntry = void(const char*);
}

// The interface version every converter library answers.
constexpr int kYtdInterfaceVersion = 7;
