#pragma once
#include <memory>
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/convert/YtdBase.h"

class COHRegistryI;
namespace platform {
class DynamicLibrary;
}

// A project converter library, loaded for one conversion: its converter object and, when asked
// for, an option registry filled with the earlier tool chain's settings descriptors. The
// library stays loaded while this object lives, since the descriptors, the converter object
// and every settings object made from them are the library's code.
class PLANENGINE_API CTsYtd : public YtdBase {
public:
    // Loads the library at a path; failures are raised as CGiMessageException (21092 to 21094).
    CTsYtd(const std::string& path, bool withRegistry);
    ~CTsYtd() override;
    CTsYtd(const CTsYtd&) = delete;
    CTsYtd& operator=(const CTsYtd&) = delete;

    COHRegistryI* OptionRegistry() const { return registry_; }
    int ToolkitId() const { return toolkitId_; }
    const std::string& ToolkitName() const { return toolkitName_; }
    // The library's fix-up entry after a conversion, when it has one.
    void FixupAfterConversion(const std::string& projectPath) const;

    void Version(std::string& text) override;
    // The converter's target name up to its first "@".
    void TargetName(std::string& text) override;
    void LinkerName(std::string& text) override;
    void DebuggerName(std::string& text) override;
    void HelpFileName(std::string& text) override;
    void GetExtensionMap(std::vector<YtdExtensionEntry>& entries) override;
    void GetToolExecutables(std::vector<YtdToolEntry>& entries) override;
    int ConverterFlag() override;
    COHRegistryI* DefineSettings(COHRegistryI* registry) override;
    int16_t ArchiveVersion() override;

private:
    YtdBase* converter_ = nullptr;
    std::unique_ptr<platform::DynamicLibrary> library_;
    COHRegistryI* registry_ = nullptr;
    int toolkitId_ = -1;
    std::string toolkitName_;
};
