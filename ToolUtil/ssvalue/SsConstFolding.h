#pragma once

// Reports a failure of constant folding: kind 0 reports nothing; otherwise the heading of the
// kind ("Const_Folding - Internal error " for 1, "Operand" 2, "Operation" 3, "Function" 4,
// "Error" for any other) and `text`, when given, go to standard output without a line end,
// and the heading alone is reported as an internal error. Returns to its caller.
void ConstFoldingError(int kind, const char* text);
