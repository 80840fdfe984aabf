#pragma once
#include <cstdio>
#include <functional>
#include <string>

// io_hooks: the process and stream operations through which the assembler does all of its
// input and output. Plain mode uses the C library; agent mode (--IDE, --IDE2) replaces the
// entries that must speak to the build engine instead of a console.
namespace quilla {

struct IoHooks {
    std::function<FILE*(const std::string& name, const char* mode)> open;
    std::function<int(FILE*)> close;
    std::function<void(const std::string& text)> console;  // standard output
    std::function<int()> readStdin;                        // one character of standard input
    std::function<int(const char* name)> remove;
};

// The plain-mode table.
IoHooks PlainIoHooks();

}  // namespace quilla
