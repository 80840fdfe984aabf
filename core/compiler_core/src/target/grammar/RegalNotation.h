#pragma once
#include <string>

namespace sam8grammar {

// Translates a register-allocation action written in the grammar's notation into the body of
// a C++ function of (CgDerivation* below, CgDerivation* result). The notation, statement by
// statement, in the order they run:
//   D = x, p = x        the result's value, or a local node (p, q, r), becomes x
//   new(c), new(c)+     a new temporary of register class c, inactive or live at once
//   join(x, y)          a register list of x followed by y
//   rel(x)              the uses of the registers of x end
//   use(x, y, w)        x starts as a copy of y (or of nothing: -) with preference weight w
//   redef(x)            x is written in place
//   gain(x, n)          a register variable x gains n
//   pref(x, s, y, w)    a preference of style s between x and y
//   prefc(x, c, w)      a preference of x for class c
// where B is the value below, D the result's, and L, R, LL, LR, RL, ... the values of the
// children of the record below and of their children.
// Answers false with `error` for text outside the notation.
bool TranslateRegalAction(const std::string& notation, std::string& body, std::string& error);

}  // namespace sam8grammar
