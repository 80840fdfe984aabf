#pragma once
#include <cstdint>
#include <vector>

// The frame-element stack of the function being generated: what the generated code has pushed
// onto the run-time stack, element by element (a kind and a size; kind 0 is a released
// element that is still on the stack). The frame and call code asks how far away an element
// is, releases elements and pops them. It has the operations and checks of the back end's
// frame-element stack, which takes its place once the back end hands it to the target.
class TaFrameStack {
public:
    static constexpr std::int16_t kAnonymous = 0;

    // Starts a function: the stack must be empty.
    void Enter();
    void Push(std::int16_t kind, std::int32_t size);
    // Removes the top element and answers its size.
    std::int32_t Pop();
    // Pops down to and including the first element of the kind; answers the bytes popped.
    std::int32_t PopToElement(std::int16_t kind);
    // The bytes from the top down to and including the first element of the kind.
    std::int32_t SizeToElement(std::int16_t kind) const;
    // Makes every element anonymous down to and including the first one of the kind (all of
    // them when there is none).
    void ReleaseToElement(std::int16_t kind);
    // The released elements on top: popped, or only summed.
    std::int32_t PopAnonymous();
    std::int32_t SizeOfAnonymous() const;
    std::int32_t Total() const { return total_; }
    bool Empty() const { return elements_.empty(); }

private:
    struct Element {
        std::int16_t kind;
        std::int32_t size;
    };
    std::vector<Element> elements_;  // oldest first
    std::int32_t total_ = 0;
};
