#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class DuContext;

// The loaded macro files and the functions and hooks they define. Status words: 0 success,
// 0xffff failure.

// Loads a file (argument variables expanded): its functions and global variables are defined,
// nothing runs. Errors are logged when `report` and copied into the buffer when one is given.
std::uint16_t DeLoadMacroFile(const std::string& name, bool report, char* buffer, std::size_t length);
// Removes the definitions of every loaded file of that name and the first such file.
std::uint16_t DeUnloadMacroFile(const std::string& name);
std::uint16_t DeUnloadAllMacroFiles();
std::uint32_t DeGetMacroFileCount();
// The name of the file at a place in load order; valid while the file stays loaded.
const char* DeGetMacroFileName(std::uint32_t index);
// Parses macro text the kernel makes itself and defines what it defines.
std::uint16_t DeParseMacroText(const std::string& text);
// Runs a function of the table without arguments (a set-up hook): 0 also when it is not defined.
std::uint16_t DeRunMacroFunction(const std::string& name, const DuContext& context);
// A function that a client registered.
void DeRegisterClientMacroFunction(std::uint32_t clientId, const std::string& name, const std::string& paramText,
                                   std::uint32_t argumentCount, std::uintptr_t cookie);
