#pragma once
class DeValue;
class DuSymbol;
class DuContext;

// Values of the program's symbols: a variable or label as an lvalue at its place in a context
// (error 2 when it has none there), a constant as the rvalue it stands for.
DeValue DeSymbolLvalue(const DuSymbol& symbol, const DuContext& context);
DeValue DeConstantValue(const DuSymbol& symbol, const DuContext& context);
