#pragma once
#include <cstdint>
#include <stdexcept>

// The target-control object through which the front-end adaptor asks the back end the
// questions that depend on the target's memory model. The target set-up hands one to the
// front-end set-up, which keeps it for the whole run. Any query may throw Failure, which every
// caller treats as a refusal.
//
// The adaptor asks only the parse-tree-type equivalence while it configures the front end; the
// declaration queries join this interface with the parser's hooks.
class PaTargetControl {
public:
    class Failure : public std::runtime_error {
    public:
        Failure() : std::runtime_error("target control failure") {}
    };

    virtual ~PaTargetControl() = default;

    // Whether the target treats two parse-tree types as the same representation.
    virtual bool ParstEquivalent(std::uint16_t first, std::uint16_t second) const = 0;
    // The memory a data type without a memory attribute of its own gets (255: none), which is
    // the memory that a pointer to void points into.
    virtual std::uint16_t DefaultDataMemory() const = 0;
};
