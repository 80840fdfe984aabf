#pragma once

class GoFunctionOptimizer;

// The SAM8's statement merging, run before lowering on every function the optimizer handles
// above level 0: a store through an address followed (past debug steps only) by a store
// through the same address of a value that reads it once folds into the second store, so that
// the instruction selection finds one read-modify-write where two stores and a load stood
// (two bit-field assignments of one word read and write it once); and an address plus the
// constant offset 0 is the address itself. Answers whether anything changed.
bool TGoMergeStatements(GoFunctionOptimizer& function);
