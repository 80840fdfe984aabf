#pragma once

class MsMessageFormatter;
class MsMessageHandlerStdout;

// Makes the compiler's console the one MsConsole::Instance builds: a console with the
// compiler's formatter (line width 79) and standard-output handler (writing to standard
// error). Must run before the console is first used.
void MsInstallConsoleFactory();

// The formatter and the standard-output handler of the compiler's console.
MsMessageFormatter& MsCompilerFormatter();
MsMessageHandlerStdout& MsCompilerStdoutHandler();
