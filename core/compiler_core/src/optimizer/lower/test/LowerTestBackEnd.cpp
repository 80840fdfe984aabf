/*
 * Builds a back end for tests that stops at the forests: each one handed to the function generator
 * is dumped as text and passed to a callback. The convention class settles hidden results and
 * argument registers by asking the target's own register choice, so the dumps show the target's
 * argument placement. The other two classes fill the remaining interfaces with neutral answers.
 * The factory function at the end wires them together over one shared type service.
 */
#include "core/compiler_core/src/optimizer/lower/test/LowerTestBackEnd.h"

#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/BeCallingConvention.h"
#include "core/compiler_core/src/backend/BeFrontEndTypes.h"
#include "core/compiler_core/src/backend/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/optimizer/lower/test/CgForestDump.h"
#include "core/compiler_core/src/parser/edg_specific/PaSymbol.h"
#include "core/compiler_core/src/parser/edg_specific/PaType.h"
#include "core/compiler_core/src/target/codegen/TaArgumentRegisters.h"

namespace {

// The SAM8 convention's answers, from the target's own register choice.
class Sam8Convention : public BeCallingConvention {
public:
    explicit Sam8Convention(const BeTypeServices& types) : BeCallingConvention(types, 1, 4, true) {}
    // A non-null answer is the type of a hidden pointer through which the result is returned; null
    // means that the function has no such argument.
    const quillc::PaType* HiddenResultType(const quillc::PaType* returnType, std::int64_t) override {
        return TaArgumentRegisters::ReturnsByReference(*returnType) ? Types().PointerTo(returnType) : nullptr;
    }
    // Shapes are gathered for all arguments first because the assignment looks at the whole list
    // at once. The answer is matched to the arguments by position, and an argument that is marked
    // as on the stack, or lies past the end of the answer, gets no register here.
    void AssignArguments(const quillc::PaFunctionType*, BeArgumentLayout& layout) override {
        std::vector<TaArgumentRegisters::Shape> shapes;
        for (int i = 0; i < layout.Count(); ++i)
            shapes.push_back(TaArgumentRegisters::ShapeOf(*layout.Argument(i)->Type()));
        const std::vector<int> classes = TaArgumentRegisters::Assign(shapes, false);
        for (int i = 0; i < layout.Count() && i < static_cast<int>(classes.size()); ++i)
            if (classes[static_cast<std::size_t>(i)] != TaArgumentRegisters::kOnStack)
                layout.Argument(i)->SetRegister(classes[static_cast<std::size_t>(i)]);
    }
};

// Lowering builds trees only; nothing here labels or emits them.
class SilentInterface : public CgInterface {
public:
    SilentInterface() : CgInterface(nullptr, nullptr, nullptr) {}
    std::int32_t Terminal(const CgCvm&) override { return -1; }
    std::intptr_t SpillRegister(int, int, int, int) override { return 0; }
    void UnSpillRegister(int, std::intptr_t, int, int, int, std::intptr_t*) override {}
    void TakeOverRecorder(VariableLocationRecorder*) override {}
};

class DumpingFunctions : public BeFunctionGenerator {
public:
    explicit DumpingFunctions(std::function<void(const std::string&, const std::string&)> sink)
        : sink_(std::move(sink)) {}
    void SetOutputGenerator(OgOutput*) override {}
    void BeginModule() override {}
    void Generate(CgCvmForest* forest, const void*, const std::vector<quillc::PaSymbol*>&) override {
        // The generator takes ownership of the forest, so it is freed on return, even when the
        // sink throws. The dump must therefore be complete text that keeps no pointer into the
        // forest.
        std::unique_ptr<CgCvmForest> owned(forest);
        const auto* info = static_cast<const CgFunctionInfo*>(forest->FunctionInfo());
        // A forest without function information is still reported, under an empty name.
        const quillc::PaSymbol* function = info != nullptr ? info->FunctionObject() : nullptr;
        sink_(function != nullptr ? function->Name() : std::string(), CgDumpForest(*forest, BeFrontEndTypes::Instance()));
    }
    void EndModule() override {}

private:
    std::function<void(const std::string&, const std::string&)> sink_;
};

}  // namespace

// The sink is called once for each generated forest, during generation, so whatever it captures
// must live as long as the back end. The result is a plain pointer from new.
BeBackend* MakeLowerTestBackEnd(std::function<void(const std::string& function, const std::string& dump)> sink) {
    const BeTypeServices& types = BeFrontEndTypes::Instance();
    auto factory = std::make_unique<CgCvmFactory>(std::make_unique<Sam8Convention>(types),
                                                  std::make_unique<SilentInterface>(), types);
    return new BeBackend(std::make_unique<DumpingFunctions>(std::move(sink)), nullptr, std::move(factory), nullptr);
}
