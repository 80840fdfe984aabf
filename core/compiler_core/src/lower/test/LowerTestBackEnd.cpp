/*
 * Assembles a back end that stops once the trees are built. The lowering gets a real node factory
 * with the target's calling convention, so argument placement is the target's own, while the
 * code-generator interface and the module hooks are stubs. Each forest handed to
 * DumpingFunctions::Generate is turned into text and passed to the sink with its function's name.
 */
#include "core/compiler_core/src/lower/test/LowerTestBackEnd.h"

#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/BeFrontEndTypes.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/lower/test/CgForestDump.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"

namespace {

// Lowering builds trees only; nothing here labels or emits them.
class SilentInterface : public CgInterface {
public:
    // The base gets null for all it is given; none of the overrides below reads it.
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
    // Takes ownership of the forest, which must not be null, and frees it on return, even if the
    // sink throws. The sink gets only strings, so it may keep them. A forest without function
    // information goes out under an empty name.
    void Generate(CgCvmForest* forest, const void*, const std::vector<quillc::PaSymbol*>&) override {
        std::unique_ptr<CgCvmForest> owned(forest);
        const auto* info = static_cast<const CgFunctionInfo*>(forest->FunctionInfo());
        const quillc::PaSymbol* function = info != nullptr ? info->FunctionObject() : nullptr;
        sink_(function != nullptr ? function->Name() : std::string(), CgDumpForest(*forest, BeFrontEndTypes::Instance()));
    }
    void EndModule() override {}

private:
    std::function<void(const std::string&, const std::string&)> sink_;
};

// Nothing is written: the output generator's module is never opened.
class DumpingBackEnd : public BeBackend {
public:
    using BeBackend::BeBackend;
    void BeginModule(const void*) override {}
    void EndModule() override {}
};

}  // namespace

// The sink is called during compilation, long after this returns, so whatever it captures must
// live that long. The factory shares its type services with the dump in Generate, which looks up
// the nodes' type ids there.
BeBackend* MakeLowerTestBackEnd(std::function<void(const std::string& function, const std::string& dump)> sink) {
    const BeTypeServices& types = BeFrontEndTypes::Instance();
    auto factory = std::make_unique<CgCvmFactory>(std::make_unique<TBeCallingConvention>(types),
                                                  std::make_unique<SilentInterface>(), types);
    return new DumpingBackEnd(std::make_unique<DumpingFunctions>(std::move(sink)), nullptr, std::move(factory), nullptr);
}
