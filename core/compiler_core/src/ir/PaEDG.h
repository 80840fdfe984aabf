#pragma once
#include <cstdint>
#include <string>

namespace quillc {
class PaTargetControl;
}  // namespace quillc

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
// The name of the keyword registered under registry index `index` of a class with its data
// meaning (`function` false) or its function meaning; empty when there is none. One index
// names different keywords for data and for functions ("__no_init" and "__intrinsic" are both
// object attribute 0).
std::string KeywordName(int tokenClass, int index, bool function);
// The same as a text that lives as long as the registry; null when there is none.
const char* KeywordText(int tokenClass, int index, bool function);
// The numbered attributes as the type model and the symbols count them: object attributes
// from registry index 2 on (0 and 1 are the built-in ones), type attributes of functions from
// index 4 on (0 to 3 are the function kinds).
const char* ObjectAttributeName(int number, bool function);
const char* FunctionTypeAttributeName(int number);

// The target control the set-up was given; the symbols and the hooks ask it. Null before the
// set-up handed one over.
void SetTargetControl(quillc::PaTargetControl* control);
quillc::PaTargetControl* TargetControl();

// The flags of the extended pragmas and the fixed-point classes that the set-up hands over.
void SetPragmaFlags(bool memoryPragma, bool functionPragma);
bool MemoryPragmaAllowed();
bool FunctionPragmaAllowed();
void SetFixedPointClasses(bool on);
bool FixedPointClassesOn();

}  // namespace PaEDG
