/*
 * Switches recorded loads and stores between their three forms by relinking nodes in place, and
 * sums what the forms cost. AddRead and AddWrite record accesses in indirect form, Prepare makes
 * the replacement nodes and puts them in, Benefit compares tree costs, and Restore or GiveUp puts
 * all entries into one form. The two Put functions do the switching: they find the second operand,
 * unlink the old form and link the new one. Each entry's form must match the tree, because the
 * destructor decides from it which nodes the group owns.
 */
#include "core/compiler_core/src/backend/forest/CgAccessGroup.h"

#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"

namespace {

const CgCvm* Top(const CgCvm* node) {
    while (node && node->Parent()) node = node->Parent();
    return node;
}

// The kind is checked first because ReferencedLocation reports an illegal node in the base class;
// a base computed in another way gives null.
CgVariableLocation* VariableLocation(const CgCvm* node) {
    if (!node || (node->Kind() != BeCvmConstants::kVariableAddress && node->Kind() != BeCvmConstants::kObjectAddress))
        return nullptr;
    return node->ReferencedLocation();
}

// Any position but 1 reads the second slot, so callers first make sure that the write has a
// parent.
CgCvm* OperandAt(const CgCvm* parent, int position) { return position == 1 ? parent->Op1() : parent->Op2(); }

// Halves of a cost word as signed 16-bit numbers; each half wraps on its own.
std::int16_t Low(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFFu); }
// For example, 0x0003FFFE has the low half -2 and the high half 3.
std::int16_t High(std::uint32_t word) { return static_cast<std::int16_t>(word >> 16); }

}  // namespace

// What the tree does not hold in an entry's present form is the group's: the form that is
// out of the tree, and in the reduced form the base as well. Nodes in the tree are never
// touched here, since the forest may already have freed them.
CgAccessGroup::~CgAccessGroup() {
    for (Read& read : reads_) {
        // Deleting a node deletes its operands too: a replaced read's access still holds the
        // second operand, which goes with it. In reduced form the base hangs on no node and needs
        // its own delete.
        if (read.form != Form::kIndirect) delete read.access;
        if (read.form != Form::kReplaced) delete read.replacement;
        if (read.form == Form::kReduced) delete read.base;
    }
    for (Write& write : writes_) {
        if (write.form != Form::kIndirect) delete write.access;
        if (write.form != Form::kReplaced) delete write.replacement;
        if (write.form == Form::kReduced) delete write.base;
    }
}

bool CgAccessGroup::IsStatementRoot(const CgCvm* node) {
    const CgCvm* top = Top(node);
    if (!top) return false;
    const std::int32_t kind = top->Kind();
    // The range test relies on the kinds from kJump to kNoSuccessor being numbered without a gap.
    return kind == BeCvmConstants::kLabel || (kind >= BeCvmConstants::kJump && kind <= BeCvmConstants::kNoSuccessor) ||
           kind == BeCvmConstants::kReturn || kind == BeCvmConstants::kExpressionStatement;
}

void CgAccessGroup::TakeBase(CgCvm* node) {
    if (node->Kind() == kReadSingle || node->Kind() == kWriteSingle) singleAccess_ = true;
    // The first access with a variable or object address as its base sets base_; later ones leave
    // it alone.
    if (!base_) base_ = VariableLocation(node->Op1());
}

void CgAccessGroup::AddRead(CgCvm* node) {
    reads_.push_back(Read{node, nullptr, node->Op1(), node});
    TakeBase(node);
}

void CgAccessGroup::AddWrite(CgCvm* node) {
    int position = 0;
    CgCvm* parent = node->Parent();
    // Parent and slot are stored because a reduced write leaves its slot empty, with no node there
    // to ask for them. The slot must not be moved while the group is in use.
    if (parent) position = parent->Op1() == node ? 1 : 2;
    writes_.push_back(Write{node, nullptr, node->Op1(), parent, position});
    TakeBase(node);
}

CgVariableLocation* CgAccessGroup::BaseLocation() const {
    if (!reads_.empty()) return VariableLocation(reads_.front().base);
    if (!writes_.empty()) return VariableLocation(writes_.front().base);
    return nullptr;
}

CgRegisterLocation* CgAccessGroup::BaseAsRegister() const { return base_ ? base_->AsRegister() : nullptr; }

// In indirect and replaced form the operand hangs on the access, in or out of the tree; in reduced
// form it is itself the current node.
CgCvm* CgAccessGroup::SecondOperand(const Read& read) {
    if (read.current == read.access || read.current == read.replacement) return read.access->Op2();
    return read.current;
}

CgCvm* CgAccessGroup::SecondOperand(const Write& write) {
    // An empty slot means the write is reduced, and its operand is then kept on the access.
    CgCvm* here = write.parent ? OperandAt(write.parent, write.position) : nullptr;
    return here ? here->Op2() : write.access->Op2();
}

CgCvm* CgAccessGroup::FirstWriteSecondOperand() const {
    return writes_.empty() ? nullptr : SecondOperand(writes_.front());
}

void CgAccessGroup::Put(Read& read, Form form) {
    // The operand and the parent are fetched before anything is unlinked, since both are found
    // through the present form.
    CgCvm* second = SecondOperand(read);
    CgCvm* parent = read.current->Parent();
    int position = 0;
    if (parent) read.current->DetachFromParent(position);
    // Old links are cleared before new ones are made. SetOp1 and SetOp2 do not empty a node's
    // former slot, so a later clearing would wipe the new parent link, and a forgotten one would
    // leave two owners.
    read.access->SetOp1(nullptr);
    read.access->SetOp2(nullptr);
    if (read.replacement) read.replacement->SetOp1(nullptr);
    switch (form) {
    case Form::kIndirect:
        read.access->SetOp1(read.base);
        read.access->SetOp2(second);
        read.current = read.access;
        break;
    case Form::kReplaced:
        // The replacement is a plain load of the base with no use for the second operand, so the
        // access keeps it for a later switch.
        read.access->SetOp2(second);
        read.replacement->SetOp1(read.base);
        read.current = read.replacement;
        break;
    case Form::kReduced:
        read.current = second;
        break;
    }
    if (parent) CgCvm::AttachOperand(parent, read.current, position);
    read.form = form;
}

void CgAccessGroup::Put(Write& write, Form form) {
    CgCvm* second = SecondOperand(write);
    if (write.parent) {
        if (CgCvm* here = OperandAt(write.parent, write.position)) here->Detach();
    }
    for (CgCvm* node : {write.access, write.replacement}) {
        if (!node) continue;
        node->SetOp1(nullptr);
        node->SetOp2(nullptr);
    }
    CgCvm* attach = nullptr;
    switch (form) {
    case Form::kIndirect:
        attach = write.access;
        break;
    case Form::kReplaced:
        attach = write.replacement;
        break;
    case Form::kReduced:
        // The stored value leaves the tree with the write; the access holds it, so that it can be
        // put back or freed.
        write.access->SetOp2(second);
        break;
    }
    if (attach) {
        attach->SetOp1(write.base);
        attach->SetOp2(second);
        if (write.parent) CgCvm::AttachOperand(write.parent, attach, write.position);
    }
    write.form = form;
}

void CgAccessGroup::Prepare(CgCvmFactory& factory) {
    for (Read& read : reads_) {
        // Replacements are made once and reused when Prepare runs again after Restore.
        if (!read.replacement)
            read.replacement = factory.Ind(BeCvmConstants::kLoad, 0, read.access->TypeId(), read.access->LocationSet(),
                                           nullptr, nullptr);
        Put(read, Form::kReplaced);
    }
    for (Write& write : writes_) {
        // The replacement stores the whole base, so it is complete by construction; the
        // factory's own store would judge completeness from an address it does not have yet.
        if (!write.replacement)
            write.replacement = new CgStoreIndCvm(BeCvmConstants::kStore, write.access->TypeId(), 0, true,
                                                  write.access->LocationSet(), nullptr, nullptr);
        Put(write, Form::kReplaced);
    }
}

void CgAccessGroup::Restore() {
    for (Read& read : reads_) Put(read, Form::kIndirect);
    for (Write& write : writes_) Put(write, Form::kIndirect);
}

void CgAccessGroup::GiveUp() {
    // Afterwards each read's place holds its second operand, and each write's slot in its parent
    // is empty.
    for (Read& read : reads_) Put(read, Form::kReduced);
    for (Write& write : writes_) Put(write, Form::kReduced);
}

int CgAccessGroup::UsefulReadCount() const {
    int count = 0;
    for (const Read& read : reads_)
        if (read.form == Form::kReplaced && IsStatementRoot(read.current)) ++count;
    return count;
}

// Reads that are cheaper reduced stay reduced and set changed; the others add their cost
// difference, and each write with a parent subtracts the cost of its whole tree. The sums are
// 16-bit and wrap.
std::int16_t CgAccessGroup::Benefit(const TreeCost& cost, bool useFirstHalf, bool& changed) {
    std::int16_t first = 0;
    std::int16_t second = 0;
    changed = false;
    for (Read& read : reads_) {
        if (read.form != Form::kReplaced || !IsStatementRoot(read.current)) continue;
        Put(read, Form::kReduced);
        // Costs cover the whole statement, so both measurements are taken with its other accesses
        // in the same forms, and the difference belongs to this read alone.
        const std::uint32_t reduced = cost(Top(read.current));
        Put(read, Form::kReplaced);
        const std::uint32_t replaced = cost(Top(read.current));
        // With reduced at low 7, high 5 and replaced at low 9, high 4, the differences are -2 and
        // 1. By the first half the read stays reduced and adds nothing; by the second it stays
        // replaced and the sums change by -2 and 1.
        const auto lowDiff = static_cast<std::int16_t>(Low(reduced) - Low(replaced));
        const auto highDiff = static_cast<std::int16_t>(High(reduced) - High(replaced));
        if ((useFirstHalf ? lowDiff : highDiff) < 0) {
            Put(read, Form::kReduced);
            changed = true;
        } else {
            first = static_cast<std::int16_t>(first + lowDiff);
            second = static_cast<std::int16_t>(second + highDiff);
        }
    }
    for (const Write& write : writes_) {
        if (!write.parent) continue;
        const std::uint32_t held = cost(Top(write.parent));
        first = static_cast<std::int16_t>(first - Low(held));
        second = static_cast<std::int16_t>(second - High(held));
    }
    evaluated_ = true;
    benefit_ = useFirstHalf ? first : second;
    return benefit_;
}
