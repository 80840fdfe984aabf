#pragma once
#include <cstdint>
#include <string>

#include "ide/projectmanager/engine/convert/YtdBase.h"

// The converter object of projconv (application projects) and projconvlib (library projects):
// what the engine cannot know by itself of the earlier tool chain — its target, its tools and
// their executables, which tool serves which extension, and its option sets.
namespace projconv {

// A command target without handlers of its own; one per loaded library.
class YtdCmdTarget {
public:
    virtual ~YtdCmdTarget() = default;
};

class ytddll : public YtdBase {
public:
    void Version(std::string& text) override { text = "1.00"; }
    COHRegistryI* DefineSettings(COHRegistryI* registry) override;
    virtual bool SupportsContextHelp() { return false; }
    virtual int GetHelpId(int) { return 0; }

protected:
    virtual bool Library() const = 0;
};

class CYtd : public ytddll {
public:
    explicit CYtd(bool library) : library_(library) {}
    void TargetName(std::string& text) override;
    void LinkerName(std::string& text) override;
    void DebuggerName(std::string& text) override;
    void HelpFileName(std::string& text) override { text = "ztsam8.hlp"; }
    void GetExtensionMap(std::vector<YtdExtensionEntry>& entries) override;
    void GetToolExecutables(std::vector<YtdToolEntry>& entries) override;
    int ConverterFlag() override { return 1; }
    int16_t ArchiveVersion() override { return 2; }
    virtual std::string ProcessorSuffix() { return "=sam8"; }
    virtual int16_t ReservedVersion() { return 0; }
    virtual YtdCmdTarget* GetCmdTarget();

protected:
    bool Library() const override { return library_; }

private:
    bool library_;
};

}  // namespace projconv
