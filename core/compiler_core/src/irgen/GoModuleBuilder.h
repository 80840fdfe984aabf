#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourcePosition.h"

namespace quillc {
class PaSymbol;
class PaFunctionSymbol;
class PaVariableSymbol;
}  // namespace quillc

class DiDebugStuffConcrete;
class GoBuilder;
class GoEnterCvm;
class GoInput;

// Collects one translation unit's functions and data objects for the optimizer and forwards
// its typedefs and used macros to the unit's debug items.
class GoModuleBuilder {
public:
    GoModuleBuilder(GoInput& input, std::unique_ptr<DiDebugStuffConcrete> debugStuff, const void* segments);
    GoModuleBuilder(const GoModuleBuilder&) = delete;
    GoModuleBuilder& operator=(const GoModuleBuilder&) = delete;
    ~GoModuleBuilder();

    DiDebugStuffConcrete& DebugStuff() { return *debugStuff_; }
    // Takes the finished builder's function: its statements go with the record.
    void RecordFunction(GoBuilder& builder, std::uint32_t attributes, const std::vector<quillc::PaSymbol*>& symbols);
    void RecordSymbol(quillc::PaSymbol* symbol, std::uint32_t attributes, const std::vector<quillc::PaSymbol*>& symbols);
    // Hands the records to the optimizer when the unit had no error; ends the module always.
    int FinishModule();

    void DeclareTypedef(quillc::PaSymbol* symbol);
    void DefineMacro(const std::string& name, const std::string& parameters, const std::string& body,
                     const DiSourcePosition& position);
    void UndefineMacro(const std::string& name, const DiSourcePosition& position);

private:
    struct FunctionRecord {
        quillc::PaFunctionSymbol* function;
        GoEnterCvm* entry;
        std::vector<quillc::PaVariableSymbol*> parameters;
        std::uint32_t attributes;
        std::vector<quillc::PaSymbol*> symbols;
    };
    struct DataRecord {
        quillc::PaSymbol* symbol;
        std::uint32_t attributes;
        std::vector<quillc::PaSymbol*> symbols;
    };

    GoInput& input_;
    std::unique_ptr<DiDebugStuffConcrete> debugStuff_;
    std::vector<FunctionRecord> functions_;
    std::vector<DataRecord> data_;
};
