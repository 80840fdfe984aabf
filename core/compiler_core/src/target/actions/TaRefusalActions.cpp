// Rules the selection may reach for constructs whose code comes with later steps of the compiler
// (runtime-library operations the tool kit does not have yet, three-byte pointers and the
// library operations among the intrinsic rules). Their actions refuse
// the program by the construct's name, the way the lowering refuses what it recognises, and
// stop the compilation: the function's code cannot be completed, and no object is written.
#include <string>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaActions;

namespace {

[[noreturn]] void Refuse(const char* construct) {
    TaTargetLink* link = TaTargetLink::Get();
    const std::string function = link != nullptr ? link->FunctionName() : std::string();
    std::string text = std::string("not yet supported: ") + construct;
    if (!function.empty()) text += " (in function '" + function + "')";
    // The statement being selected names the line of the construct.
    MsConsole::Instance().Report(MsConsole::Level::Fatal, MsMessageId("Su", SuText),
                                 CgStatementRange(CgCurrentStatement()), text.c_str(),
                                 static_cast<const quillc::PaSymbol*>(nullptr));
    // A fatal report does not come back; should a console let it, the selection still stops.
    throw MsConsoleException(false);
}

}  // namespace

void TaRefuseIntrinsic(CgDerivation*, CgDerivation*) { Refuse("intrinsic functions"); }
