/*
 * Creates and numbers the locations of one function, and moves register candidates to memory when
 * they cannot stay in a register. Each new location takes the next slot of locations_ while a
 * separate store owns it, so a slot can be emptied without renumbering the others. For an
 * allocation attempt the candidates first get their terminals, then the allocator's nodes are
 * made, and after colouring the results are read back. Those last two steps must walk parameters
 * and candidates in the same order. Both ways of spilling share one routine, which finds or makes
 * the memory home, redirects the nodes and tells the notifier.
 */
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"

#include <algorithm>
#include <unordered_set>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgSpillNotifier.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"

// A negative argument count is taken as zero. frameInfo_ and foldDestinations_ take their size
// from parameterAt_, which works only because the class declares parameterAt_ before them.
CgLocationTable::CgLocationTable(const BeTypeServices& types, int argumentCount, bool splitVariables,
                                 bool keepVariableLocations)
    : types_(types), argumentArea_(std::make_unique<CgFrameLocation>(types.VoidType(), nullptr, 0)),
      parameterAt_(static_cast<std::size_t>(std::max(argumentCount, 0)), nullptr),
      frameInfo_(parameterAt_.size(), 0), foldDestinations_(parameterAt_.size(), nullptr),
      splitVariables_(splitVariables), keepVariableLocations_(keepVariableLocations) {
    // The argument area takes slot 0 before anything else can enter, so other locations number
    // from 1 and Drop can refuse index 0.
    argumentArea_->SetTableIndex(0);
    locations_.push_back(argumentArea_.get());
}

// The kind lists own their members through the stores; nothing else to do.
CgLocationTable::~CgLocationTable() = default;

// The index is the table's size before the push: with only the argument area present, the next
// location gets 1. Ownership is released after the push, so a push that throws still frees the
// location. The caller must put the returned pointer into a store at once, since locations_ owns
// nothing.
template <class Location>
Location* CgLocationTable::Enter(std::unique_ptr<Location> location) {
    Location* raw = location.get();
    raw->SetTableIndex(static_cast<int>(locations_.size()));
    locations_.push_back(raw);
    location.release();
    return raw;
}

// Both kinds of argument are owned by parameters_ and found by position through parameterAt_;
// neither joins candidates_ or frames_, so the walks over those lists do not meet them.
CgVariableLocation* CgLocationTable::ParameterLocation(const quillc::PaType* type, const void* variable, int index,
                                                       const CgFunctionArgument& argument, int frameInfo) {
    const bool inRange = index >= 0 && index < static_cast<int>(parameterAt_.size());
    GeAssert(inRange, "Parameter %d outside the function's %zu arguments", index, parameterAt_.size());
    // The range is tested again so that a bad index still answers null, with nothing entered, if
    // the assertion returns.
    if (!inRange) return nullptr;
    CgVariableLocation* location = nullptr;
    int reg = -1;
    if (argument.InRegister(reg)) {
        ++registerParameters_;
        location = Enter(std::make_unique<CgRegisterLocation>(type, variable, 0, reg, false));
    } else {
        location = Enter(std::make_unique<CgFrameLocation>(type, variable, 0));
        // Entering the variable here makes the incoming slot its memory home: a later
        // MemoryLocation for offset 0 finds this location and makes no second one. A register
        // parameter is not entered, so its variable would get a frame location of its own.
        if (variable != nullptr) byVariable_.emplace(variable, location);
        frameInfo_[static_cast<std::size_t>(index)] = frameInfo;
    }
    location->SetParameter(true);
    parameters_.emplace_back(location);
    parameterAt_[static_cast<std::size_t>(index)] = location;
    return location;
}

// Looks for an existing home by variable and offset and makes one if there is none. The type is
// not compared, so the first caller's type stays. Without a variable nothing can be found again,
// and each call makes a new frame location.
CgVariableLocation* CgLocationTable::MemoryLocation(const quillc::PaType* type, const void* variable,
                                                    std::int32_t offset) {
    // Without splitting, all parts of a variable share one home: requests for offsets 0 and 4 both
    // become 0 and get the same location. With splitting they get two.
    if (!splitVariables_) offset = 0;
    if (variable != nullptr) {
        auto [first, last] = byVariable_.equal_range(variable);
        for (auto it = first; it != last; ++it)
            if (it->second->Offset() == offset) return it->second;
    }
    CgVariableLocation* location = nullptr;
    if (variable != nullptr && types_.IsStatic(variable)) {
        location = Enter(std::make_unique<CgStaticLocation>(type, variable, offset));
        staticStore_.emplace_back(location);
        statics_.push_back(location);
    } else {
        auto* frame = Enter(std::make_unique<CgFrameLocation>(type, variable, offset));
        frameStore_.emplace_back(frame);
        frames_.push_back(frame);
        location = frame;
    }
    if (variable != nullptr) byVariable_.emplace(variable, location);
    return location;
}

// Makes a new candidate on every call, even for a variable and offset seen before. Candidates stay
// out of byVariable_, so MemoryLocation can never answer one as a memory home. The register is -1
// until one is assigned.
CgRegisterLocation* CgLocationTable::RegisterCandidate(const quillc::PaType* type, const void* variable,
                                                       std::int32_t offset) {
    if (!splitVariables_) offset = 0;
    auto* candidate =
        Enter(std::make_unique<CgRegisterLocation>(type, variable, offset, -1, keepVariableLocations_ && variable));
    candidateStore_.emplace_back(candidate);
    candidates_.push_back(candidate);
    return candidate;
}

// Constants are not shared: equal values get separate locations. They are kept in the lists of the
// static locations, so a walk over StaticLocations() meets them too.
CgConstantLocation* CgLocationTable::ConstantLocation(const quillc::PaType* type, std::int32_t value) {
    auto* constant = Enter(std::make_unique<CgConstantLocation>(type, value));
    staticStore_.emplace_back(constant);
    statics_.push_back(constant);
    return constant;
}

// The remembered pair wins over the lookup by variable. Otherwise the home comes from
// MemoryLocation and takes over the candidate's lifetime, but only if it has none yet; a lifetime
// already set is left alone.
CgVariableLocation* CgLocationTable::MemoryLocationFor(CgRegisterLocation* location) {
    if (location != nullptr && location == rememberedRegister_) return rememberedMemory_;
    CgVariableLocation* memory = MemoryLocation(location->Type(), location->Variable(), location->Offset());
    if (location->HasLifetime() && !memory->HasLifetime())
        memory->SetLifetime(location->FirstUse(), location->LastUse());
    return memory;
}

// Holds a single pair; the next call replaces it.
void CgLocationTable::Remember(CgRegisterLocation* location, CgVariableLocation* memory) {
    rememberedRegister_ = location;
    rememberedMemory_ = memory;
}

namespace {

// Whether every use of the candidate may sit in a register where its parent reads it, in the
// register class of the candidate's terminals where the parent works in another type.
bool UsesAllowRegister(CgRegisterLocation& location, CgInterface& interface, const BeTypeServices& types,
                       std::int32_t terminal, std::int32_t lastUseTerminal) {
    const std::int32_t typeId = types.TypeId(location.Type());
    for (CgCvm* node : location.Nodes()) {
        const CgCvm* parent = node->Parent();
        // A node without a parent, or directly under an auto initialisation, sets no condition on
        // the register.
        if (parent == nullptr || parent->Kind() == BeCvmConstants::kInitAuto) continue;
        if (!interface.AllowsRegisterUse(*node)) return false;
        // A parent of the candidate's own type needs no further question. For another type, the
        // terminal the interface gives for that type must be one of the candidate's own two,
        // normal or last use; a third one rules the register out.
        if (parent->TypeId() != typeId) {
            const std::int32_t answer = interface.RegisterTerminal(parent->TypeId(), location.Variable(),
                                                                   node->FlagA(),
                                                                   reinterpret_cast<std::intptr_t>(node->Location()));
            if (answer != terminal && answer != lastUseTerminal) return false;
        }
    }
    return true;
}

// The class table starts at the first regvar terminal: if that is 40, terminal 43 reads entry 3.
// Outside the range, or without a table, the answer is -1.
std::int32_t RegisterClassOf(const TaGrammar* grammar, std::int32_t terminal) {
    const bool known = grammar != nullptr && grammar->regvarClasses != nullptr &&
                       terminal >= grammar->firstRegvarTerminal && terminal <= grammar->lastRegvarTerminal;
    GeAssert(known, "Illegal regvar terminal (%d)", terminal);
    return known ? grammar->regvarClasses[terminal - grammar->firstRegvarTerminal] : -1;
}

}  // namespace

// The home must exist before the nodes are redirected, and the notifier hears of the change last,
// when the nodes have their new terminals. The caller takes the candidate out of candidates_; the
// object itself stays in candidateStore_.
void CgLocationTable::MoveToMemory(CgRegisterLocation* candidate, CgInterface& interface, CgSpillNotifier& notifier,
                                   bool copyFlagA) {
    CgVariableLocation* memory = MemoryLocationFor(candidate);
    if (copyFlagA && candidate->FlagA()) memory->SetFlagA(true);
    candidate->Retarget(memory, [&](CgCvm* node) { node->AssignTerminals(interface); });
    notifier.Replaced(candidate, memory);
}

void CgLocationTable::AssignRegisterParameters(CgInterface& interface, CgSpillNotifier& notifier) {
    for (CgVariableLocation* parameter : parameterAt_) {
        CgRegisterLocation* reg = parameter != nullptr ? parameter->AsRegisterCandidate() : nullptr;
        if (reg == nullptr) continue;
        const std::int32_t typeId = types_.TypeId(reg->Type());
        const auto context = reinterpret_cast<std::intptr_t>(reg);
        // Terminal 0 means there is none. A parameter that arrives in a register has no fallback
        // to memory here, so both terminals are required, while a candidate below may fail this
        // and move.
        const std::int32_t normal = interface.RegisterTerminal(typeId, nullptr, false, context);
        const std::int32_t last = interface.RegisterTerminal(typeId, nullptr, true, context);
        GeAssert(normal != 0 && last != 0, "No terminal symbol for register parameter");
        reg->SetOperators(normal, last);
    }

    std::vector<CgRegisterLocation*> kept;
    // Candidates without a use go together at the end: one by one was quadratic in a
    // function of many unused parameters.
    std::unordered_set<const CgRegisterLocation*> unused;
    for (CgRegisterLocation* candidate : candidates_) {
        if (!candidate->HasUses()) {
            // The notifier is told while the candidate still exists, and the slot is cleared so
            // that LocationAt answers null for its number.
            notifier.Replaced(candidate, nullptr);
            locations_[static_cast<std::size_t>(candidate->TableIndex())] = nullptr;
            unused.insert(candidate);
            continue;
        }
        // A candidate now represented by another location leaves the list but stays owned by the
        // store.
        if (candidate->Representative() != candidate) continue;
        const std::int32_t typeId = types_.TypeId(candidate->Type());
        const auto context = reinterpret_cast<std::intptr_t>(candidate);
        const std::int32_t normal = interface.RegisterTerminal(typeId, candidate->Variable(), false, context);
        const std::int32_t last = interface.RegisterTerminal(typeId, candidate->Variable(), true, context);
        if (normal != 0 && last != 0 && UsesAllowRegister(*candidate, interface, types_, normal, last)) {
            candidate->SetRegisterClass(RegisterClassOf(interface.GetGrammar(), normal));
            candidate->SetOperators(normal, last);
            kept.push_back(candidate);
        } else {
            MoveToMemory(candidate, interface, notifier, true);
        }
    }
    // The list is replaced before the unused candidates are destroyed, so candidates_ never holds
    // a pointer to a deleted one.
    candidates_ = std::move(kept);
    if (!unused.empty())
        std::erase_if(candidateStore_, [&](const auto& held) { return unused.count(held.get()) != 0; });
}

// Two register parameters and five candidates give 7. The number falls when candidates are moved
// to memory or dropped, so ask again for each attempt.
int CgLocationTable::RegisterNodeCount() const {
    return registerParameters_ + static_cast<int>(candidates_.size());
}

// Parameters come first in argument order, then candidates in list order. SpillUnallocated depends
// on this order, so change both together. An empty liveAtEntry counts as not live.
void CgLocationTable::CreateAllocatorNodes(CgRegisterAllocatorLink& allocator,
                                           const std::function<bool(const CgLocation*)>& liveAtEntry) {
    for (CgVariableLocation* parameter : parameterAt_) {
        CgRegisterLocation* reg = parameter != nullptr ? parameter->AsRegister() : nullptr;
        if (reg != nullptr) reg->CreateRegisterNode(allocator, liveAtEntry && liveAtEntry(reg));
    }
    for (CgRegisterLocation* candidate : candidates_) candidate->CreateVariableNode(allocator);
}

// Parameters use up their queue entries, though the answers are ignored, to line the queue up with
// the candidates. With two register parameters, three candidates and the answers 3, 4, 7, -1, 9,
// the second candidate moves to memory and the first and third stay in their old order.
bool CgLocationTable::SpillUnallocated(const std::function<int()>& nextRegister, CgInterface& interface,
                                       CgSpillNotifier& notifier) {
    for (CgVariableLocation* parameter : parameterAt_)
        if (parameter != nullptr && parameter->AsRegister() != nullptr) nextRegister();
    bool moved = false;
    std::vector<CgRegisterLocation*> kept;
    for (CgRegisterLocation* candidate : candidates_) {
        if (nextRegister() == -1) {
            MoveToMemory(candidate, interface, notifier, false);
            moved = true;
        } else {
            kept.push_back(candidate);
        }
    }
    candidates_ = std::move(kept);
    return moved;
}

// Each argument position held by the source gets the destination, and a later fold of the same
// source overwrites it.
void CgLocationTable::RecordFold(const CgVariableLocation* source, CgVariableLocation* destination) {
    for (std::size_t i = 0; i < parameterAt_.size(); ++i)
        if (parameterAt_[i] == source) foldDestinations_[i] = destination;
}

CgVariableLocation* CgLocationTable::FoldDestination(int index) const {
    if (index < 0 || index >= static_cast<int>(foldDestinations_.size())) return nullptr;
    return foldDestinations_[static_cast<std::size_t>(index)];
}

// Answers the location itself, without const, if it is the destination of some fold; otherwise
// null.
CgVariableLocation* CgLocationTable::FindFoldDestination(const CgVariableLocation* location) const {
    for (CgVariableLocation* destination : foldDestinations_)
        if (destination != nullptr && destination == location) return destination;
    return nullptr;
}

CgVariableLocation* CgLocationTable::ParameterLocationAt(int index) const {
    if (index < 0 || index >= static_cast<int>(parameterAt_.size())) return nullptr;
    return parameterAt_[static_cast<std::size_t>(index)];
}

// An argument in a register also answers 0, so 0 does not show that the index was wrong.
int CgLocationTable::FrameInfoAt(int index) const {
    if (index < 0 || index >= static_cast<int>(frameInfo_.size())) return 0;
    return frameInfo_[static_cast<std::size_t>(index)];
}

// The index counts tracked frames, not table slots: TrackFrame gives its location no entry in
// locations_.
CgFrameLocation* CgLocationTable::TrackedFrameAt(int index) const {
    if (index < 0 || index >= static_cast<int>(tracked_.size())) return nullptr;
    return tracked_[static_cast<std::size_t>(index)].get();
}

void CgLocationTable::TrackFrame(std::unique_ptr<CgFrameLocation> location) { tracked_.push_back(std::move(location)); }

// The slot must still hold this very location, so a second drop, a location of another table and
// the argument area all answer false.
bool CgLocationTable::Drop(CgVariableLocation* location) {
    const int index = location != nullptr ? location->TableIndex() : -1;
    if (index <= 0 || index >= static_cast<int>(locations_.size()) ||
        locations_[static_cast<std::size_t>(index)] != location)
        return false;
    // The slot is emptied, not erased, because the later locations must keep their indices.
    locations_[static_cast<std::size_t>(index)] = nullptr;
    // The location stays owned by its store: nodes that still name it may go after it is dropped.
    if (location->Variable() == nullptr)
        frames_.erase(std::remove(frames_.begin(), frames_.end(), location), frames_.end());
    return true;
}

// Takes the candidate off the allocation list only; its table slot and its owner are unchanged.
void CgLocationTable::DropCandidate(CgRegisterLocation* location) {
    candidates_.erase(std::remove(candidates_.begin(), candidates_.end(), location), candidates_.end());
}

CgVariableLocation* CgLocationTable::LocationAt(int index) const {
    if (index < 0 || index >= static_cast<int>(locations_.size())) return nullptr;
    return locations_[static_cast<std::size_t>(index)];
}
