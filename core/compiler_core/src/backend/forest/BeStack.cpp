/*
 * Models run-time stacks at two levels: BeStackUsage keeps depths per stack index, and BeStack
 * keeps the pushed elements of one stack with the top at the front of the list. Pushes and pops
 * pass through Adjust, which changes the tracker's depth and the stack's own total together. Enter
 * comes before the first push, and the elements must be gone again by Leave.
 */
#include "core/compiler_core/src/backend/forest/BeStack.h"

#include "ToolUtil/check/GeAssert.h"

std::uint32_t BeStackUsage::Find(const std::vector<std::uint32_t>& table, int index) {
    return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(index)] : 0;
}

// Growing the table can move it, so the reference holds only until the next growth of the same
// table. Callers turn negative indexes away first.
std::uint32_t& BeStackUsage::Slot(std::vector<std::uint32_t>& table, int index) {
    if (index >= static_cast<int>(table.size())) table.resize(static_cast<std::size_t>(index) + 1, 0);
    return table[static_cast<std::size_t>(index)];
}

// The maximum only rises; lowering a depth leaves it as it was.
void BeStackUsage::UpdateMaximum(int index) {
    if (Find(maximum_, index) < Find(current_, index)) Slot(maximum_, index) = Find(current_, index);
}

void BeStackUsage::SetDepth(const BeStackKey& key, std::uint32_t value) {
    if (key.Index() < 0) return;
    Slot(current_, key.Index()) = value;
    UpdateMaximum(key.Index());
}

// A negative delta works through unsigned wraparound: depth 24 with delta -8 gives 16.
void BeStackUsage::AddDepth(const BeStackKey& key, std::int32_t delta) {
    if (key.Index() < 0) return;
    std::uint32_t& depth = Slot(current_, key.Index());
    depth = static_cast<std::uint32_t>(depth + static_cast<std::uint32_t>(delta));
    UpdateMaximum(key.Index());
}

// Without a tracker the key stays null, and Adjust then maintains only the total.
BeStack::BeStack(BeStackUsage* tracker) : tracker_(tracker) {
    GeAssert(tracker != nullptr, "BeStack - Constructor - frame and container is 0");
    if (tracker != nullptr) key_ = tracker->Key();
}

BeStack::~BeStack() { GeAssert(elements_.empty(), "BeStack - Leave - Stack still contains elements"); }

void BeStack::Adjust(std::int32_t delta) {
    if (tracker_ != nullptr && key_ != nullptr) tracker_->AddDepth(*key_, delta);
    total_ += delta;
}

// The depth is set before the snapshot so that the entry depth includes it. The total restarts at
// 0: after entering at 8 and pushing 16, the tracker reads 24 and Total reads 16.
void BeStack::Enter(std::uint32_t depthAtEntry) {
    GeAssert(elements_.empty(), "BeStack - Enter - Stack not empty");
    if (tracker_ != nullptr && key_ != nullptr) {
        tracker_->SetDepth(*key_, depthAtEntry);
        tracker_->TakeEntrySnapshot();
    }
    total_ = 0;
}

void BeStack::Leave() { GeAssert(elements_.empty(), "BeStack - Leave - Stack still contains elements"); }

// The returned iterator stays valid while other elements come and go, so it can be handed to
// OffsetToElement later.
BeStack::Iterator BeStack::Push(std::int16_t kind, std::int32_t size) {
    Adjust(size);
    elements_.push_front({kind, size});
    return elements_.begin();
}

std::int32_t BeStack::Pop() {
    GeAssert(!elements_.empty(), "Trying to pop too much");
    if (elements_.empty()) return 0;
    const std::int32_t size = elements_.front().size;
    elements_.pop_front();
    Adjust(-size);
    return size;
}

// The element found is popped too. With sizes 8, 4 and 16 from the top and the kind on the last,
// the answer is 28. If the kind is absent, the stack ends up empty and the sum covers what was
// removed.
std::int32_t BeStack::PopToElement(std::int16_t kind) {
    GeAssert(kind != 0, "BeStack - PopToElement - invalid kind of stack element");
    std::int32_t sum = 0;
    while (!elements_.empty() && elements_.front().kind != kind) {
        sum += elements_.front().size;
        elements_.pop_front();
    }
    GeAssert(!elements_.empty(), "BeStack - PopToElement - ran out of stack before finding the elem");
    if (!elements_.empty()) {
        sum += elements_.front().size;
        elements_.pop_front();
    }
    Adjust(-sum);
    return sum;
}

std::int32_t BeStack::SizeToElement(std::int16_t kind) {
    GeAssert(kind != 0, "BeStack - SizeToElement - invalid kind of stack element");
    std::int32_t sum = 0;
    for (const Element& element : elements_) {
        sum += element.size;
        if (element.kind == kind) return sum;
    }
    GeAssert(false, "BeStack - SizeToElement - ran out of stack before finding the elem");
    return sum;
}

// Elements down to and including the match become anonymous but keep their sizes, so the depth
// does not change until something like PopAnonymous removes them.
void BeStack::ReleaseToElement(std::int16_t kind) {
    GeAssert(kind != 0, "BeStack - ReleaseToElement - invalid kind of stack element");
    for (Element& element : elements_) {
        const bool found = element.kind == kind;
        element.kind = 0;
        if (found) return;
    }
}

// Only the unbroken run at the top goes; an anonymous element below a numbered one stays.
std::int32_t BeStack::PopAnonymous() {
    std::int32_t sum = 0;
    while (!elements_.empty() && elements_.front().kind == 0) {
        sum += elements_.front().size;
        elements_.pop_front();
    }
    Adjust(-sum);
    return sum;
}

std::int32_t BeStack::SizeOfAnonymous() {
    std::int32_t sum = 0;
    for (const Element& element : elements_) {
        if (element.kind != 0) break;
        sum += element.size;
    }
    return sum;
}

// The element's own size is left out, unlike in SizeToElement: for sizes 8, 4 and 16 the last lies
// at 12, and the top at 0.
std::int32_t BeStack::OffsetToElement(Iterator element) {
    std::int32_t sum = 0;
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        if (it == element) return sum;
        sum += it->size;
    }
    GeAssert(false, "BeStack - OffsetToElement - Didn't find the element");
    return sum;
}
