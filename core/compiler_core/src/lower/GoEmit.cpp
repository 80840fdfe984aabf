#include "core/compiler_core/src/lower/GoEmit.h"

#include <string>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/BeInput.h"
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/lower/GoOutput.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"

namespace {

// The optimizer switches that the lowering reads of a function.
constexpr int kRegisterVariables = 7;
constexpr int kReducedDebug = 8;

void EmitFunction(GoCodeObject& object, GoFunctionOptimizer& function, BeInput& input) {
    CgCvmFactory* factory = input.GetCvmFactory();
    if (factory == nullptr) return;
    GoOutput lowering(*factory, input, function.Options().IsPassEnabled(kRegisterVariables),
                      function.Options().IsPassEnabled(kReducedDebug));
    CgCvmForest* forest = lowering.Output(function);
    if (forest != nullptr) input.FunctionObject(forest, nullptr, object.References());
}

void EmitData(GoCodeObject& object, BeInput& input) {
    quillc::PaSymbol* symbol = object.Symbol();
    const quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
    if (data != nullptr && data->HasInitializer() && symbol->IsUnnamed()) {
        // Unnamed data (a string literal) is shown at its place.
        const std::string text = std::string("not yet supported: ") + GoOutput::InitializedDataConstruct(*symbol);
        MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Su", SuText),
                                     symbol->SourceRange(), text.c_str(),
                                     static_cast<const quillc::PaSymbol*>(nullptr));
        return;
    }
    const auto* dataObject = dynamic_cast<const GoDataObject*>(&object);
    input.DataObject(symbol, dataObject != nullptr ? dataObject->PragmaState() : nullptr, object.References());
}

}  // namespace

void GoEmitAll(GoCallGraphObjects& module, BeInput& input) {
    input.BeginModule(nullptr);
    for (const auto& object : module.Objects()) {
        if (GoFunctionOptimizer* function = object->Function())
            EmitFunction(*object, *function, input);
        else
            EmitData(*object, input);
    }
    input.EndModule();
}

bool GoLowerModule(GoCallGraphObjects& module, BeBackend& backEnd) {
    if (backEnd.GetCvmFactory() == nullptr)
        return false;
    GoEmitAll(module, backEnd);
    return true;
}
