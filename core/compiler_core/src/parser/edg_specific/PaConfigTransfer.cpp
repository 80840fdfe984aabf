// The two phases that move the front-end set-up into the C front end.

#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaEDGHooks.h"
#include "core/compiler_core/src/ir/PaFloatOperations.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/parser/edg_specific/PaPredefinedMacros.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/parser/edg_specific/PaTypeRegistration.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsAbstractType.h"

using quillc::PaRegisterFrontEndTypes;
using quillc::PaTargetControl;
using quillc::PaTypeToOther;

namespace {

void Fail(const std::string& module, const std::string& text) { MsConsole::Instance().InternalError(module, text); }

// Asks the type for its largest or smallest value and joins the two low payload words, v[1] being
// the upper half: v[1] = 1 and v[0] = 2 give 0x100000002. The buffer starts zeroed, so words the
// type does not write count as 0. Payload words above the second are ignored.
std::int64_t SignedValue(const SsAbstractType* type, bool maximum) {
    SsWord v[SsPayloadWords] = {};
    maximum ? type->SetMax(v) : type->SetMin(v);
    return static_cast<std::int64_t>((std::uint64_t{v[1]} << 32) | v[0]);
}

// The basic-type code of the type mapping for a front-end integer kind (1 char ... 11).
int BasicCode(int integerKind) { return integerKind + 1; }

}  // namespace

// Returns the signed kind and hands the matching unsigned kind back through `unsignedKind`: "int"
// gives 5 and 6. Signed kinds are odd and the unsigned partner is the next number, which the rest
// of the set-up relies on. "char" and "signed char" share kind 1; plain char as kind 0 never comes
// from here. An unknown name is reported as an internal error.
int PaGetIK(const std::string& name, int& unsignedKind) {
    int kind = 11;
    if (name == "char" || name == "signed char")
        kind = 1;
    else if (name == "short int")
        kind = 3;
    else if (name == "int")
        kind = 5;
    else if (name == "long int")
        kind = 7;
    else if (name == "long long int")
        kind = 9;
    else
        Fail("PaInit - PaGetIK", "Unknown type");
    // Kind 11 stands for "not found" and has no partner, so it is passed on as it is instead of
    // becoming 12.
    unsignedKind = kind == 11 ? 11 : kind + 1;
    return kind;
}

// Accepts only the signed kinds, the odd numbers from 1 to 9. Kind 0 and the unsigned kinds end in
// the internal error as well.
int PaGetUnsignedIK(int kind) {
    if (kind == 1 || kind == 3 || kind == 5 || kind == 7 || kind == 9)
        return kind + 1;
    Fail("PaInit - PaGetUnsignedIK", "Unknown ik");
    return 11;
}

// The results 0, 1 and 2 index the configuration's float table and are added to a base code in
// CompleteEDGSetup, so their order must not change.
int PaGetFK(const std::string& name) {
    if (name == "float")
        return 0;
    if (name == "double")
        return 1;
    if (name == "long double")
        return 2;
    MsConsole::Instance().InternalError("", "PaInit - PaGetFK: Unknown type");
    return 0;
}

// Stores one layout for a signed kind and its unsigned partner. Callers pass the signed kind; an
// even one is refused. Kind 1 is skipped silently because SetEDGVariables writes the layout of the
// char kinds itself, from the char record.
void PaSetEDGIntVariables(int kind, std::uint64_t size, std::uint8_t alignment) {
    fe::Configuration& config = fe::Config();
    if (kind == 1)
        return;
    if (kind != 3 && kind != 5 && kind != 7 && kind != 9)
        return Fail("PaInit - PaSetEDGIntVariables", "Unknown ik");
    config.integers[kind] = {size, alignment};
    config.integers[kind + 1] = {size, alignment};
    // SetEDGVariables reads this flag after its loop to decide whether long long must borrow the
    // layout of long.
    if (kind == 9)
        config.longLongAvailable = true;
}

void PaSetEDGFloatVariables(int kind, std::uint64_t size, std::uint8_t alignment) {
    if (kind < 0 || kind > 2)
        return Fail("PaInit - PaSetEDGFloatVariables", "Unknown fk");
    fe::Config().floats[kind] = {size, alignment};
}

// First phase: turns the command-line options and the target's type records into a fresh front-end
// configuration. It also changes the set-up record (plain char's sign, the names of size_t and
// ptrdiff_t), and CompleteEDGSetup reads plain char's sign from there, so this phase has to run
// first. A failed check returns at once and leaves the configuration partly filled.
void PaInit::SetEDGVariables(const PaEDGOptions& options) {
    Impl& s = *impl_;
    // Has to come before every write to the configuration, or those values would be lost.
    fe::ResetConfiguration();
    fe::Configuration& config = fe::Config();
    config.sourceFile = options.sourceFile;
    int mode = options.languageMode;
    // Fixed-point support together with a pre-include text needs C++ mode, so C (mode 0) is raised
    // to mode 1 and the change is recorded. Everything below uses the local `mode`, not the
    // option, including the final SetLanguageMode call.
    if (s.fixedPointAllowed && mode == 0 && s.preIncludeText != nullptr) {
        mode = 1;
        s.fixedPointForcedCpp = true;
    }
    config.cplusplus = mode != 0;
    PaEDG::SetCommandLineLanguage(options.extendedLanguage, options.strictAnsi, options.migrationExtensions);
    config.minimalEnums = s.minimalEnums;
    config.requirePrototypes = options.requirePrototypes;
    config.restrictKeyword = options.restrictKeyword;

    // Option value 1 makes plain char signed and 2 unsigned; other values keep the target's
    // choice. The result goes into the record, not just the configuration, because
    // CompleteEDGSetup picks plain char's mapping from it.
    PaIntegerTypeInit& charRecord = s.CharRecord();
    if (options.plainChar == 1)
        charRecord.plainCharSigned = true;
    else if (options.plainChar == 2)
        charRecord.plainCharSigned = false;
    config.plainCharSigned = charRecord.plainCharSigned;
    config.charBits = charRecord.signedType->BitCount();

    int unsignedKind = 0;
    int wcharKind = PaGetIK(s.wcharType.baseName, unsignedKind);
    // `unsignedKind` is overwritten by each PaGetIK call, so it has to be used before the next
    // lookup. An unsigned base type "short int" gives 4 instead of 3.
    if (s.wcharType.isUnsigned)
        wcharKind = unsignedKind;
    config.wcharKind = static_cast<fe::IntegerKind>(wcharKind);
    int boolKind = PaGetIK(s.boolType.baseName, unsignedKind);
    if (s.boolType.isUnsigned)
        boolKind = unsignedKind;
    config.boolKind = static_cast<fe::IntegerKind>(boolKind);
    // Stays 1 if no integer record has the kind of the wide character.
    std::uint64_t wcharSize = 1;

    // 255 means that the set-up names no default pointer memory; the names of size_t and ptrdiff_t
    // then stay as they were. Otherwise both come from the index type of that memory, its unsigned
    // name and its signed name.
    if (s.defaultPointerMemory != 255) {
        const PaIntegerTypeInit* index = nullptr;
        for (const PaMemoryAttrInit& memory : s.memories) {
            if (memory.memory == s.defaultPointerMemory) {
                // An index type named "char" is the signed char, as for the index types' kinds.
                index = s.IntegerNamed(memory.indexTypeName == "char" ? "signed char" : memory.indexTypeName);
                // The first memory with the wanted number decides, even if its index type turns
                // out to have no integer record.
                break;
            }
        }
        // A default memory without an integer index type is an inconsistent target set-up.
        if (index == nullptr)
            return Fail("PaInit -- SetEDGVariables", "ptrdiff_t or size_t not set up correctly");
        s.sizeTypeName = index->unsignedName;
        s.ptrdiffTypeName = index->signedName;
    }

    bool ptrdiffFound = false, sizeFound = false, jmpBufFound = false;
    for (const PaIntegerTypeInit& record : s.integers) {
        const int kind = PaGetIK(record.name, unsignedKind);
        PaSetEDGIntVariables(kind, record.size, static_cast<std::uint8_t>(record.alignment));
        if (wcharKind == kind || wcharKind == unsignedKind)
            wcharSize = record.size;
        // The first record whose signed name matches supplies the kind and the limits; later
        // matches are ignored. size_t is found the same way, but through the unsigned name and
        // with the unsigned kind.
        if (!ptrdiffFound && record.signedName == s.ptrdiffTypeName) {
            ptrdiffFound = true;
            config.ptrdiffKind = static_cast<fe::IntegerKind>(kind);
            config.ptrdiffMin = SignedValue(record.signedType, false);
            config.ptrdiffMax = SignedValue(record.signedType, true);
        }
        if (!sizeFound && record.unsignedName == s.sizeTypeName) {
            sizeFound = true;
            config.sizeKind = static_cast<fe::IntegerKind>(unsignedKind);
            // A 64-bit maximum with all bits set passes through SignedValue as -1, and the cast
            // restores the full unsigned value.
            config.sizeMax = static_cast<std::uint64_t>(SignedValue(record.unsignedType, true));
        }
        // The element type of jmp_buf may be signed or unsigned, so both names are tried. Unlike
        // the two searches above there is no guard here, so the last matching record wins.
        if (record.unsignedName == s.jmpBufElementTypeName) {
            config.jmpBufElementKind = static_cast<std::uint8_t>(unsignedKind);
            jmpBufFound = true;
        } else if (record.signedName == s.jmpBufElementTypeName) {
            config.jmpBufElementKind = static_cast<std::uint8_t>(kind);
            jmpBufFound = true;
        }
    }
    // The char record's layout is the char kinds' own.
    config.integers[0] = config.integers[1] = config.integers[2] = {charRecord.size,
                                                                     static_cast<std::uint8_t>(charRecord.alignment)};
    // Runs after the char layout is written, since the wide character may itself be one of the
    // char kinds. Only the size is set; the alignment stays as it is.
    config.integers[static_cast<int>(config.wcharKind)].size = wcharSize;
    // Without a long long record, kinds 9 and 10 take the layout of long. This has to wait until
    // the loop is over, because the records may come in any order.
    if (!config.longLongAvailable)
        config.integers[9] = config.integers[10] = config.integers[7];
    for (const PaFloatTypeInit& record : s.floats) {
        const int kind = PaGetFK(record.name);
        PaSetEDGFloatVariables(kind, record.size, static_cast<std::uint8_t>(record.alignment));
        PaSetFloatKindType(kind, record.type);
        if (record.name == s.jmpBufElementTypeName) {
            // The high bit tells a floating kind from an integer kind in the same byte: double,
            // kind 1, is stored as 0x81.
            config.jmpBufElementKind = static_cast<std::uint8_t>(0x80 | kind);
            jmpBufFound = true;
        }
    }
    config.jmpBufElementCount = s.jmpBufCount;
    // The checks stand after both loops because jmp_buf's element type may also be a floating
    // type.
    if (!ptrdiffFound || !sizeFound)
        return Fail("PaInit -- SetEDGVariables", "ptrdiff_t or size_t not set up correctly");
    if (!jmpBufFound)
        return Fail("PaInit -- SetEDGVariables", "jmp_buf element type not set up correctly");
    config.minStructAlignment = s.minStructureAlignment;
    config.littleEndian = s.littleEndian;
    config.packPragma = s.pragmaPack;
    config.packMinimum = 1;
    config.packMaximum = 16;
    PaEDG::SetLanguageMode(mode);
    config.vtableMemory = s.vtableMemory;

    // "NAME#value" is the option's other spelling of "NAME=value"; a "#" inside a value that
    // already follows "=" is part of that value.
    for (std::string define : options.defines) {
        const std::size_t hash = define.find('#');
        // Without any '=', find returns npos, the largest value, so the comparison still holds:
        // "A#1" becomes "A=1". In "A=x#y" the '#' comes later than the '=' and stays. Only the
        // first '#' is ever replaced.
        if (hash != std::string::npos && hash < define.find('='))
            define[hash] = '=';
        config.defines.push_back(define);
    }
    config.undefines = options.undefines;
    config.includeDirectories = options.includeDirectories;

    if (options.hasPreprocess) {
        config.hasPreprocessOutput = true;
        config.preprocessOutput.fileName = options.preprocess.name;
        // An empty name or "-" names no file, so nothing is reported as output.
        if (!options.preprocess.name.empty() && options.preprocess.name != "-")
            MsConsole::Instance().ReportOutput(options.preprocess.name);
        config.preprocessOutput.keepComments = options.preprocess.includeComments;
        config.preprocessOutput.preprocessOnly = options.preprocess.preprocessOnly;
        config.preprocessOutput.lineDirectives = options.preprocess.lineDirectives;
    }
    config.multibytes = options.multibytes;
    config.locale = options.locale;
    config.headerContext = options.headerContext;
    if (options.hasPreinclude)
        config.preIncludeFile = options.preincludeFile;
}

void PaInit::CompleteEDGSetup() {
    Impl& s = *impl_;
    // The built-in attributes follow the target's own entries.
    s.functionObjectAttributes.push_back({"__intrinsic", 0, 0, 1, ""});
    s.functionObjectAttributes.push_back({"__root", 1, 1, 1, ""});
    // Mode 2 gives the bare word and other modes the form with two underscores: "interrupt" or
    // "__interrupt". Mode 0 never gets here, because the callers then leave the attribute out.
    const auto keyword = [](const char* plain, int mode) { return std::string(mode == 2 ? "" : "__") + plain; };
    if (s.interruptMode != 0)
        s.functionTypeAttributes.push_back({keyword("interrupt", s.interruptMode), 0, 1, 1, ""});
    if (s.trapMode != 0)
        s.functionTypeAttributes.push_back({keyword("trap", s.trapMode), 2, 1, 1, ""});
    if (s.monitorMode != 0)
        s.functionTypeAttributes.push_back({keyword("monitor", s.monitorMode), 1, 1, 1, ""});
    if (s.taskMode != 0)
        s.functionTypeAttributes.push_back({keyword("task", s.taskMode), 3, 1, 1, ""});
    if (s.noInitMode != 0)
        s.dataObjectAttributes.push_back({keyword("no_init", s.noInitMode), 0, 1, 1, ""});
    s.dataObjectAttributes.push_back({"__root", 1, 1, 1, ""});

    PaEDG::SetPragmaFlags(s.memoryPragma, s.functionPragma);

    PaTypeToOther& mapping = PaTypeToOther::Instance();
    // Pointer sizes are counted in chars, so this factor turns them into bits below.
    const unsigned charBits = s.CharRecord().signedType->BitCount();
    for (const PaIntegerTypeInit& record : s.integers) {
        int unsignedKind = 0;
        const int kind = PaGetIK(record.name, unsignedKind);
        // BasicCode is the kind plus one: "int" has kinds 5 and 6 and is entered under codes 6 and
        // 7.
        mapping.InsertInteger(BasicCode(kind), record.signedParst, record.signedType);
        mapping.InsertInteger(BasicCode(unsignedKind), record.unsignedParst, record.unsignedType);
    }
    const PaIntegerTypeInit& charRecord = s.CharRecord();
    // Plain char has kind 0 and therefore code 1. It is entered separately as a copy of the signed
    // or unsigned entry, following the sign settled in the first phase.
    mapping.InsertInteger(BasicCode(0), charRecord.plainCharSigned ? charRecord.signedParst : charRecord.unsignedParst,
                          charRecord.plainCharSigned ? charRecord.signedType : charRecord.unsignedType);
    for (const PaFloatTypeInit& record : s.floats) {
        const int kind = PaGetFK(record.name);
        PaSetEDGFloatVariables(kind, record.size, static_cast<std::uint8_t>(record.alignment));
        // float, double and long double get codes 12, 13 and 14, directly after code 11 of
        // unsigned long long.
        mapping.InsertFloat(12 + kind, record.parst, record.type);
    }
    for (const PaFloatTypeInit& record : s.fixedPoints)
        mapping.InsertFixedPointName(record.name, record.parst, record.type);

    // Memories first, then type attributes (data, functions), then object attributes.
    for (const PaMemoryAttrInit& memory : s.memories) {
        // A size of 0 skips the check. Otherwise the storage must hold every value bit: 2 chars of
        // 8 bits are 16 bits, enough for a 16-bit pointer type but not for a 20-bit one.
        if (memory.pointerSize != 0)
            GeAssert(memory.pointerSize * charBits >= memory.pointerType->BitCount(),
                     "PaInit - Size of '%s pointer' (%lu bits) is not big enough to hold value (%lu bits)",
                     memory.name.c_str(), static_cast<unsigned long>(memory.pointerSize * charBits),
                     static_cast<unsigned long>(memory.pointerType->BitCount()));
        // The two number arguments are for data and for code, and -1 marks the one that does not
        // apply. The attribute loops below use the same pair, with data first and functions
        // second.
        PaEDG::RegisterAttributeKeyword(106, memory.name, memory.codeMemory ? -1 : memory.memory,
                                        memory.codeMemory ? memory.memory : -1, memory.extendedLanguage, 1,
                                        memory.hint);
        mapping.InsertPointer(memory.memory, memory.pointerParst, memory.pointerType, memory.pointerSize,
                              static_cast<std::uint8_t>(memory.extendedLanguage));
        // The largest object of a data memory is as many bytes as its pointers can address.
        const unsigned pointerBits = memory.pointerSize * charBits;
        // A 16-bit data pointer gives 1 << 16 = 65536. Code memories, pointers of size 0 and
        // pointers of 63 bits or more give -1; the bound of 63 keeps the shift inside the signed
        // 64-bit range.
        const std::int64_t largest =
            !memory.codeMemory && pointerBits > 0 && pointerBits < 63 ? std::int64_t{1} << pointerBits : -1;
        PaEDG::RegisterMemory(memory.memory, memory.pointerSize, memory.pointerAlignment, memory.codeMemory, largest);
    }
    for (const PaAttributeInit& a : s.dataTypeAttributes)
        PaEDG::RegisterAttributeKeyword(105, a.name, a.number, -1, a.extendedLanguage, a.messageSelector, a.hint);
    for (const PaAttributeInit& a : s.functionTypeAttributes)
        PaEDG::RegisterAttributeKeyword(105, a.name, -1, a.number, a.extendedLanguage, a.messageSelector, a.hint);
    for (const PaAttributeInit& a : s.dataObjectAttributes)
        PaEDG::RegisterAttributeKeyword(107, a.name, a.number, -1, a.extendedLanguage, a.messageSelector, a.hint);
    for (const PaAttributeInit& a : s.functionObjectAttributes)
        PaEDG::RegisterAttributeKeyword(107, a.name, -1, a.number, a.extendedLanguage, a.messageSelector, a.hint);

    // A negative number means the set-up gives no value, and the mapping keeps what it has. The
    // test must come before the cast, which would turn -1 into 65535. The four settings below
    // follow the same rule.
    if (s.voidParst >= 0)
        mapping.SetVoidParst(static_cast<std::uint16_t>(s.voidParst));
    if (s.unionParst >= 0)
        mapping.SetUnionParst(static_cast<std::uint16_t>(s.unionParst));
    if (s.structParst >= 0)
        mapping.SetStructParst(static_cast<std::uint16_t>(s.structParst));
    if (s.functionParst >= 0)
        mapping.SetFunctionParst(static_cast<std::uint16_t>(s.functionParst));
    if (s.arrayParst >= 0)
        mapping.SetArrayParst(static_cast<std::uint16_t>(s.arrayParst));
    // An unnamed class is passed as a null pointer, not as an empty string.
    for (const PaStructureClassInit& c : s.structureClasses)
        mapping.InsertStructureClass(c.parst, c.size, c.alignment, c.name.empty() ? nullptr : c.name.c_str());

    PaDefinePredefinedMacros(s);

    // The pointer layout: a data pointer is a pointer to void, which points into the default
    // memory of the set-up or else into the target's default data memory.
    fe::Configuration& config = fe::Config();
    std::uint16_t dataMemory = s.defaultPointerMemory;
    if (dataMemory == 255 && s.targetControl != nullptr) {
        // The target may fail to name a default memory. The failure is not an error here:
        // `dataMemory` then keeps 255.
        try {
            dataMemory = s.targetControl->DefaultDataMemory();
        } catch (const PaTargetControl::Failure&) {
        }
    }
    for (const PaMemoryAttrInit& memory : s.memories) {
        // The number alone is not enough, as a code memory could carry it too; only a data memory
        // can describe the data pointer. If none matches, the loop ends without touching the
        // pointer layout.
        if (memory.codeMemory || memory.memory != dataMemory)
            continue;
        config.dataPointer = {memory.pointerSize, static_cast<std::uint8_t>(memory.pointerAlignment)};
        config.memberDataPointer = config.dataPointer;
        int unsignedKind = 0;
        // PaGetIK's return value is used, so the index kind is the signed one; the unsigned
        // partner is dropped.
        config.pointerIndexKind = static_cast<fe::IntegerKind>(PaGetIK(memory.indexTypeName, unsignedKind));
        break;
    }
    PaEDG::SetTargetControl(s.targetControl);
    PaRegisterFrontEndTypes(s);

    if (s.preIncludeText != nullptr)
        PaEDG::InitPreIncludeFile(s.preIncludeText);
    if (s.fixedPointAllowed) {
        PaEDG::SetFixedPointClasses(true);
        fe::DefinePredefinedMacro("__FIXED_POINT_TYPES_ALLOWED__", "1");
    }
    for (const std::string& name : s.objectPragmas) {
        if (!PaRegisterObjectPragma(name, !s.assemblerMode))
            return Fail("PaInit -- SetEDGVariables", "Too many object pragmas entered");
    }
}
