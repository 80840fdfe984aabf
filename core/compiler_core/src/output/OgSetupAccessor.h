#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The flags of one list file: its kind (0 assembler file, 1 basic assembler file, 2 C source
// listing, 3 listing with pure assembly code, 4 listing with non-sequential assembly code),
// whether the other language is mixed in, whether diagnostics are included and whether header
// file lines are.
struct OgListFlags {
    std::uint8_t kind = 2;
    bool mixed = true;
    bool diagnostics = true;
    bool headerLines = false;

    bool operator==(const OgListFlags&) const = default;
};

// Through this interface the option subsystems fill the output generator's settings during the
// set-up.
class OgSetupAccessor {
public:
    virtual ~OgSetupAccessor() = default;

    virtual void SetObjectExtension(const std::string& extension) = 0;
    virtual std::string ObjectExtension() const = 0;
    virtual void SetAssemblerExtension(const std::string& extension) = 0;
    virtual std::string AssemblerExtension() const = 0;
    // 0 to 3: sets that many cumulative level marks. Any other value is an internal error.
    virtual void SetObjectFormatLevel(int level) = 0;
    virtual bool HasObjectFormatLevel(int mark) const = 0;

    virtual void SetProgramModule(bool on) = 0;
    virtual void SetDebugInformation(bool on) = 0;
    virtual void SetTypeInformation(bool on) = 0;
    virtual void SetObjectOutput(bool on) = 0;
    virtual void SetModuleName(const std::string& name) = 0;
    virtual void SetSourceBaseName(const std::string& name) = 0;
    virtual void SetObjectFile(const std::string& path) = 0;
    // Keeps an existing entry for the path.
    virtual void AddListFile(const std::string& path, const OgListFlags& flags) = 0;
    virtual void AddPublicEquate(const std::string& symbol, std::int32_t value) = 0;
    virtual void AddInformationLine(const std::string& title, const std::string& text) = 0;
};

// The output generator's settings, filled through the accessor.
class OgSettingsConcrete : public OgSetupAccessor {
public:
    void SetObjectExtension(const std::string& extension) override { objectExtension = extension; }
    std::string ObjectExtension() const override { return objectExtension; }
    void SetAssemblerExtension(const std::string& extension) override { assemblerExtension = extension; }
    std::string AssemblerExtension() const override { return assemblerExtension; }
    void SetObjectFormatLevel(int level) override;
    bool HasObjectFormatLevel(int mark) const override { return mark >= 1 && mark <= objectFormatLevel; }

    void SetProgramModule(bool on) override { programModule = on; }
    void SetDebugInformation(bool on) override { debugInformation = on; }
    void SetTypeInformation(bool on) override { typeInformation = on; }
    void SetObjectOutput(bool on) override { objectOutput = on; }
    void SetModuleName(const std::string& name) override { moduleName = name; }
    void SetSourceBaseName(const std::string& name) override { sourceBaseName = name; }
    void SetObjectFile(const std::string& path) override { objectFile = path; }
    void AddListFile(const std::string& path, const OgListFlags& flags) override { listFiles.emplace(path, flags); }
    void AddPublicEquate(const std::string& symbol, std::int32_t value) override {
        publicEquates.emplace_back(symbol, value);
    }
    void AddInformationLine(const std::string& title, const std::string& text) override {
        informationLines.emplace_back(title, text);
    }

    std::string objectExtension;
    std::string assemblerExtension;
    int objectFormatLevel = 0;
    bool programModule = true;
    bool debugInformation = false;
    bool typeInformation = true;
    bool objectOutput = true;
    std::string moduleName;
    std::string sourceBaseName;
    std::string objectFile;
    std::map<std::string, OgListFlags> listFiles;
    std::vector<std::pair<std::string, std::int32_t>> publicEquates;
    std::vector<std::pair<std::string, std::string>> informationLines;
};

// The settings object of the output generator's option subsystem.
class OgSetupAccessorConcrete final : public OgSettingsConcrete {};
