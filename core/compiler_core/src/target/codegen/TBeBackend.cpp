/*
 * Assembles the target's back end and ties it to tables shared by the process. CreateTargetBackEnd
 * builds the parts in order of dependence and moves them into a TBeBackend, whose constructor
 * hands most of them to the generic root, then fills the intrinsic map and connects the paging
 * link. The destructor undoes the connection but leaves the registered names in the map.
 */
#include "core/compiler_core/src/target/codegen/TBeBackend.h"

#include "core/compiler_core/src/backend/BeFunctionGenerator.h"
#include "core/compiler_core/src/backend/BeVariables.h"
#include "core/compiler_core/src/backend/IntrinsicMap.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaIntrinsicNames.h"
#include "core/compiler_core/src/target/support/TBeVariablesTargetDependent.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"
#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"
#include "core/compiler_core/src/target/codegen/TBeFunctions.h"
#include "core/compiler_core/src/target/codegen/TBeTypeServices.h"
#include "core/compiler_core/src/target/codegen/TCgInterface.h"
#include "core/compiler_core/src/target/codegen/TaPagingLink.h"

namespace {

// The intrinsic functions of the core, by name; a name the map knows already keeps its entry,
// so that a second back end of the same process reports nothing.
void RegisterIntrinsicNames() {
    // The core family is read at this moment, so it has to be set before a back end is built;
    // names not found for that core are left out.
    IntrinsicMap& map = IntrinsicMap::Instance();
    const std::uint32_t core = TaGlobalState::Instance().coreFamily;
    for (const auto* entry = TaIntrinsicNames::Begin(); entry != TaIntrinsicNames::End(); ++entry)
        if (TaIntrinsicNames::Find(entry->name, core).has_value() && !map.Contains(entry->name))
            map.Insert(entry->name, static_cast<int>(entry->id));
}

std::unique_ptr<BeVariableEmitter> NewVariableEmitter() {
    // The emitter receives only a pointer to the names, so they are static and outlive this call.
    static const TaSegmentNames names;
    return std::make_unique<BeVariables>(std::make_unique<TBeVariablesTargetDependent>(), &names);
}

}  // namespace

TBeBackend::TBeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<SegmentRegistry> segments,
                       std::unique_ptr<CgCvmFactory> factory, TBeCallingConvention& convention,
                       TCgInterface& interface, std::unique_ptr<TaPagingLink> paging)
    : BeBackend(std::move(functions), NewVariableEmitter(), std::move(factory), std::move(segments)), convention_(convention),
      interface_(interface), paging_(std::move(paging)) {
    RegisterIntrinsicNames();
    if (paging_) TaTargetLink::Connect(paging_.get());
}

TBeBackend::~TBeBackend() {
    // Another back end may have connected its own link since; clearing only a matching pointer
    // leaves that one in place. This body runs before paging_ is freed.
    if (paging_ && TaTargetLink::Get() == paging_.get()) TaTargetLink::Connect(nullptr);
}

std::unique_ptr<TBeBackend> CreateTargetBackEnd(const BeTypeServices& types) {
    auto segments = std::make_unique<SegmentRegistry>();
    // The function generator's constructor already looks up the interrupt vector segment, so the
    // segments are created first.
    TaCreateSegments(*segments);
    auto paging = std::make_unique<TaPagingLink>();
    auto functions = std::make_unique<TBeFunctions>(segments.get(), paging.get());
    auto convention = std::make_unique<TBeCallingConvention>(types);
    auto interface = std::make_unique<TCgInterface>(convention.get());
    // Taken before the moves below empty both pointers; a move hands over ownership but leaves the
    // objects where they are, so the references stay good.
    TBeCallingConvention& conventionRef = *convention;
    TCgInterface& interfaceRef = *interface;
    auto factory = std::make_unique<CgCvmFactory>(std::move(convention), std::move(interface), types);
    return std::make_unique<TBeBackend>(std::move(functions), std::move(segments), std::move(factory), conventionRef,
                                        interfaceRef, std::move(paging));
}

const BeTypeServices& TaTypeServices() {
    static const TBeTypeServices types;
    return types;
}
