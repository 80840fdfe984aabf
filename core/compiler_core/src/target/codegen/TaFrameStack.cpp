/*
 * Keeps a list of sized stack elements together with the running sum of their sizes. Push and Pop
 * keep the list and the sum in step, and the multi-element pops go through Pop for that reason.
 * Releasing changes an element's kind but not its size, so its bytes still count until they are
 * popped.
 */
#include "core/compiler_core/src/target/codegen/TaFrameStack.h"

#include "ToolUtil/check/GeAssert.h"

void TaFrameStack::Enter() {
    GeAssert(elements_.empty(), "BeStack - Enter - Stack not empty");
    total_ = 0;
}

void TaFrameStack::Push(std::int16_t kind, std::int32_t size) {
    total_ += size;
    elements_.push_back({kind, size});
}

std::int32_t TaFrameStack::Pop() {
    if (elements_.empty()) {
        GeAssert(false, "Trying to pop too much");
        return 0;
    }
    const std::int32_t size = elements_.back().size;
    elements_.pop_back();
    total_ -= size;
    return size;
}

// The element found is popped too: with sizes 2, 1 and 4 from the top and the kind on the 1, the
// answer is 3. When no element has the kind, the stack ends up empty.
std::int32_t TaFrameStack::PopToElement(std::int16_t kind) {
    if (kind == kAnonymous) {
        GeAssert(false, "BeStack - PopToElement - invalid kind of stack element");
        return 0;
    }
    std::int32_t sum = 0;
    while (!elements_.empty() && elements_.back().kind != kind) sum += Pop();
    if (elements_.empty()) {
        GeAssert(false, "BeStack - PopToElement - ran out of stack before finding the elem");
        return sum;
    }
    return sum + Pop();
}

std::int32_t TaFrameStack::SizeToElement(std::int16_t kind) const {
    if (kind == kAnonymous) {
        GeAssert(false, "BeStack - SizeToElement - invalid kind of stack element");
        return 0;
    }
    std::int32_t sum = 0;
    for (auto e = elements_.rbegin(); e != elements_.rend(); ++e) {
        sum += e->size;
        if (e->kind == kind) return sum;
    }
    GeAssert(false, "BeStack - SizeToElement - ran out of stack before finding the elem");
    return sum;
}

void TaFrameStack::ReleaseToElement(std::int16_t kind) {
    if (kind == kAnonymous) {
        GeAssert(false, "BeStack - ReleaseToElement - invalid kind of stack element");
        return;
    }
    for (auto e = elements_.rbegin(); e != elements_.rend(); ++e) {
        // The kind is compared before it is overwritten; afterwards it would no longer match and
        // the loop would run on to the oldest element.
        const bool last = e->kind == kind;
        e->kind = kAnonymous;
        if (last) return;
    }
}

std::int32_t TaFrameStack::PopAnonymous() {
    std::int32_t sum = 0;
    while (!elements_.empty() && elements_.back().kind == kAnonymous) sum += Pop();
    return sum;
}

std::int32_t TaFrameStack::SizeOfAnonymous() const {
    std::int32_t sum = 0;
    for (auto e = elements_.rbegin(); e != elements_.rend() && e->kind == kAnonymous; ++e) sum += e->size;
    return sum;
}
