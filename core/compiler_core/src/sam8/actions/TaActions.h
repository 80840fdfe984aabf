#pragma once
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// The code-generation actions of the SAM8 grammar, named by the grammar's `action RULE codegen`
// lines. Each takes the record of its pattern and the fresh result record.

// Operands formed from sub-trees.
void TaIndirectThrough(CgDerivation* below, CgDerivation* result);
void TaIndirectPaged(CgDerivation* below, CgDerivation* result);
void TaIndirectOffset(CgDerivation* below, CgDerivation* result);
void TaNarrowByte0(CgDerivation* below, CgDerivation* result);
void TaNarrowByte0Of2(CgDerivation* below, CgDerivation* result);
void TaNarrowWord0Of4(CgDerivation* below, CgDerivation* result);
void TaSymbolDirect(CgDerivation* below, CgDerivation* result);
void TaSymbolOffset(CgDerivation* below, CgDerivation* result);
void TaSymbolSignedOffset(CgDerivation* below, CgDerivation* result);
void TaSymbolImmediate(CgDerivation* below, CgDerivation* result);
void TaSymbolImmNode(CgDerivation* below, CgDerivation* result);
void TaSymbolImmOffset(CgDerivation* below, CgDerivation* result);
void TaIndirectFromAddress(CgDerivation* below, CgDerivation* result);
void TaIndexedFromAddress(CgDerivation* below, CgDerivation* result);

// Loads, stores and register moves.
void TaLoad1(CgDerivation* below, CgDerivation* result);
void TaLoad2(CgDerivation* below, CgDerivation* result);
void TaLoad3(CgDerivation* below, CgDerivation* result);
void TaLoad4(CgDerivation* below, CgDerivation* result);
void TaLoadVariable1(CgDerivation* below, CgDerivation* result);
void TaStore1(CgDerivation* below, CgDerivation* result);
void TaStore2(CgDerivation* below, CgDerivation* result);
void TaStore3(CgDerivation* below, CgDerivation* result);
void TaStore4(CgDerivation* below, CgDerivation* result);
void TaStoreWide4(CgDerivation* below, CgDerivation* result);
void TaStoreVariable1(CgDerivation* below, CgDerivation* result);
void TaStoreAddressLow(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar1(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar2(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar4(CgDerivation* below, CgDerivation* result);
void TaCopyMemory1(CgDerivation* below, CgDerivation* result);
void TaCopyMemory2(CgDerivation* below, CgDerivation* result);
void TaWiden16To32(CgDerivation* below, CgDerivation* result);
void TaNarrow16To8(CgDerivation* below, CgDerivation* result);
void TaNarrow32To16(CgDerivation* below, CgDerivation* result);
void TaValueTo3(CgDerivation* below, CgDerivation* result);
void TaConstant3(CgDerivation* below, CgDerivation* result);
void TaJoin3(CgDerivation* below, CgDerivation* result);
