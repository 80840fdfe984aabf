/*
 * Answers where a value lives, numbers the locations and describes them for debug records. The
 * base class says no to every place query, and subclasses override those that apply. A register
 * location gathers the nodes that use it, is given an allocator node, and can name its register
 * only after that. Retarget moves its nodes to a memory location and Reclaim takes them back. The
 * number counter is shared by all locations and has no lock.
 */
#include "core/compiler_core/src/backend/forest/CgLocation.h"

#include <algorithm>
#include <utility>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

namespace {
std::uint32_t nextLocationNumber = 1;
}

std::uint32_t CgLocation::TakeNumber() {
    const std::uint32_t number = nextLocationNumber++;
    GeAssert(number != ~0u, "Too many BeLocations created");
    // Zero is never handed out: after a wrap the counter starts over at 1.
    if (nextLocationNumber == 0) nextLocationNumber = 1;
    return number;
}

void CgLocation::ResetCounterForTest(std::uint32_t next) { nextLocationNumber = next; }

bool BeLocation::IsInRegister() const {
    int reg = 0;
    return InRegister(reg);
}
bool BeLocation::InRegister(int&) const { return false; }
bool BeLocation::IsInFrame() const {
    int word = 0;
    return FrameWord1(word);
}
bool BeLocation::FrameWord1(int&) const { return false; }
bool BeLocation::FrameWord2(int&) const { return false; }
// Asks Label() and drops the result, so a subclass that overrides Label() alone, as
// CgLabelLocation does, is answered correctly here too.
bool BeLocation::IsLabel() const {
    const BeLabel* label = nullptr;
    return Label(label);
}
bool BeLocation::Label(const BeLabel*&) const { return false; }

BeLocationDescription CgVariableLocation::Describe() const {
    BeLocationDescription d;
    d.object = variable_;
    d.type = type_;
    d.offset = Offset();
    d.flagA = flagA_;
    d.isStatic = IsStatic();
    d.number = Number();
    return d;
}

BeLocationDescription CgConstantLocation::Describe() const {
    BeLocationDescription d;
    d.constant = value_;
    d.type = Type();
    d.flagA = true;
    d.isStatic = true;
    d.number = Number();
    return d;
}

BeLocationDescription CgFunctionLocation::Describe() const {
    BeLocationDescription d;
    // With no symbol the description keeps its defaults, so even the number is 0 rather than
    // Number().
    if (!symbol_) return d;
    d.object = symbol_;
    d.type = type_;
    d.flagA = FlagA();
    d.isStatic = true;
    d.number = Number();
    return d;
}

BeLocationDescription CgLabelLocation::Describe() const {
    BeLocationDescription d;
    d.object = label_;
    d.flagA = FlagA();
    d.isStatic = true;
    d.number = Number();
    return d;
}

bool CgRegisterLocation::InRegister(int& reg) const {
    // Both pointers are null before a Create call and again after DropAllocatorNode, so asking
    // then reports an error and yields -1.
    if (!allocatorNode_ || !allocator_) {
        CgDriverError("InRegister", "Register allocation not yet performed");
        reg = -1;
        return false;
    }
    reg = allocator_->RegisterOf(allocatorNode_);
    return true;
}

void CgRegisterLocation::CreateRegisterNode(CgRegisterAllocatorLink& allocator, bool liveAtEntry) {
    allocator_ = &allocator;
    // Here registerOrClass_ is read as a fixed register; CreateVariableNode reads the same field
    // as a register class.
    allocatorNode_ = allocator.NewFixedRegisterNode(registerOrClass_, liveAtEntry);
}

void CgRegisterLocation::CreateVariableNode(CgRegisterAllocatorLink& allocator) {
    allocator_ = &allocator;
    allocatorNode_ = allocator.NewVariableNode(registerOrClass_);
}

void CgRegisterLocation::PointNodesAt(CgVariableLocation* location) {
    for (CgCvm* node : nodes_) node->SetLocation(location);
}

CgVariableLocation* CgRegisterLocation::Reclaim() {
    // Works because Retarget leaves nodes_ filled. Returns the memory location that was merged
    // into, or null if there was none.
    PointNodesAt(this);
    return std::exchange(mergedInto_, nullptr);
}

void CgRegisterLocation::RemoveUse(const CgCvm* node) {
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());
}

void CgRegisterLocation::SetOperators(int terminal, int lastUseTerminal) {
    // Nodes with FlagA set get the last-use terminal, so the flags must be final before this runs.
    for (CgCvm* node : nodes_) node->SetTerminal(node->FlagA() ? lastUseTerminal : terminal);
}

void CgFrameLocation::RecordPosition(std::uint32_t position) {
    // The range starts inverted, at ~0u and 0, so the first position sets both ends: 7 and then 3
    // gives 3 to 7.
    lowest_ = std::min(lowest_, position);
    highest_ = std::max(highest_, position);
}
