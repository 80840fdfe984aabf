#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class OgAssemblerFactory;
class OgObjectWriter;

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

// One requested list file, in the order of the command line.
struct OgListFileRequest {
    std::string fileName;
    OgListFlags flags;
};

// One requested list file of the assembler engine: its name and seven switches.
struct OgAssemblerListFlags {
    std::string fileName;
    std::uint8_t assembledOnly = 0;  // a
    std::uint8_t listing = 1;        // cleared by d
    std::uint8_t macroExpansion = 1; // cleared by e
    std::uint8_t macroDefinitions = 0;  // m
    std::uint8_t severalLines = 0;      // o
    std::uint8_t crossReference = 0;    // x
    std::uint8_t diagnostics = 1;       // cleared by N

    virtual ~OgAssemblerListFlags() = default;
    // One letter per switch that is set, in the order a, d, e, m, o, x (diagnostics write none).
    virtual void WriteFlags(std::ostream& stream) const;
};

// Names the memory counts of the summaries; a target may put its own into the settings.
class OgMemoryUsageCustomizer;

// The directive words of the assembler list file, by index.
enum OgDirective : std::uint8_t {
    kOgDirName, kOgDirModule, kOgDirEnd, kOgDirEndMod, kOgDirRseg, kOgDirAsegn, kOgDirCommon, kOgDirOrg,
    kOgDirRtModel, kOgDirExtern, kOgDirPublic, kOgDirPubWeak, kOgDirMultWeak, kOgDirSymbol, kOgDirBlock,
    kOgDirFunction, kOgDirFunCall, kOgDirArgFrame, kOgDirLocFrame, kOgDirEqu, kOgDirCfi, kOgDirError,
    kOgDirectiveCount
};

// Through this interface the option subsystems and the target's set-up fill the output
// generator's settings.
class OgSetupAccessor {
public:
    using MemoryUsageCustomizer = OgMemoryUsageCustomizer;

    virtual ~OgSetupAccessor() = default;

    virtual void SetText1(const std::string& text) = 0;
    virtual void SetText2(const std::string& text) = 0;
    virtual void SetText3(const std::string& text) = 0;
    virtual void SetTargetOptionText(const std::string& text) = 0;
    virtual void SetModuleText(const std::string& text) = 0;
    virtual void SetModuleFlagBit1(std::int32_t value) = 0;
    virtual void SetProcessorNumber(std::int32_t number) = 0;
    virtual void SetRuntimeModelAttribute(const std::string& key, const std::string& value) = 0;
    virtual void ClearRuntimeModelAttributes() = 0;
    virtual void SetAttributeFlags(std::uint8_t bit0, std::uint8_t bit1, std::uint8_t bit4) = 0;
    virtual void SetDebugMode(std::int32_t mode) = 0;
    virtual void SetTargetWordHigh(std::uint8_t value) = 0;
    virtual void SetTargetWordMiddle(std::uint8_t value) = 0;
    virtual void SetTargetWordLow(std::uint8_t value) = 0;
    virtual void AddBannerLine(const std::string& line) = 0;
    virtual void AddHeaderEntry(const std::string& key, const std::string& value) = 0;
    virtual void SetClosingText(const std::string& text) = 0;
    // Attributes of 256 and more have no entry and are ignored.
    virtual void MarkAttribute(int table, std::uint16_t attribute) = 0;
    virtual void SetAttributeBit(std::uint16_t attribute, std::uint32_t bit) = 0;
    virtual void SetSegmentTypeOfAttribute(std::uint16_t attribute, std::uint8_t segmentType) = 0;
    virtual void SetRuntimeOption(std::uint8_t option, std::uint16_t value, std::uint8_t flags) = 0;
    // The object format revision, 0 to 3; revisions are cumulative and never lowered. Any
    // other value is an internal error ("Unexpected TAVRO version").
    virtual void SetObjectFormatLevel(int level) = 0;
    virtual bool HasObjectFormatLevel(int mark) const = 0;
    // `index` below kOgDirectiveCount.
    virtual void SetDirectiveWord(std::uint8_t index, const std::string& word) = 0;
    virtual void DisableStackUsageTable() = 0;
    virtual void AddPublicSymbol(const std::string& name, std::int32_t value) = 0;
    virtual void SetAssemblerFactory(OgAssemblerFactory* factory) = 0;
    // Not owned: it must outlive the output generator.
    virtual void SetMemoryUsageCustomizer(const MemoryUsageCustomizer* customizer) = 0;
    virtual void SetModuleFlagBit0(std::uint8_t value) = 0;

    // What the option subsystem sets from the command line and the target's file names.
    virtual void SetObjectExtension(const std::string& extension) = 0;
    virtual std::string ObjectExtension() const = 0;
    virtual void SetAssemblerExtension(const std::string& extension) = 0;
    virtual std::string AssemblerExtension() const = 0;
    virtual void SetProgramModule(bool on) = 0;
    virtual void SetDebugInformation(bool on) = 0;
    virtual void SetTypeInformation(bool on) = 0;
    virtual void SetObjectOutput(bool on) = 0;
    virtual void SetModuleName(const std::string& name) = 0;
    virtual void SetSourceBaseName(const std::string& name) = 0;
    virtual void SetObjectFile(const std::string& path) = 0;
    // Keeps an existing request for the path.
    virtual void AddListFile(const std::string& path, const OgListFlags& flags) = 0;
    virtual void AddEngineListFile(const OgAssemblerListFlags& flags) = 0;
    virtual void SetCombinedOrder(bool on) = 0;
    // The object writer's segment parts and module output; not owned.
    virtual void SetObjectWriter(OgObjectWriter* writer) = 0;
};

// The output generator's settings: what to write and under which names, the object format
// revision, the list files' header texts and directive words, and the target values of the
// object module. Copied member by member; the output generator keeps its own copy.
class OgSettingsConcrete : public virtual OgSetupAccessor {
public:
    OgSettingsConcrete();

    void SetText1(const std::string& text) override { text1 = text; }
    void SetText2(const std::string& text) override { text2 = text; }
    void SetText3(const std::string& text) override { text3 = text; }
    void SetTargetOptionText(const std::string& text) override { targetOptionText = text; }
    void SetModuleText(const std::string& text) override { moduleText = text; }
    void SetModuleFlagBit1(std::int32_t value) override {
        moduleFlagBit1 = value;
        moduleFlagBit1Set = true;
    }
    void SetProcessorNumber(std::int32_t number) override { processorNumber = number; }
    void SetRuntimeModelAttribute(const std::string& key, const std::string& value) override {
        runtimeModel[key] = value;
    }
    void ClearRuntimeModelAttributes() override { runtimeModel.clear(); }
    void SetAttributeFlags(std::uint8_t bit0, std::uint8_t bit1, std::uint8_t bit4) override {
        attributeFlags = {bit0, bit1, bit4};
        attributeFlagsSet = true;
    }
    void SetDebugMode(std::int32_t mode) override { debugMode = mode; }
    void SetTargetWordHigh(std::uint8_t value) override { targetWordHigh = value; }
    void SetTargetWordMiddle(std::uint8_t value) override { targetWordMiddle = value; }
    void SetTargetWordLow(std::uint8_t value) override { targetWordLow = value; }
    void AddBannerLine(const std::string& line) override { bannerLines.push_back(line); }
    void AddHeaderEntry(const std::string& key, const std::string& value) override {
        headerKeys.push_back(key);
        headerValues.push_back(value);
    }
    void SetClosingText(const std::string& text) override { closingText = text; }
    void MarkAttribute(int table, std::uint16_t attribute) override;
    void SetAttributeBit(std::uint16_t attribute, std::uint32_t bit) override { attributeBits[attribute].insert(bit & 31); }
    void SetSegmentTypeOfAttribute(std::uint16_t attribute, std::uint8_t segmentType) override {
        segmentTypeOfAttribute[attribute] = segmentType;
    }
    void SetRuntimeOption(std::uint8_t option, std::uint16_t value, std::uint8_t flags) override {
        runtimeOption = {true, option, value, flags};
    }
    void SetObjectFormatLevel(int level) override;
    bool HasObjectFormatLevel(int mark) const override {
        return mark == 1 ? revision1 : mark == 2 ? revision2 : mark == 3 ? revision3 : false;
    }
    void SetDirectiveWord(std::uint8_t index, const std::string& word) override;
    void DisableStackUsageTable() override { stackUsageTable = false; }
    void AddPublicSymbol(const std::string& name, std::int32_t value) override { publicSymbols.emplace_back(name, value); }
    void SetAssemblerFactory(OgAssemblerFactory* factory) override { assemblerFactory = factory; }
    void SetMemoryUsageCustomizer(const MemoryUsageCustomizer* customizer) override {
        memoryUsageCustomizer = customizer;
    }
    void SetModuleFlagBit0(std::uint8_t value) override {
        moduleFlagBit0 = value;
        moduleFlagBit0Set = true;
    }

    void SetObjectExtension(const std::string& extension) override { objectExtension = extension; }
    std::string ObjectExtension() const override { return objectExtension; }
    void SetAssemblerExtension(const std::string& extension) override { assemblerExtension = extension; }
    std::string AssemblerExtension() const override { return assemblerExtension; }
    void SetProgramModule(bool on) override { programModule = on; }
    void SetDebugInformation(bool on) override { debugInfo = on; }
    void SetTypeInformation(bool on) override { typeInfo = on; }
    void SetObjectOutput(bool on) override { objectModule = on; }
    void SetModuleName(const std::string& name) override { moduleName = name; }
    void SetSourceBaseName(const std::string& name) override { sourceBaseName = name; }
    void SetObjectFile(const std::string& path) override { objectFile = path; }
    void AddListFile(const std::string& path, const OgListFlags& flags) override;
    void AddEngineListFile(const OgAssemblerListFlags& flags) override { engineListFiles.push_back(flags); }
    void SetCombinedOrder(bool on) override { combinedOrder = on; }
    void SetObjectWriter(OgObjectWriter* writer) override { objectWriter = writer; }

    struct RuntimeOption {
        bool present = false;
        std::uint8_t option = 0;
        std::uint16_t value = 0;
        std::uint8_t flags = 0;
    };

    bool programModule = true;
    std::vector<OgListFileRequest> listFiles;
    std::vector<OgAssemblerListFlags> engineListFiles;
    bool objectModule = true;
    std::string objectFile;
    std::string moduleName;
    std::string sourceBaseName;
    bool revision1 = false;
    bool revision2 = false;
    bool revision3 = false;
    OgAssemblerFactory* assemblerFactory = nullptr;
    bool combinedOrder = false;
    bool debugInfo = false;
    bool typeInfo = true;
    std::string text2, text3, text1;
    std::string commentPrefix = "//";
    std::string targetOptionText;
    std::string moduleText = "- not set -";
    std::int32_t moduleFlagBit1 = 0;
    bool moduleFlagBit1Set = false;
    std::uint8_t moduleFlagBit0 = 0;
    bool moduleFlagBit0Set = false;
    std::int32_t processorNumber = -1;
    std::array<std::uint8_t, 3> attributeFlags{};
    bool attributeFlagsSet = false;
    std::int32_t debugMode = -1;
    std::uint8_t targetWordHigh = 255, targetWordMiddle = 255, targetWordLow = 255;
    bool stackUsageTable = true;
    std::vector<std::string> bannerLines;
    std::vector<std::string> headerKeys, headerValues;
    std::string closingText;
    std::array<std::array<std::uint8_t, 256>, 4> attributeTables{};
    std::map<std::uint16_t, std::set<std::uint32_t>> attributeBits;
    std::map<std::string, std::string> runtimeModel;
    RuntimeOption runtimeOption;
    std::vector<std::string> directiveWords;
    std::vector<std::pair<std::string, std::int32_t>> publicSymbols;
    const MemoryUsageCustomizer* memoryUsageCustomizer = nullptr;
    std::map<std::uint16_t, std::uint8_t> segmentTypeOfAttribute;
    std::string objectExtension;
    std::string assemblerExtension;
    OgObjectWriter* objectWriter = nullptr;
};

// The settings object of the output generator's option subsystem.
class OgSetupAccessorConcrete final : public OgSettingsConcrete {};
