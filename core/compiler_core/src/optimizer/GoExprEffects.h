#pragma once

class GoExprCvm;

// Whether evaluating an expression does anything besides computing its value: a call, a
// write, an increment, a dependent node, or an access of volatile memory (by its own type or
// through a pointer to volatile data). The passes that evaluate a value earlier, later or on
// another path than before may move only values without effects.
bool GoHasEffect(GoExprCvm* expression);
