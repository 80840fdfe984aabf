#include "core/compiler_core/src/target/codegen/TBeBackend.h"

#include "core/compiler_core/src/backend/BeFunctionGenerator.h"
#include "core/compiler_core/src/backend/BeVariableEmitter.h"
#include "core/compiler_core/src/backend/IntrinsicMap.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/target/TaGlobalState.h"
#include "core/compiler_core/src/target/TaIntrinsicNames.h"
#include "core/compiler_core/src/target/TaSegmentNames.h"
#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"
#include "core/compiler_core/src/target/codegen/TCgInterface.h"

namespace {

// The intrinsic functions of the core, by name; a name the map knows already keeps its entry,
// so that a second back end of the same process reports nothing.
void RegisterIntrinsicNames() {
    IntrinsicMap& map = IntrinsicMap::Instance();
    const std::uint32_t core = TaGlobalState::Instance().coreFamily;
    for (const auto* entry = TaIntrinsicNames::Begin(); entry != TaIntrinsicNames::End(); ++entry)
        if (TaIntrinsicNames::Find(entry->name, core).has_value() && !map.Contains(entry->name))
            map.Insert(entry->name, static_cast<int>(entry->id));
}

}  // namespace

TBeBackend::TBeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<SegmentRegistry> segments,
                       std::unique_ptr<TBeCallingConvention> convention)
    : BeBackend(std::move(functions), nullptr, nullptr, std::move(segments)), convention_(std::move(convention)) {
    RegisterIntrinsicNames();
    interface_ = std::make_unique<TCgInterface>(convention_.get());
}

TBeBackend::~TBeBackend() = default;

std::unique_ptr<TBeBackend> CreateTargetBackEnd(const BeTypeServices& types) {
    auto segments = std::make_unique<SegmentRegistry>();
    TaCreateSegments(*segments);
    return std::make_unique<TBeBackend>(nullptr, std::move(segments), std::make_unique<TBeCallingConvention>(types));
}
