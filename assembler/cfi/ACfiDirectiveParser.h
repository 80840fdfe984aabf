#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assembler/cfi/ACfiCommonBlock.h"
#include "assembler/cfi/ACfiDataBlock.h"
#include "assembler/cfi/ACfiLineTracer.h"
#include "assembler/cfi/ACfiNamesBlock.h"
#include "assembler/cfi/ACfiTokens.h"

class AcfiAfe;

// The registry of names blocks by exact name, and the block being defined.
class ACfiNamesBuilder {
public:
    virtual ~ACfiNamesBuilder() = default;
    ACfiNamesBlock* Find(const std::string& name) const;
    // Registers an extension block over a registered base and makes it current; false (after
    // reporting) when the base is unknown.
    virtual bool ExtendBlock(AcfiAfe& afe, const std::string& name, const std::string& baseName);

protected:
    std::map<std::string, std::unique_ptr<ACfiNamesBlock>> registry_;
    bool defining_ = false;
    ACfiNamesBlock* current_ = nullptr;
};

// The names part of the directive parser: "NAMES" ... "ENDNAMES".
class ACfiNamesParser : public ACfiNamesBuilder {
public:
    explicit ACfiNamesParser(ACfiTokens& afe) : afe_(afe) {}
    bool Defining() const { return defining_; }
    ACfiNamesBlock* Current() const { return current_; }
    bool Open();
    bool Directive();

private:
    bool Fail(const std::string& message);
    bool StackFrameItem();
    bool StaticOverlayFrameItem();
    bool BaseAddressItem();
    bool ResourceItem(bool isVirtual);
    bool FrameCellItem();
    bool ResourceParts();
    bool Close();
    template <class Item>
    bool Items(Item item);

    ACfiTokens& afe_;
};

// The common part: "COMMON" ... "ENDCOMMON", the initial setups and their tracking.
class ACfiCommonParser {
public:
    ACfiCommonParser(ACfiTokens& afe, ACfiNamesParser& names) : afe_(afe), names_(names) {}
    bool Defining() const { return defining_; }
    ACfiCommonBlock* Current() const { return current_; }
    ACfiCommonBlock* Find(const std::string& name) const;
    bool Open();
    bool Directive();

private:
    bool Fail(const std::string& message);
    bool ResourceSetup(ACfiResource& resource);
    bool CfaSetup(ACfiCfa& cfa);
    bool Close();

    ACfiTokens& afe_;
    ACfiNamesParser& names_;
    bool defining_ = false;
    ACfiCommonBlock* current_ = nullptr;
    std::vector<std::unique_ptr<ACfiCommonBlock>> blocks_;
    std::unique_ptr<ACfiLineTracer> tracer_;
};

// The data part: "BLOCK" ... "ENDBLOCK", any number of blocks open at once.
class ACfiDataParser {
public:
    ACfiDataParser(ACfiTokens& afe, ACfiCommonParser& commons) : afe_(afe), commons_(commons) {}
    int OpenCount() const { return static_cast<int>(open_.size()); }
    bool Open();
    bool Directive();
    // Reports and drops the blocks still open at the end of a module: their ENDBLOCK can no
    // longer come.
    void ModuleEnd();

private:
    bool Fail(const std::string& message);
    bool CheckSegmentAndModule();
    bool CheckModule();
    bool Close();
    bool Rule(const std::string& word);
    void RequestPosition(ACfiDataBlock& block);
    bool SelectBlock(std::optional<std::string>& word);

    // A directive about the block itself; `word` is the directive's name.
    using BlockHandler = bool (ACfiDataParser::*)(ACfiDataBlock& block, const std::string& word);
    struct BlockDirective {
        const char* name;
        bool beforeFunction;  // allowed while the block's function is not set
        BlockHandler handler;
    };
    static const BlockDirective* FindBlockDirective(const std::string& word);
    bool FunctionDirective(ACfiDataBlock& block, const std::string& word);
    bool NoFunctionDirective(ACfiDataBlock& block, const std::string& word);
    bool ValidityDirective(ACfiDataBlock& block, const std::string& word);
    bool RememberStateDirective(ACfiDataBlock& block, const std::string& word);
    bool RestoreStateDirective(ACfiDataBlock& block, const std::string& word);
    bool PickerDirective(ACfiDataBlock& block, const std::string& word);
    bool ConditionalDirective(ACfiDataBlock& block, const std::string& word);

    ACfiTokens& afe_;
    ACfiCommonParser& commons_;
    ACfiDataBlock* current_ = nullptr;
    std::vector<std::unique_ptr<ACfiDataBlock>> blocks_;
    std::vector<ACfiDataBlock*> open_;
    std::string segmentName_;
    std::int32_t segmentCount_ = 0;
    ACfiCollection collection_;
};

// Reads one CFI directive per line and applies it to the CFI model: names blocks declare
// resources and frames, common blocks give what functions share, data blocks describe the rows
// of one function and become its call-frame information. One instance serves the whole run.
class ACfiDirectiveParser {
public:
    explicit ACfiDirectiveParser(AcfiAfe& afe)
        : tokens_(afe), afe_(&tokens_), names_(tokens_), commons_(tokens_, names_), data_(tokens_, commons_) {}
    // True when the line was accepted.
    bool Parse();
    void ModuleEnd() { data_.ModuleEnd(); }
    // Reports names and common blocks still open at the end of the source.
    void RunEnd();

private:
    ACfiTokens tokens_;
    AcfiAfe* afe_;
    ACfiNamesParser names_;
    ACfiCommonParser commons_;
    ACfiDataParser data_;
};
