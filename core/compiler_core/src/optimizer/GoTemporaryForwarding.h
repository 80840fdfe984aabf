#pragma once

class GoFunctionOptimizer;

// Before lowering, a compiler temporary that is assigned in one statement and read once in the
// next, and nowhere after, gives way to its value, which moves into the place of the read. At
// the debugging and low levels any value without calls and updates moves; above them only a
// read of volatile memory does, so that the target sees the port it reads inside the expression
// that uses it.
class GoTemporaryForwarding {
public:
    // Answers whether a statement went.
    static bool Run(GoFunctionOptimizer& function);
};
