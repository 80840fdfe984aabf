// The code-generation actions of switch statements. The terminal classification chose the
// form of each switch and recorded its generator for the node; the actions hand the generator
// the selector's register, which the form may change, and the registers the rule allocated.
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"

using namespace TaActions;

namespace {

void Generate(CgDerivation* below, TaOp* first, TaOp* second) {
    const auto* selection = dynamic_cast<const CgVSwitchCvm*>(NodeOf(below));
    if (selection != nullptr) TaSwitchGenerator::GenerateForNode(*selection, OpOf(below->left), first, second);
}

}  // namespace

void TaSwitchPlain(CgDerivation* below, CgDerivation*) { Generate(below, nullptr, nullptr); }

void TaSwitchTwoPairs(CgDerivation* below, CgDerivation*) {
    TaOpRegister* first = FreshRegister();
    TaOpRegister* second = FreshRegister();
    Generate(below, first, second);
}

void TaSwitchScratchByte(CgDerivation* below, CgDerivation*) { Generate(below, FreshRegister(), nullptr); }

void TaSwitchTargetPair(CgDerivation* below, CgDerivation*) { Generate(below, nullptr, FreshRegister()); }
