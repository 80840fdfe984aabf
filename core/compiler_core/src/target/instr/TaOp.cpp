#include "core/compiler_core/src/target/instr/TaOp.h"

#include <vector>

namespace {

// The registry keeps its containers in registration order, so a collection frees them in an
// order that does not depend on addresses.
std::vector<TaGCContainerBase*>& Containers() {
    static std::vector<TaGCContainerBase*> containers;
    return containers;
}

}  // namespace

TaOp::TaOp() { TaOpShared::Collector().Insert(this); }

TaOp::~TaOp() { TaOpShared::Collector().Remove(this); }

bool TaOp::Equals(const TaOp& other) const { return Put() == other.Put(); }

bool TaOp::IsFloating() const { return TaOpShared::Collector().Contains(this); }

TaOp* TaOp::Adopt() {
    if (TaOpShared::Collector().Remove(this)) return this;
    return AdoptClone();
}

// The copy keeps the size: an operand's text and equality depend on it (a one-byte constant
// prints its low byte), so a second taker must see the operand the first one has.
TaOp* TaOp::AdoptClone() {
    TaOp* copy = Clone();
    copy->SetSize(Size());
    copy->AddAccessFlags(AccessFlags());
    TaOpShared::Collector().Remove(copy);
    return copy;
}

void TaOp::Release() {
    if (IsFloating()) return;
    delete this;
}

std::uint8_t TaOp::AccessFlags() const { return IsImmediate() ? 0 : accessFlags_; }

TaGarbageCollectorContainer::~TaGarbageCollectorContainer() {
    // At program end the operands left are not freed: their destructors would come back here.
    floating_.clear();
}

void TaGarbageCollectorContainer::Insert(TaOp* op) {
    if (Contains(op)) return;
    op->floatingIndex_ = static_cast<std::uint32_t>(floating_.size());
    floating_.push_back(op);
}

bool TaGarbageCollectorContainer::Remove(TaOp* op) {
    if (!Contains(op)) return false;
    TaOp* last = floating_.back();
    floating_[op->floatingIndex_] = last;
    last->floatingIndex_ = op->floatingIndex_;
    floating_.pop_back();
    op->floatingIndex_ = TaOp::kNotFloating;
    return true;
}

std::size_t TaGarbageCollectorContainer::Collect() {
    std::size_t freed = 0;
    while (!floating_.empty()) {
        delete floating_.back();  // the destructor takes it out of the list
        ++freed;
    }
    return freed;
}

TaGarbageCollectorContainer& TaOpShared::Collector() {
    static TaGarbageCollectorContainer* collector = [] {
        static TaGarbageCollectorContainer instance;
        TaGCRegistry::Add(&instance);
        return &instance;
    }();
    return *collector;
}

void TaGCRegistry::Add(TaGCContainerBase* container) {
    for (TaGCContainerBase* c : Containers())
        if (c == container) return;
    Containers().push_back(container);
}

void TaGCRegistry::Remove(TaGCContainerBase* container) {
    auto& all = Containers();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == container) {
            all.erase(it);
            return;
        }
}

std::size_t TaGCRegistry::CollectAll() {
    std::size_t freed = 0;
    for (TaGCContainerBase* c : Containers()) freed += c->Collect();
    return freed;
}
