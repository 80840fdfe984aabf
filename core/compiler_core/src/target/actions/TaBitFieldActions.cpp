// The code-generation actions of bit fields. The optimizer turns a field's reads and writes
// into masks and shifts of the word that holds it; what is left for the target is the sign
// extension of a signed field's value, which the rules take in the registers of the runtime's
// sign-extension routines.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaBitFields.h"

using namespace TaActions;

void TaSignExtend1(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(1, OpOf(below->left), *NodeOf(below)); }
void TaSignExtend2(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(2, OpOf(below->left), *NodeOf(below)); }
void TaSignExtend4(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(4, OpOf(below->left), *NodeOf(below)); }
