// A plug-in for the debugging tests: the macro function callStack() logs the frames of the call
// stack the debugger unwinds from the current context, innermost first, one line each:
// "frame <function> <line>", up to the first frame without a function (an innermost frame without
// one logs "frame ?"); typeOf() logs a type;
// locals() logs "local <name>" for each parameter and local variable of the current context's
// scopes, in the order the debug information lists them.
#include <string>
#include <utility>
#include <vector>

#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkType.h"
#include "debugger/kit/DkValue.h"
#include "debugger/kit/DpPlugin.h"

namespace {

// Deeper stacks are not the tests' and end the walk.
constexpr int kMaxFrames = 16;

std::uint16_t CallStack(std::int32_t, DkValue*, DkValue*) {
    DkContext context = DkContext::GetCurrentContext();
    for (int depth = 0; depth < kMaxFrames && context.IsValid(); ++depth) {
        const DkFunctionSymbol function = context.GetFunction();
        // Code that factoring shared between functions belongs to none of them: a stop there
        // logs "frame ?" and the walk goes on to its caller. Further out, the start-up code
        // that called main has no debug information: the C stack ends there.
        if (function.GetHandle() == nullptr) {
            if (depth != 0) break;
            DkLogOutput("frame ?");
            context = context.GetCallerContext();
            continue;
        }
        std::string line = "frame " + function.GetName();
        // A caller's line is that of its call: the statement holding the call's last byte, just
        // before the return address (as gdb looks a caller's line up).
        dkit::DcLocation at;
        std::vector<DkStatement> statements;
        DkSourceRange range;
        if (context.GetLocation(at) == 0 && at.GetAddress() >= static_cast<std::uint64_t>(depth > 0)) {
            if (depth > 0) at = dkit::DcLocation(at.GetZone(), at.GetAddress() - 1);
            if (DkStatement::ListAtLocation(at, statements) == 0 && !statements.empty() &&
                statements.front().GetSourceRange(range))
                line += " " + std::to_string(range.GetStart().GetLine());
        }
        DkLogOutput(line.c_str());
        context = context.GetCallerContext();
    }
    return 0;
}

// typeOf("name") logs "type <name> <the type's name as the debugger shows it>" for the symbol the
// name denotes in the current context.
std::uint16_t TypeOf(std::int32_t count, DkValue* arguments, DkValue*) {
    if (count != 1) return 1;
    const std::string name = arguments[0].ToString();
    const DkSymbol symbol(name, DkContext::GetCurrentContext());
    std::string text = "?";
    if (symbol.GetHandle() != nullptr) symbol.GetType().GetName(text);
    DkLogOutput(("type " + name + " " + text).c_str());
    return 0;
}

std::uint16_t Locals(std::int32_t, DkValue*, DkValue*) {
    for (const DkCVariableSymbol& variable : DkContext::GetCurrentContext().GetLocals2())
        DkLogOutput(("local " + variable.GetName()).c_str());
    return 0;
}

const DkMacroFunction kFunctions[] = {{"callStack", "()", 0, &CallStack},
                                      {"typeOf", "(name)", 1, &TypeOf},
                                      {"locals", "()", 0, &Locals},
                                      {nullptr, nullptr, 0, nullptr}};

class CallStackPlugin : public DpKernelPlugin {
public:
    // The batch debugger loads its plug-ins after the session started, when the kernel no
    // longer asks its clients for macro functions: the plug-in registers its own.
    std::uint16_t Init() override {
        DkSetMacroFunctions(kFunctions);
        DkRegisterMacroFunctions();
        return 0;
    }
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Call stack test plug-in";
        identity.version = "1.0";
    }
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static CallStackPlugin plugin;
    return &plugin;
}
