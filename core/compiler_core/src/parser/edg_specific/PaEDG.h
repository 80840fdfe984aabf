#pragma once
#include <cstdint>
#include <string>

// The layer through which the C front end is configured for this system: its message tables,
// the built-in pre-include text, the language switches and the registration of the extended
// keywords. The hooks that act on declarations join it with the parser.
namespace PaEDG {

// Registers the front end's messages ("Pe") and the adaptor's ("Pa", the front end's numbers
// from 1055 on) with the console and sets the default levels the system gives some of them.
void RegisterMessages();

// The text the front end reads as its pre-include file; it switches the front end to C at its
// end unless `onEnd` says otherwise.
void InitPreIncludeFile(const char* content, void (*onEnd)() = nullptr);
int ReadPreIncludeChar();
void EndOfPreInclude();

// A language switch of the front end: on, off, or back to what the command line said.
enum class Switch { On, Off, CommandLine };
void SetCommandLineLanguage(bool extended, bool strictAnsi, bool migration);
void ExtendedLanguage(Switch state);
void StrictAnsi(Switch state);
void MigrationExtensions(Switch state);
// The language mode: 0 C, 1 Embedded C++, 2 extended Embedded C++, any other C++.
void SetLanguageMode(int mode);
// Switches the unit to C; only allowed while the file scope alone is open.
void SwitchToC();

// Enters an extended keyword: token class 105 (type attributes), 106 (memories) or 107
// (object attributes). `dataNumber` and `functionNumber` are -1 where the keyword has no such
// meaning. A keyword without the leading "__" is entered with it as well.
void RegisterAttributeKeyword(int tokenClass, const std::string& name, int dataNumber, int functionNumber,
                              bool notInBaseLanguage, int messageSelector, const std::string& hint);
// The name of keyword `index` of a class, or empty.
std::string KeywordName(int tokenClass, int index);

// The flags of the extended pragmas and the fixed-point classes that the set-up hands over.
void SetPragmaFlags(bool memoryPragma, bool functionPragma);
bool MemoryPragmaAllowed();
bool FunctionPragmaAllowed();
void SetFixedPointClasses(bool on);
bool FixedPointClassesOn();

}  // namespace PaEDG
