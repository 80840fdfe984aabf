/*
 * Gathers a target's description of its C types, memories, attributes, keywords and macros in one
 * Impl object and finally tests it for completeness. The type setters check their arguments before
 * storing anything, so a refused call reports an error and leaves Impl as it was. Accepted types
 * also enter their parst's name in the shared PaTypeToOther table. InitShiftCount, InitIntPtrT and
 * InitJmpBuf read that table at once when given a parst, so the type must be registered before
 * them, while InitPtrdiffT and InitSizeT only keep the number. Initialize comes last, resolves
 * those two and sets the initialized flag once no check has stopped it.
 */
#include "core/compiler_core/src/parser/edg_specific/PaInit.h"

#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/cmdline/ClGroupParser.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsAbstractType.h"

#include <cstring>
#include <memory>

using quillc::PaTargetControl;
using quillc::PaTypeToOther;

namespace {

// Returns void so that a void setter can report and leave in one statement, as in "return
// Fail(...)". Callers do not count on InternalError ending the run: they return right after it.
void Fail(const std::string& module, const std::string& text) { MsConsole::Instance().InternalError(module, text); }

// 0xFFFF is the only value refused; 0 is an acceptable parst. The result lets the caller stop
// before it stores a record or names the parst.
bool CheckParst(std::uint16_t parst, const char* context, const char* word) {
    if (parst != 0xFFFF)
        return true;
    Fail(std::string("PaInit - ") + context, std::string(word) + " not OK");
    return false;
}

// A size that is not a whole number of alignments (an alignment of 0 included) cannot be laid out.
bool CheckSize(const std::string& name, std::uint16_t size, std::uint16_t alignment) {
    // The alignment is tested first because the remainder by 0 would be undefined. Size 6 with
    // alignment 2 passes, size 6 with alignment 4 leaves 2 and fails.
    const bool ok = alignment != 0 && size % alignment == 0;
    GeAssert(ok, "%s: size (%lu) must be an even multiple of alignment (%lu)", name.c_str(),
             static_cast<unsigned long>(size), static_cast<unsigned long>(alignment));
    // The result is returned as well as asserted, so a caller still drops the type if GeAssert
    // comes back.
    return ok;
}

// Accepts only the full spellings listed here: "short int" passes, while "short", "unsigned" and
// plain "char" do not. A null name fails too, so after a true result the caller may build a
// std::string from the pointer.
bool CheckIntegerName(const char* name, const char* context) {
    static const char* const kNames[] = {"signed char", "unsigned char", "short int", "unsigned short int", "int",
                                         "unsigned int", "long int", "unsigned long int", "long long int",
                                         "unsigned long long int"};
    for (const char* known : kNames) {
        if (name != nullptr && std::strcmp(name, known) == 0)
            return true;
    }
    Fail(std::string("PaInit - ") + context, "Unknown integer type");
    return false;
}

// Plain "char" is refused because its signedness is a separate choice (plainCharSigned), which
// would leave the internal type's sign open. A null name passes here; the callers store it as an
// empty string, which Initialize then rejects.
bool CheckNotChar(const char* name, const char* context) {
    const bool ok = name == nullptr || std::strcmp(name, "char") != 0;
    GeAssert(ok, "%s: Cannot set internal types to 'char' - use 'signed char' or 'unsigned char' instead.", context);
    return ok;
}

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
// Later tests for an empty name therefore catch both cases.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// underscoreOnly counts only when the keyword is enabled: (false, true) gives 0, (true, true)
// gives 1 and (true, false) gives 2.
int KeywordMode(bool enable, bool underscoreOnly) { return !enable ? 0 : underscoreOnly ? 1 : 2; }

// The process-wide state of InitCDialectAllowed: a second set-up object in one run cannot
// announce the dialect again.
bool& DialectAnnounced() {
    static bool announced = false;
    return announced;
}

}  // namespace

// Splits a full type name into a base name and an unsigned flag: "unsigned short int" gives "short
// int" with the flag set, "long int" stays as it is. Both explicit char types share the base name
// "char", so the word "signed" must be removed there; no other signed name carries it.
PaIntegerTypeName PaIntegerTypeName::FromFullName(const std::string& fullName, std::int32_t parst) {
    PaIntegerTypeName result;
    result.parst = parst;
    if (fullName == "signed char") {
        result.baseName = "char";
    } else if (fullName == "unsigned char") {
        result.baseName = "char";
        result.isUnsigned = true;
    } else if (fullName.compare(0, 8, "unsigned") == 0) {
        // Position 9 is the first character after "unsigned" and its blank, so "unsigned int"
        // yields "int". The size test keeps substr from starting past the end: the bare word
        // "unsigned" has 8 characters and gives an empty base name.
        result.baseName = fullName.size() > 9 ? fullName.substr(9) : std::string();
        result.isUnsigned = true;
    } else {
        result.baseName = fullName;
    }
    return result;
}

// The char record answers to "signed char" and "unsigned char" but not to plain "char", since the
// name field is not compared. The pointer refers into the integers vector, so a later InitChar or
// InitInteger may invalidate it.
const PaIntegerTypeInit* PaInit::Impl::IntegerNamed(const std::string& name) const {
    for (const PaIntegerTypeInit& record : integers) {
        if (record.signedName == name || record.unsignedName == name)
            return &record;
    }
    return nullptr;
}

// The parser and the dialect groups are kept as plain pointers and are not owned, so they must
// still exist when InitCDialectAllowed uses them.
PaInit::PaInit(ClGroupParser& parser, const std::array<ClParser*, 4>& dialectGroups, bool assemblerMode)
    : impl_(new Impl) {
    impl_->parser = &parser;
    impl_->dialectGroups = dialectGroups;
    impl_->assemblerMode = assemblerMode;
}

// Impl is the only thing owned here. The delete needs Impl's full definition, which PaInit.h only
// forward declares.
PaInit::~PaInit() { delete impl_; }

// Registers the character type, once per object, as one record holding both signednesses plus the
// choice for plain char. The two SsAbstractType objects must outlive Initialize, which reads the
// bit count through the stored pointer again.
void PaInit::InitChar(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                      std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size,
                      std::uint16_t alignment, std::uint32_t speedRank, bool plainCharSigned) {
    if (Text(name) != "char")
        return Fail("PaInit - InitChar", "name not 'char'");
    if (impl_->charRecord >= 0)
        return Fail("PaInit - InitChar", "Already initialized char");
    if (!CheckParst(signedParst, "InitChar", "sparst") || !CheckParst(unsignedParst, "InitChar", "uparst") ||
        !CheckSize("char", size, alignment))
        return;
    // The null tests stand before the BitCount calls so that a missing type is reported rather
    // than dereferenced. The size must be exactly 1, as sizeof(char) is 1 in C, and both
    // signednesses must have the same width.
    if (size != 1 || signedType == nullptr || unsignedType == nullptr ||
        signedType->BitCount() != unsignedType->BitCount())
        return Fail("PaInit - InitCharValue", "Not OK attributes");
    PaIntegerTypeInit record{"char", signedType, unsignedType, signedParst, unsignedParst, size, alignment,
                             speedRank, "unsigned char", "signed char", plainCharSigned};
    // Taken before push_back, when the current size is the index the new record will get: with two
    // integers already stored, char becomes record 2. An index stays valid when the vector grows,
    // which a pointer would not.
    impl_->charRecord = static_cast<int>(impl_->integers.size());
    impl_->integers.push_back(std::move(record));
    PaTypeToOther::Instance().SetParstName(signedParst, "signed char");
    PaTypeToOther::Instance().SetParstName(unsignedParst, "unsigned char");
}

// Registers short, int, long or long long, each at most once and in whatever order. Char is turned
// away because only InitChar sets charRecord and the signedness of plain char.
void PaInit::InitInteger(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                         std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size,
                         std::uint16_t alignment, std::uint32_t speedRank) {
    static const char* const kModule = "PaInit - InitInteger";
    const std::string type = Text(name);
    // The chain of comparisons both validates the name and picks the message for a repeat, so
    // already is non-null whenever the loop below is reached.
    const char* already = nullptr;
    if (type == "short int")
        already = "Already initialized short int";
    else if (type == "int")
        already = "Already initialized int";
    else if (type == "long int")
        already = "Already initialized long int";
    else if (type == "long long int")
        already = "Already initialized long long";
    else if (type == "char")
        return Fail(kModule, "Initializing char here ?");
    else
        return Fail(kModule, "Unknown type");
    for (const PaIntegerTypeInit& record : impl_->integers) {
        if (record.name == type)
            return Fail(kModule, already);
    }
    if (!CheckParst(signedParst, "InitInteger", "sparst") || !CheckParst(unsignedParst, "InitInteger", "uparst") ||
        !CheckSize(type, size, alignment))
        return;
    if (signedType == nullptr || unsignedType == nullptr || signedType->BitCount() != unsignedType->BitCount())
        return Fail("PaInit - InitIntegerValue", type + " - not OK attributes");
    // The unsigned name is made by prefixing the signed one: "long int" also becomes known as
    // "unsigned long int". The same two names are then entered for the parsts, so a lookup by
    // parst gives a spelling that IntegerNamed can find.
    impl_->integers.push_back(PaIntegerTypeInit{type, signedType, unsignedType, signedParst, unsignedParst, size,
                                                alignment, speedRank, "unsigned " + type, type, false});
    PaTypeToOther::Instance().SetParstName(unsignedParst, "unsigned " + type);
    PaTypeToOther::Instance().SetParstName(signedParst, type);
}

// Chooses the integer type behind bool without giving bool a parst name. A refused name leaves the
// default from Impl, "unsigned char", in place.
void PaInit::InitBool(const char* name) {
    if (CheckIntegerName(name, "InitBool"))
        impl_->boolType = PaIntegerTypeName::FromFullName(name);
}

// Gives bool its own parst in addition to its underlying integer type. Both checks come first, so
// neither boolType nor the parst table changes on a bad argument.
void PaInit::InitBool(const char* name, std::uint16_t parst) {
    if (!CheckParst(parst, "InitBool", "parst") || !CheckIntegerName(name, "InitBool"))
        return;
    impl_->boolType = PaIntegerTypeName::FromFullName(name, parst);
    PaTypeToOther::Instance().SetParstName(parst, "bool");
}

// Works like InitBool; the default that survives a refused name is "unsigned short int".
void PaInit::InitWchar_t(const char* name) {
    if (CheckIntegerName(name, "InitWchar_t"))
        impl_->wcharType = PaIntegerTypeName::FromFullName(name);
}

void PaInit::InitWchar_t(const char* name, std::uint16_t parst) {
    if (!CheckParst(parst, "InitWchar_t", "parst") || !CheckIntegerName(name, "InitWchar_t"))
        return;
    impl_->wcharType = PaIntegerTypeName::FromFullName(name, parst);
    PaTypeToOther::Instance().SetParstName(parst, "wchar_t");
}

// Accepts the three standard floating types, each once. The type's bit count is not looked at
// here: Initialize compares it with the size, so the pointer must stay valid until then.
void PaInit::InitFloat(const char* name, const SsAbstractType* type, std::uint16_t parst, std::uint16_t size,
                       std::uint16_t alignment) {
    static const char* const kModule = "PaInit - InitFloat";
    const std::string floatName = Text(name);
    if (floatName != "float" && floatName != "double" && floatName != "long double")
        return Fail(kModule, "Unknown type");
    for (const PaFloatTypeInit& record : impl_->floats) {
        if (record.name == floatName)
            return Fail(kModule, "Already initialized " + floatName);
    }
    if (!CheckParst(parst, "InitFloat", "parst") || !CheckSize(floatName, size, alignment))
        return;
    impl_->floats.push_back(PaFloatTypeInit{floatName, type, parst, size, alignment});
    PaTypeToOther::Instance().SetParstName(parst, floatName);
}

// Any name is taken, and Initialize does not ask for a fixed-point type. These records share the
// layout of the floating ones but sit in their own list, so they do not count towards the required
// floats.
void PaInit::InitFixedPoint(const char* name, const SsAbstractType* type, std::uint16_t parst, std::uint16_t size,
                            std::uint16_t alignment) {
    if (!CheckParst(parst, "InitFixedPoint", "parst") || !CheckSize(Text(name), size, alignment))
        return;
    impl_->fixedPoints.push_back(PaFloatTypeInit{Text(name), type, parst, size, alignment});
    PaTypeToOther::Instance().SetParstName(parst, Text(name));
}

namespace {

// Common end of the function and data memory setters. The parst given here belongs to the pointer
// into the memory, so it is entered as the memory's name followed by " pointer".
void InitMemoryAttr(PaInit::Impl& impl, PaMemoryAttrInit record) {
    if (!CheckParst(record.pointerParst, "InitMemoryAttr", "parst") ||
        !CheckSize(record.name + " pointer", record.pointerSize, record.pointerAlignment))
        return;
    // Must come before the move below, which may leave record.name empty.
    PaTypeToOther::Instance().SetParstName(record.pointerParst, record.name + " pointer");
    impl.memories.push_back(std::move(record));
}

}  // namespace

// Function memories carry no index type, so an empty string fills that field; the true after it
// marks the record as a function memory.
void PaInit::InitFunctionMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                                    std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                                    bool extendedLanguage, const char* hint) {
    InitMemoryAttr(*impl_, PaMemoryAttrInit{Text(name), pointerType, parst, size, alignment, memory, std::string(),
                                            true, extendedLanguage, Text(hint)});
}

void PaInit::InitDataMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                                std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                                const char* indexTypeName, bool extendedLanguage, const char* hint) {
    const std::string index = Text(indexTypeName);
    // The index type has to be named by its signed spelling: "int" is accepted, "unsigned int" and
    // a null or empty name are not.
    if (index.empty() || index.compare(0, 8, "unsigned") == 0)
        return Fail("PaInit - InitDataMemoryAttr", "Bad index-type");
    InitMemoryAttr(*impl_, PaMemoryAttrInit{Text(name), pointerType, parst, size, alignment, memory, index, false,
                                            extendedLanguage, Text(hint)});
}

namespace {

// Checks the target's own attribute number against the limit and stores it moved up by shift. In
// each of the four callers limit plus shift is 32, so no stored number exceeds 32; the lowest
// numbers are left free where shift is not 0.
void AddAttribute(std::vector<PaAttributeInit>& list, const char* operation, std::uint16_t limit,
                  std::uint16_t shift, const char* name, std::uint16_t number, bool extendedLanguage,
                  const char* hint) {
    if (number > limit)
        return Fail(std::string("PaInit - ") + operation, "Too large attribute number");
    list.push_back(PaAttributeInit{Text(name), static_cast<std::uint16_t>(number + shift), 1,
                                   static_cast<std::uint8_t>(extendedLanguage), Text(hint)});
}

}  // namespace

void PaInit::InitDataTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage, const char* hint) {
    AddAttribute(impl_->dataTypeAttributes, "InitDataTypeAttr", 32, 0, name, number, extendedLanguage, hint);
}

void PaInit::InitFunctionTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage, const char* hint) {
    // Numbers 0 to 28 are stored as 4 to 32; 29 is refused.
    AddAttribute(impl_->functionTypeAttributes, "InitFunctionTypeAttr", 28, 4, name, number, extendedLanguage, hint);
}

void PaInit::InitDataObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage, const char* hint) {
    // Numbers 0 to 30 are stored as 2 to 32, the same range as for function objects below.
    AddAttribute(impl_->dataObjectAttributes, "InitDataObjectAttr", 30, 2, name, number, extendedLanguage, hint);
}

void PaInit::InitFunctionObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                    const char* hint) {
    AddAttribute(impl_->functionObjectAttributes, "InitFunctionObjectAttr", 30, 2, name, number, extendedLanguage,
                 hint);
}

// The 16-bit parst goes into a 32-bit field that starts at -1, so every given value, 0 included,
// can be told from one never set. Union, struct, function and array work the same way.
void PaInit::InitVoid(std::uint16_t parst) {
    impl_->voidParst = parst;
    PaTypeToOther::Instance().SetParstName(parst, "void");
}

void PaInit::InitUnion(std::uint16_t parst) {
    impl_->unionParst = parst;
    PaTypeToOther::Instance().SetParstName(parst, "union");
}

void PaInit::InitStructureClass(std::uint16_t parst, std::uint16_t size, std::uint16_t alignment, const char* name) {
    impl_->structureClasses.push_back(PaStructureClassInit{parst, size, alignment, Text(name)});
}

void PaInit::InitStruct(std::uint16_t parst) {
    impl_->structParst = parst;
    PaTypeToOther::Instance().SetParstName(parst, "struct");
}

void PaInit::UseSingleFieldStructRule() { impl_->singleFieldStructRule = true; }

void PaInit::InitFunction(std::uint16_t parst) {
    impl_->functionParst = parst;
    PaTypeToOther::Instance().SetParstName(parst, "function");
}

void PaInit::InitArray(std::uint16_t parst) {
    impl_->arrayParst = parst;
    PaTypeToOther::Instance().SetParstName(parst, "array");
}

// A refused 0 keeps the earlier value, which is 1 unless an earlier call changed it.
void PaInit::SetMinStructureAlignment(std::uint16_t alignment) {
    if (alignment == 0)
        return Fail("PaInit - SetMinStructureAlignment", "0 alignment not allowed");
    impl_->minStructureAlignment = alignment;
}

void PaInit::EnablePragmaPack(bool on) { impl_->pragmaPack = on; }

// The parst is turned into a name right here, so its integer type must already be registered; a
// later registration does not reach this field.
void PaInit::InitShiftCount(std::uint16_t parst) {
    InitShiftCount(PaTypeToOther::Instance().ParstName(parst).c_str());
}

void PaInit::InitShiftCount(const char* name) {
    if (CheckNotChar(name, "InitShiftCount"))
        impl_->shiftCountTypeName = Text(name);
}

// A value other than 255 makes Initialize skip the checks and the name lookup for ptrdiff_t and
// size_t.
void PaInit::SetDefaultPointerMemory(std::uint8_t memory) { impl_->defaultPointerMemory = memory; }

// Only the number is kept; Initialize looks up the name, so the type may be registered after this
// call.
void PaInit::InitPtrdiffT(std::uint16_t parst) { impl_->ptrdiffParst = parst; }

void PaInit::InitSizeT(std::uint16_t parst) { impl_->sizeParst = parst; }

void PaInit::InitIntPtrT(std::uint16_t parst) { InitIntPtrT(PaTypeToOther::Instance().ParstName(parst).c_str()); }

void PaInit::InitIntPtrT(const char* name) {
    if (CheckNotChar(name, "InitIntPtrT"))
        impl_->intptrTypeName = Text(name);
}

// Like the other overloads by parst, needs the element type registered beforehand. The count is
// stored together with the name, and neither changes if the name is refused.
void PaInit::InitJmpBuf(std::uint16_t parst, std::uint32_t count) {
    InitJmpBuf(PaTypeToOther::Instance().ParstName(parst).c_str(), count);
}

void PaInit::InitJmpBuf(const char* name, std::uint32_t count) {
    if (!CheckNotChar(name, "InitJmpBuf"))
        return;
    impl_->jmpBufElementTypeName = Text(name);
    impl_->jmpBufCount = count;
}

void PaInit::InitVtableMemory(std::uint8_t memory) { impl_->vtableMemory = memory; }

void PaInit::EnableInterrupt(bool enable, bool underscoreOnly) {
    impl_->interruptMode = KeywordMode(enable, underscoreOnly);
}
void PaInit::EnableTrap(bool enable, bool underscoreOnly) { impl_->trapMode = KeywordMode(enable, underscoreOnly); }
void PaInit::EnableMonitor(bool enable, bool underscoreOnly) {
    impl_->monitorMode = KeywordMode(enable, underscoreOnly);
}
void PaInit::EnableTask(bool enable, bool underscoreOnly) { impl_->taskMode = KeywordMode(enable, underscoreOnly); }
void PaInit::EnableNoInit(bool enable, bool underscoreOnly) {
    impl_->noInitMode = KeywordMode(enable, underscoreOnly);
}

void PaInit::AllowMemoryPragma(bool on) { impl_->memoryPragma = on; }
void PaInit::AllowFunctionPragma(bool on) { impl_->functionPragma = on; }
void PaInit::SetTargetControl(PaTargetControl* control) { impl_->targetControl = control; }

// The separate flag records that the target has answered at all, because false is a valid answer
// and Initialize insists on the call.
void PaInit::VaArgUsesIncrement(bool on) {
    impl_->vaArgCalled = true;
    impl_->vaArgIncrement = on;
}

void PaInit::InitCDialectAllowed(int level) {
    if (DialectAnnounced())
        return Fail("PaInit - InitCDialectAllowed", "Already done this");
    // Set before the level is looked at, so a call with a level that adds nothing also uses up the
    // single announcement.
    DialectAnnounced() = true;
    // The range test guards the array of four groups and must come first. Level 2 adds
    // dialectGroups[2] to the parser; level -1 or 4, or a null group, adds nothing and reports
    // nothing.
    if (level >= 0 && level < 4 && impl_->dialectGroups[static_cast<std::size_t>(level)] != nullptr &&
        impl_->parser != nullptr)
        impl_->parser->Add(*impl_->dialectGroups[static_cast<std::size_t>(level)]);
}

// The first definition of a macro wins: a repeat is an error and leaves the earlier value. A null
// value defines the macro with empty text.
void PaInit::InitPredefinedMacros(const char* name, const char* value) {
    const std::string macro = Text(name);
    if (impl_->predefinedMacros.count(macro) != 0)
        return Fail("PaInit - InitPredefinedMacros", "Already inserted this macro " + macro);
    impl_->predefinedMacros.emplace(macro, Text(value));
}

void PaInit::SetPreIncludeText(const char* text) {
    // The front end reads the text long after the caller's copy may be gone: the first text is
    // kept for the whole run.
    static const std::unique_ptr<const std::string> kept(new std::string(Text(text)));
    // A null text has become an empty string by now, so the pointer is non-null after this call,
    // while null still means that no text was set.
    impl_->preIncludeText = kept->c_str();
}

void PaInit::AllowFixedPointTypes() { impl_->fixedPointAllowed = true; }

void PaInit::InitObjectPragmas(const char* name) {
    // Also catches a null name, which the push_back below could not turn into a std::string.
    if (Text(name).empty())
        return Fail("PaInit - InitObjectPragmas", "No name on object pragma");
    impl_->objectPragmas.push_back(name);
}

void PaInit::DisableMinimalEnums() { impl_->minimalEnums = false; }
void PaInit::SetLittleEndian(bool on) { impl_->littleEndian = on; }

void PaInit::SetTid(std::uint32_t tid) {
    char text[16];
    // Keeps the low 16 bits and pads to four digits: 0x12345 becomes "0x2345" and 5 becomes
    // "0x0005". The text is never empty, so Initialize can take an empty tid as not set and a tid
    // of 0 remains valid.
    std::snprintf(text, sizeof text, "0x%04x", tid & 0xFFFFu);
    impl_->tid = text;
}

void PaInit::SetVer(std::uint32_t version) { impl_->ver = version; }
void PaInit::SetIncludeEnvName(const std::string& name) { impl_->includeEnvName = name; }
void PaInit::SetSourceExtension(const std::string& extension) { impl_->sourceExtension = extension; }
const std::string& PaInit::IncludeEnvName() const { return impl_->includeEnvName; }
const std::string& PaInit::SourceExtension() const { return impl_->sourceExtension; }
bool PaInit::AssemblerMode() const { return impl_->assemblerMode; }
// Stores 1 or 0 so that the initial -1 keeps its meaning of no choice given.
void PaInit::SetConstStringLiterals(bool on) { impl_->constStringLiterals = on ? 1 : 0; }

// Call this after all the target's setters. Most checks leave at the first failure with
// initialized still false, so one run may report only the first of several omissions.
void PaInit::Initialize() {
    static const char* const kModule = "PaInit - Initialize";
    Impl& s = *impl_;
    // Has to precede CharRecord() below, which would index the integers with -1.
    if (s.charRecord < 0)
        return Fail(kModule, "Char not initialized");
    if (!s.vaArgCalled)
        return Fail(kModule, "VaArgUsesIncrement() not called");
    // Pairs each parst with its name for the error text. Only an unset field is negative, since
    // the setters store unsigned 16-bit values.
    const std::pair<std::int32_t, const char*> specials[] = {
        {s.voidParst, "void"}, {s.unionParst, "union"}, {s.structParst, "struct"},
        {s.functionParst, "function"}, {s.arrayParst, "array"}};
    for (const auto& [parst, context] : specials) {
        if (parst < 0)
            return Fail(std::string("PaInit - ") + context, "parst not OK");
    }
    if (s.shiftCountTypeName.empty())
        return Fail("PaInit - ShiftCount", "type not OK");
    // 255 is the initial value, meaning that no default pointer memory was chosen; ptrdiff_t and
    // size_t must then come from the parsts given. A parst that was not given yields an empty name
    // and fails just below.
    if (s.defaultPointerMemory == 255) {
        PaTypeToOther& mapping = PaTypeToOther::Instance();
        s.ptrdiffTypeName = s.ptrdiffParst >= 0 ? mapping.ParstName(static_cast<std::uint16_t>(s.ptrdiffParst)) : "";
        s.sizeTypeName = s.sizeParst >= 0 ? mapping.ParstName(static_cast<std::uint16_t>(s.sizeParst)) : "";
        if (s.ptrdiffTypeName.empty())
            return Fail("PaInit - ptrdiff_t", "type not OK");
        if (s.sizeTypeName.empty())
            return Fail("PaInit - size_t", "type not OK");
        // The signedness is read from the spelling, blank included: "int" fits ptrdiff_t and
        // "unsigned int" fits size_t, not the other way round.
        if (s.ptrdiffTypeName.compare(0, 9, "unsigned ") == 0)
            return Fail("PaInit", "ptrdiff_t must be a signed type");
        if (s.sizeTypeName.compare(0, 9, "unsigned ") != 0)
            return Fail("PaInit", "size_t must be an unsigned type");
    }
    if (s.intptrTypeName.empty())
        return Fail("PaInit - intptr_t", "type not OK");
    if (s.jmpBufElementTypeName.empty())
        return Fail("PaInit - jmpbuf element type", "type not OK");
    if (s.intptrTypeName.compare(0, 9, "unsigned ") == 0)
        return Fail("PaInit", "intptr_t must be a signed type");
    const unsigned charBits = s.CharRecord().signedType->BitCount();
    GeAssert(charBits == 8, "Char size (%d bits) other than 8 bits not supported", static_cast<int>(charBits));
    bool shortSeen = false, intSeen = false, longSeen = false;
    for (const PaIntegerTypeInit& record : s.integers) {
        // The storage may be wider than the value but not narrower: size 4 gives 32 bits, enough
        // for a 24-bit or 32-bit type, while size 2 gives 16 and fails for both.
        GeAssert(record.size * charBits >= record.signedType->BitCount(),
                 "PaInit - Size of '%s' (%lu bits) is not big enough to hold value (%lu bits)", record.name.c_str(),
                 static_cast<unsigned long>(record.size * charBits),
                 static_cast<unsigned long>(record.signedType->BitCount()));
        int unsignedKind = 0;
        const int kind = PaGetIK(record.name, unsignedKind);
        // Kinds 3, 5 and 7 are the signed short, int and long, matching the signed spelling in
        // record.name. Long long is not tracked, so a target may leave it out.
        shortSeen |= kind == 3;
        intSeen |= kind == 5;
        longSeen |= kind == 7;
    }
    if (!shortSeen || !intSeen || !longSeen)
        return Fail(kModule, "All integers not initialized");
    // One flag for each of float, double and long double. InitFloat lets no other name in, and all
    // three must have been given.
    bool floatSeen[3] = {};
    for (const PaFloatTypeInit& record : s.floats) {
        GeAssert(record.size * charBits >= record.type->BitCount(),
                 "PaInit - Size of '%s' (%lu bits) is not big enough to hold value (%lu bits)", record.name.c_str(),
                 static_cast<unsigned long>(record.size * charBits),
                 static_cast<unsigned long>(record.type->BitCount()));
        floatSeen[PaGetFK(record.name)] = true;
    }
    if (!floatSeen[0] || !floatSeen[1] || !floatSeen[2])
        return Fail(kModule, "All floats not initialized");
    if (s.targetControl == nullptr)
        return Fail(kModule, "No PaTargetControl object");
    if (s.tid.empty())
        return Fail(kModule, "__TID__ macro value not set");
    // A version of 0 counts as not set, unlike a tid of 0, which SetTid turns into non-empty text.
    if (s.ver == 0)
        return Fail(kModule, "__VER__ macro value not set");
    s.initialized = true;
}
