#pragma once

class GoBasicBlock;
class GoFunctionOptimizer;
class GoTargetControl;

// Where the target wants it, an if/else whose arms each store one cheap value to one address
// becomes one store of a conditional expression (c ? t : e). The query object the target gets
// recognises the selects it may do without a jump: a truth value, a minimum, a maximum and an
// absolute value.
class GoQMarkFormation {
public:
    static bool Run(GoFunctionOptimizer& function, const GoTargetControl& target);
};
