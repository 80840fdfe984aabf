#pragma once

class CgVariableLocation;

// Told when one location replaces another (a register candidate moved to memory, or dropped),
// so that whoever keeps sets of locations can follow.
class CgSpillNotifier {
public:
    virtual ~CgSpillNotifier() = default;
    // `replacement` is null when the old location goes without one.
    virtual void Replaced(CgVariableLocation* old, CgVariableLocation* replacement) = 0;
};
