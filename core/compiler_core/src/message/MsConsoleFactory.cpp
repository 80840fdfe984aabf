/*
 * Builds the compiler's console on demand from a formatter and a handler that live as
 * function-local statics. Making the handler first makes the formatter it refers to, and the
 * console gets the same two objects that the accessor functions return.
 */
#include "core/compiler_core/src/message/MsConsoleFactory.h"

#include "core/compiler_core/src/message/MsMessageFormatter.h"
#include "core/compiler_core/src/message/MsMessageHandlerStdout.h"
#include "ToolUtil/console/MsConsoleConcrete.h"

#include <iostream>
#include <memory>

// Formatter and handler are made before the console, so they are destroyed after it.
MsMessageFormatter& MsCompilerFormatter() {
    static MsMessageFormatter formatter;
    return formatter;
}

MsMessageHandlerStdout& MsCompilerStdoutHandler() {
    static MsMessageHandlerStdout handler(std::cerr, MsCompilerFormatter());
    return handler;
}

namespace {

std::unique_ptr<MsConsole> MakeCompilerConsole() {
    return std::make_unique<MsConsoleConcrete>(MsCompilerStdoutHandler(), &MsCompilerFormatter());
}

}  // namespace

void MsInstallConsoleFactory() { MsConsole::SetFactory(MakeCompilerConsole); }
