/*
 * Hands an optimized module to the back end between one begin and one end call. Objects that hold
 * a function pass through the lowering and arrive as a forest, the others go over as data. The
 * entry for a whole module first checks that the back end has a factory.
 */
#include "core/compiler_core/src/lower/GoEmit.h"

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/BeInput.h"
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/lower/GoOutput.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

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
    // A null forest means the function was not lowered, for example after an unsupported construct
    // was reported. It is skipped and the module continues with its next object.
    if (forest != nullptr) input.FunctionObject(forest, nullptr, object.References());
}

void EmitData(GoCodeObject& object, BeInput& input) {
    quillc::PaSymbol* symbol = object.Symbol();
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
