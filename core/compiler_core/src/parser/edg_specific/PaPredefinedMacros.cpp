/*
 * Builds the ordered list of macros that tell source code about the target: sizes, limits,
 * alignments, width-named integer types and memory attributes. Sequence::Build reads the set-up
 * records and appends to one vector, mostly through Define, which drops exact repeats; the memory
 * lists are appended directly. The two public functions each run a fresh Sequence, one giving the
 * result as text pairs and the other entering it in the front end, so both see the same macros in
 * the same order. The set-up has to be complete by then, because later changes do not reach macros
 * already built.
 */
#include "core/compiler_core/src/parser/edg_specific/PaPredefinedMacros.h"

#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsAbstractType.h"

#include <algorithm>
#include <cctype>
#include <map>

using quillc::PaTargetControl;

namespace {

// A macro as the sequence produces it: object-like, or function-like with its parameters and
// body pieces.
struct Macro {
    std::string name;
    std::string value;
    bool functionLike = false;
    std::vector<std::string> parameters;
    std::vector<fe::MacroBodyPiece> body;
};

// Collects the macros for one set-up. It keeps a reference to the set-up, and Build moves the
// result out, so an object is good for one Build.
class Sequence {
public:
    explicit Sequence(const PaInit::Impl& setup) : s_(setup) {}

    std::vector<Macro> Build();

private:
    void Define(const std::string& name, const std::string& value) {
        // The char macros come twice (first with the char record, then among the integers)
        // with the same text: they are entered once.
        const auto found = defined_.find(name);
        if (found != defined_.end() && found->second == value)
            return;
        // A known name with a different text is entered again, after the first entry, and the
        // later text becomes the one that further repeats are compared with.
        defined_[name] = value;
        macros_.push_back(Macro{name, value, false, {}, {}});
    }
    void Define(const std::string& name, unsigned long value) { Define(name, std::to_string(value)); }

    static std::string Base(const std::string& name) {
        if (name == "short int")
            return "SHORT";
        if (name == "long int")
            return "LONG";
        if (name == "long long int")
            return "LONG_LONG";
        // Other names keep all their words: "long double" becomes "LONG_DOUBLE".
        std::string base;
        for (char c : name)
            base += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return base;
    }
    static std::string Upper(const std::string& text) {
        std::string upper;
        for (char c : text)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }
    // The suffix an integer constant needs to have the named type: for "long int", L when signed
    // and UL when unsigned. C has no suffix for narrower types such as "short int", so they get an
    // empty one.
    static std::string Suffix(const std::string& name, bool isSigned) {
        if (isSigned)
            return name == "long int" ? "L" : name == "long long int" ? "LL" : "";
        return name == "int" ? "U" : name == "long int" ? "UL" : name == "long long int" ? "ULL" : "";
    }
    // Lets the type itself produce its largest value. Signed values are printed in decimal and
    // unsigned ones in hex, where the 0x is added here.
    static std::string MaxText(const SsAbstractType* type) {
        SsWord v[SsPayloadWords] = {};
        type->SetMax(v);
        char text[64] = {};
        type->ToString(v, text, sizeof text, type->IsSigned() ? "d" : "x");
        return type->IsSigned() ? std::string(text) : "0x" + std::string(text);
    }

    void LimitPair(const std::string& typeName, const std::string& prefix, const SsAbstractType* type) {
        const std::string max = prefix + Base(typeName) + "_MAX__";
        Define(max, MaxText(type) + Suffix(typeName, type->IsSigned()));
        // The minimum is built from the maximum because C has no negative constants: with a 32-bit
        // int, -2147483648 is minus applied to 2147483648, which does not fit int. Unsigned types
        // get no minimum here.
        if (type->IsSigned())
            Define(prefix + Base(typeName) + "_MIN__", "(-" + max + "-1)");
    }
    void TypeTriple(const std::string& name, const std::string& text, const SsAbstractType* type) {
        Define("__" + Upper(name) + "_TYPE__", text);
        LimitPair(name, "__", type);
    }
    // Enters the signed and unsigned types of one width: width "16" with qualifier "_least" gives
    // __INT_LEAST16_T_TYPE__ and __UINT_LEAST16_T_TYPE__ with their limits.
    void IntegerTriple(const PaIntegerTypeInit& record, const std::string& width, const std::string& qualifier) {
        TypeTriple("int" + qualifier + width + "_t", "signed " + record.name, record.signedType);
        TypeTriple("uint" + qualifier + width + "_t", "unsigned " + record.name, record.unsignedType);
        // The suffix macros have no qualifier in their names, so they are entered for one family
        // only, the least types, and for the widest type as __INTMAX_C_SUFFIX__.
        if (qualifier == "_least" || width == "max") {
            Define("__INT" + Upper(width) + "_C_SUFFIX__", Suffix(record.name, true));
            Define("__UINT" + Upper(width) + "_C_SUFFIX__", Suffix(record.name, false));
        }
    }

    void IntegerWidthMacros();
    void WidthWalk(const std::vector<const PaIntegerTypeInit*>& kept, const std::string& qualifier);
    void MemoryMacros();
    void MemoryList(const std::string& kind, const std::string& infix, int number, int parameters);

    const PaInit::Impl& s_;
    std::vector<Macro> macros_;
    std::map<std::string, std::string> defined_;
    // By position in the set-up's memories: whether MemoryList writes that memory. MemoryMacros
    // clears the entries whose pointer type is missing or repeats an earlier one.
    std::vector<bool> selected_;
};

// Merges the standard widths with the widths the target has, both ascending, and enters a type for
// each standard width the target can hold and each width of its own. With records of 16 and 32
// bits, 8 and 16 both take the 16-bit record, 32 takes the 32-bit one, and 64 gets no type. The
// records in kept must have strictly increasing widths.
void Sequence::WidthWalk(const std::vector<const PaIntegerTypeInit*>& kept, const std::string& qualifier) {
    const auto chosen = [&](std::size_t current) {
        if (qualifier != "_fast")
            return kept[current];
        // Among this record and the wider ones the highest speedRank wins, and a tie keeps the
        // narrower. If 32 bits ranks above 16, int_fast16_t becomes the 32-bit type.
        const PaIntegerTypeInit* best = kept[current];
        for (std::size_t i = current + 1; i < kept.size(); ++i) {
            if (kept[i]->speedRank > best->speedRank)
                best = kept[i];
        }
        return best;
    };
    const unsigned widths[] = {8, 16, 32, 64};
    std::size_t current = 0;
    for (std::size_t w = 0; w < std::size(widths);) {
        if (current >= kept.size()) {
            ++w;
            continue;
        }
        const unsigned bits = kept[current]->signedType->BitCount();
        if (widths[w] <= bits) {
            IntegerTriple(*chosen(current), std::to_string(widths[w]), qualifier);
            if (bits == widths[w])
                ++current;
            ++w;
        } else {
            // The target has a width that is not a standard one, such as 24 bits: it gets a type
            // named after that width, and the standard width is tried again with the next record.
            IntegerTriple(*chosen(current), std::to_string(bits), qualifier);
            ++current;
        }
    }
    for (; current < kept.size(); ++current)
        IntegerTriple(*chosen(current), std::to_string(kept[current]->signedType->BitCount()), qualifier);
}

void Sequence::IntegerWidthMacros() {
    std::vector<const PaIntegerTypeInit*> records;
    for (const PaIntegerTypeInit& record : s_.integers)
        records.push_back(&record);
    // Two sorts: the stable second one orders by width and leaves equal widths in name order, so
    // the choice below does not depend on the order in which the target gave its types. With int
    // and long int both 32 bits, int is kept, as it sorts first.
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::stable_sort(records.begin(), records.end(), [](auto* a, auto* b) {
        return a->signedType->BitCount() < b->signedType->BitCount();
    });
    std::vector<const PaIntegerTypeInit*> kept;
    for (const PaIntegerTypeInit* record : records) {
        if (kept.empty() || kept.back()->signedType->BitCount() != record->signedType->BitCount())
            kept.push_back(record);
    }
    for (const PaIntegerTypeInit* record : kept)
        IntegerTriple(*record, std::to_string(record->signedType->BitCount()), "");
    WidthWalk(kept, "_least");
    WidthWalk(kept, "_fast");
    if (!kept.empty())
        IntegerTriple(*kept.back(), "max", "");
}

const char* ScalarTypeName(int code) {
    static const char* const kNames[] = {nullptr,         "char",          "signed char",      "unsigned char",
                                         "signed short",  "unsigned short", "signed int",      "unsigned int",
                                         "signed long",   "unsigned long", "signed long long", "unsigned long long",
                                         "float",         "double",        "long double",      "bool",
                                         "wchar_t"};
    if (code >= 1 && code <= 16)
        return kNames[code];
    MsConsole::Instance().InternalError("PaInit -- ScalarTypeName", "unknown scalar");
    return "";
}

// Appends one list macro, whose body calls a helper once for each selected memory of the kind. The
// parameters are passed on to the helper after the memory's name and index. For data memories near
// and far, __DATA_MEMORY_LIST2__(_P1) becomes __DATA_MEM_HELPER2__(near, 0, _P1)
// __DATA_MEM_HELPER2__(far, 1, _P1).
void Sequence::MemoryList(const std::string& kind, const std::string& infix, int number, int parameters) {
    Macro macro;
    macro.name = "__" + kind + infix + "_MEMORY_LIST" + std::to_string(number) + "__";
    macro.functionLike = true;
    for (int j = 1; j <= parameters; ++j)
        macro.parameters.push_back("_P" + std::to_string(j));
    std::string text;
    int index = 0;
    for (std::size_t r = 0; r < s_.memories.size(); ++r) {
        const PaMemoryAttrInit& memory = s_.memories[r];
        if (!memory.extendedLanguage || (memory.codeMemory != (kind == "CODE")))
            continue;
        // The index advances for unselected memories too, so it matches the number in the
        // __DATA_MEM and __CODE_MEM names from MemoryMacros.
        const int i = index++;
        if (!selected_[r])
            continue;
        if (i != 0)
            text += ' ';
        text += "__" + kind + infix + "_MEM_HELPER" + std::to_string(number) + "__(" + memory.name + ", " +
                std::to_string(i);
        for (int j = 0; j < parameters; ++j) {
            text += ", ";
            // The text so far is closed off before each parameter, because a piece is either text
            // (parameter -1) or a parameter number; what follows starts a new text.
            macro.body.push_back({text, -1});
            macro.body.push_back({std::string(), j});
            text.clear();
        }
        text += ")";
    }
    if (!text.empty())
        macro.body.push_back({text, -1});
    for (const fe::MacroBodyPiece& piece : macro.body)
        macro.value += piece.parameter >= 0 ? macro.parameters[static_cast<std::size_t>(piece.parameter)] : piece.text;
    macros_.push_back(std::move(macro));
}

void Sequence::MemoryMacros() {
    // The plain lists contain every extended-language memory, so they are written before the loop
    // below narrows selected_ for the _PTR lists.
    selected_.assign(s_.memories.size(), true);
    for (const char* kind : {"CODE", "DATA"}) {
        for (int n = 1; n <= 3; ++n)
            MemoryList(kind, "", n, n - 1);
    }
    std::vector<std::uint16_t> acceptedParsts;
    int codeIndex = 0, dataIndex = 0;
    for (std::size_t r = 0; r < s_.memories.size(); ++r) {
        const PaMemoryAttrInit& memory = s_.memories[r];
        if (!memory.extendedLanguage)
            continue;
        const std::string kind = memory.codeMemory ? "CODE" : "DATA";
        const int i = memory.codeMemory ? codeIndex++ : dataIndex++;
        const std::string prefix = "__" + kind + "_MEM" + std::to_string(i);
        Define(prefix + "__", memory.name);
        // Every memory of the set-up has its own pointer type; it is unique unless the target
        // says its representation is that of a memory accepted earlier.
        const bool exists = memory.pointerType != nullptr;
        bool unique = exists;
        for (std::uint16_t earlier : acceptedParsts) {
            // A failed query counts as not equivalent, so it does not cost the memory its
            // uniqueness; the same holds without a target control.
            try {
                if (s_.targetControl != nullptr && s_.targetControl->ParstEquivalent(earlier, memory.pointerParst))
                    unique = false;
            } catch (const PaTargetControl::Failure&) {
            }
        }
        if (unique)
            acceptedParsts.push_back(memory.pointerParst);
        else
            selected_[r] = false;
        Define(prefix + "_POINTER_OK__", exists ? "1" : "0");
        Define(prefix + "_UNIQUE_POINTER__", unique ? "1" : "0");
        if (!memory.codeMemory && unique) {
            int unsignedKind = 0;
            const int kind = PaGetIK(memory.indexTypeName, unsignedKind);
            // PaGetIK counts kinds from 0 and ScalarTypeName from 1, hence the added 1: kind 5
            // becomes code 6, "signed int".
            Define("__DATA_MEM" + std::to_string(i) + "_INDEX_TYPE__", ScalarTypeName(kind + 1));
            Define("__DATA_MEM" + std::to_string(i) + "_SIZE_TYPE__", ScalarTypeName(unsignedKind + 1));
        }
    }
    for (const char* kind : {"CODE", "DATA"}) {
        for (int n = 1; n <= 3; ++n)
            MemoryList(kind, "_PTR", n, n - 1);
    }
}

std::vector<Macro> Sequence::Build() {
    const PaIntegerTypeInit& charRecord = s_.CharRecord();
    Define("__CHAR_SIZE__", charRecord.size);
    Define("__CHAR_ALIGN__", charRecord.alignment);
    Define("__CHAR_BITS__", charRecord.signedType->BitCount());
    LimitPair("char", "__", charRecord.plainCharSigned ? charRecord.signedType : charRecord.unsignedType);
    // LimitPair writes no minimum for an unsigned type, and plain char needs one in either case.
    if (!charRecord.plainCharSigned)
        Define("__CHAR_MIN__", "0");
    for (const PaIntegerTypeInit& record : s_.integers) {
        Define("__" + Base(record.name) + "_SIZE__", record.size);
        LimitPair(record.name, "__UNSIGNED_", record.unsignedType);
        LimitPair(record.name, "__SIGNED_", record.signedType);
        Define("__" + Base(record.name) + "_ALIGN__", record.alignment);
    }
    IntegerWidthMacros();
    for (const PaFloatTypeInit& record : s_.floats) {
        Define("__" + Base(record.name) + "_SIZE__", record.size);
        Define("__" + Base(record.name) + "_ALIGN__", record.alignment);
    }
    if (const PaIntegerTypeInit* size = s_.IntegerNamed(s_.sizeTypeName))
        TypeTriple("size_t", s_.sizeTypeName, size->unsignedType);
    if (const PaIntegerTypeInit* ptrdiff = s_.IntegerNamed(s_.ptrdiffTypeName))
        TypeTriple("ptrdiff_t", s_.ptrdiffTypeName, ptrdiff->signedType);
    // An intptr_t name that names no integer type leaves the two intptr_t types undefined.
    if (!s_.intptrTypeName.empty()) {
        if (const PaIntegerTypeInit* intptr = s_.IntegerNamed(s_.intptrTypeName)) {
            TypeTriple("intptr_t", s_.intptrTypeName, intptr->signedType);
            TypeTriple("uintptr_t", intptr->unsignedName, intptr->unsignedType);
        }
    }
    Define("__JMP_BUF_ELEMENT_TYPE__", s_.jmpBufElementTypeName);
    Define("__JMP_BUF_NUM_ELEMENTS__", s_.jmpBufCount);
    Define("__TID__", s_.tid);
    Define("__VER__", s_.ver);
    Define(s_.assemblerMode ? "__NORVIK_SYSTEMS_ASM__" : "__NORVIK_SYSTEMS_TCX__", "5");
    Define("__VA_STACK_DECREASING__", s_.vaArgIncrement ? "1" : "0");
    Define("__LITTLE_ENDIAN__", s_.littleEndian ? "1" : "0");
    Define("__BOOL_TYPE__", (s_.boolType.isUnsigned ? "unsigned " : "") + s_.boolType.baseName);
    Define("__WCHAR_T_TYPE__", (s_.wcharType.isUnsigned ? "unsigned " : "") + s_.wcharType.baseName);
    if (!s_.wcharType.isUnsigned)
        Define("__SIGNED_WCHAR_T__", "1");
    if (const PaIntegerTypeInit* wchar = s_.IntegerNamed(s_.wcharType.baseName == "char"
                                                             ? std::string("signed char")
                                                             : s_.wcharType.baseName)) {
        Define("__WCHAR_T_SIZE__", wchar->size);
        LimitPair("wchar_t", "__", s_.wcharType.isUnsigned ? wchar->unsignedType : wchar->signedType);
    }
    MemoryMacros();
    if (s_.pragmaPack)
        Define("__PRAGMA_PACK_ON__", "1");
    Define("__C99_BOOL__", "1");
    // The target's own macros hold over the set-up's: a name both define with the same text
    // (such as "__LITTLE_ENDIAN__") is entered once.
    for (const auto& [name, value] : s_.predefinedMacros)
        Define(name, value);
    return std::move(macros_);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PaPredefinedMacroList(const PaInit::Impl& setup) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const Macro& macro : Sequence(setup).Build()) {
        std::string name = macro.name;
        if (macro.functionLike) {
            name += '(';
            for (std::size_t i = 0; i < macro.parameters.size(); ++i)
                name += (i != 0 ? "," : "") + macro.parameters[i];
            name += ')';
        }
        list.emplace_back(std::move(name), macro.value);
    }
    return list;
}

// Enters function-like macros by their pieces, so that parameters reach the front end as numbers
// and need not be found in the text again.
void PaDefinePredefinedMacros(const PaInit::Impl& setup) {
    for (const Macro& macro : Sequence(setup).Build()) {
        if (macro.functionLike)
            fe::DefinePredefinedFunctionMacro(macro.name, macro.parameters, macro.body);
        else
            fe::DefinePredefinedMacro(macro.name, macro.value);
    }
}
