/*
 * Queues one unit's functions and data objects and passes them to the optimizer's input in source
 * order once the unit has proved free of errors. Construction opens the module on the input,
 * recording only appends, and finishing sorts, forwards and closes. Typedefs and macros skip the
 * queues and go straight to the debug items while the error count is zero.
 */
#include "core/compiler_core/src/irgen/GoModuleBuilder.h"

#include <algorithm>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/irgen/GoBuilder.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

namespace {

bool HasErrors() { return MsConsole::Instance().ErrorCount() != 0; }

}  // namespace

GoModuleBuilder::GoModuleBuilder(GoInput& input, std::unique_ptr<DiDebugStuffConcrete> debugStuff, const void* segments)
    : input_(input), debugStuff_(std::move(debugStuff)) {
    input_.BeginModule(debugStuff_.get(), segments);
}

// Functions never handed over still own their statements through their drivers.
GoModuleBuilder::~GoModuleBuilder() {
    // After an error-free FinishModule the list is empty and nothing happens here. Records remain
    // when errors held them back or FinishModule was not called.
    for (FunctionRecord& record : functions_) {
        GoFunctionOptimizer* driver = record.entry->Function();
        driver->Configure(record.entry, {}, GoOptimizeOptions(), 0);
        delete driver;
    }
}

void GoModuleBuilder::RecordFunction(GoBuilder& builder, std::uint32_t attributes,
                                     const std::vector<quillc::PaSymbol*>& symbols) {
    functions_.push_back({builder.Function(), builder.Entry(), builder.Parameters(), attributes, symbols});
}

void GoModuleBuilder::RecordSymbol(quillc::PaSymbol* symbol, std::uint32_t attributes,
                                   const std::vector<quillc::PaSymbol*>& symbols) {
    data_.push_back({symbol, attributes, symbols});
}

int GoModuleBuilder::FinishModule() {
    if (!HasErrors()) {
        auto start = [](const quillc::PaSymbol* symbol) { return symbol->SourceRange().Start(); };
        // Stable, so that symbols with the same start position keep the order in which they were
        // recorded.
        std::stable_sort(data_.begin(), data_.end(),
                         [&](const DataRecord& a, const DataRecord& b) { return start(a.symbol) < start(b.symbol); });
        std::vector<DataRecord> data = std::move(data_);
        data_.clear();
        for (const DataRecord& record : data)
            input_.AddVariable(record.symbol, record.attributes, record.symbols);
        std::stable_sort(functions_.begin(), functions_.end(), [&](const FunctionRecord& a, const FunctionRecord& b) {
            return start(a.function) < start(b.function);
        });
        // Emptying functions_ before the hand-over keeps the destructor from deleting the drivers
        // of functions already passed on. The explicit clear() is needed because a moved-from
        // vector is valid but not guaranteed to be empty.
        std::vector<FunctionRecord> functions = std::move(functions_);
        functions_.clear();
        for (const FunctionRecord& record : functions)
            input_.AddFunction(record.function, record.entry, record.parameters, record.attributes, record.symbols);
    }
    return input_.EndModule();
}

void GoModuleBuilder::DeclareTypedef(quillc::PaSymbol* symbol) {
    if (!HasErrors())
        debugStuff_->DeclareTypedef(symbol);
}

void GoModuleBuilder::DefineMacro(const std::string& name, const std::string& parameters, const std::string& body,
                                  const DiSourcePosition&) {
    if (!HasErrors())
        debugStuff_->DefineMacro(name, parameters, body);
}

void GoModuleBuilder::UndefineMacro(const std::string& name, const DiSourcePosition&) {
    if (!HasErrors())
        debugStuff_->UndefineMacro(name);
}
