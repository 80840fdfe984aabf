// The type family of the kernel table, and the symbol slots that need the evaluator: kind views,
// names, sizes, members and parameters of the type model's types and of the macro language's
// host types; a symbol's type and value; type texts parsed in a context. A type handle is a
// PaType of the current debug information or a host type, owned by the kernel.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/expr/DeHostValue.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeSymbolValues.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kit/DkKernelFunctions.h"

using namespace dbginfo;

namespace {

// Fills the kernel table with stateless functions that inspect types. Each takes a type pointer,
// asks for a view of it (pointer, array, structure, function) and answers null or 0 when the
// pointer is null or the view does not exist. Types are handed out as borrowed pointers, while
// texts are fresh malloc blocks that go back through the Free slot. The symbol value slot runs the
// evaluator and turns its exceptions into status codes.
constexpr std::uint32_t kFailed = 0xffff;
constexpr std::uint32_t kNotAvailable = 0xff9c;

// Uses malloc because the Free slot releases with std::free; a new[] block would not match. The
// extra byte carries the terminator, and a failed allocation gives null.
char* NewText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A null handle means the current context. Any other handle is the address of a DuContext itself,
// which the caller must keep alive during the call.
const DuContext& ContextOf(DkContextHandle* handle) {
    return handle ? *reinterpret_cast<const DuContext*>(handle) : DuContext::Current();
}

// An enumeration, seen through typedefs and qualifiers: the fully resolved type is the
// enumeration's integer, which is no enumeration any more.
bool IsEnumeration(const PaType& given) {
    const PaType* type = &given;
    // Tests each level before resolving one further, so a typedef of a const enumeration is found
    // after two steps. The walk ends at null, at a type that resolves to itself, or after 64
    // steps, which bounds a chain that loops.
    for (int step = 0; type && step < 64; ++step) {
        if (type->AsIntegerType() && type->AsIntegerType()->AsEnumType()) return true;
        const PaType* next = type->UnderlyingOnce();
        if (next == type) break;
        type = next;
    }
    return false;
}

// Tests the plain type but answers with the pointer it was given, so a typedef of a pointer asked
// for kind 7 comes back as the typedef and keeps its name. Kind 4 walks the chain from the
// original type instead. Null, a kind that does not fit and an unknown number all give null.
const PaType* CastType(const PaType* type, std::uint32_t kind) {
    if (!type) return nullptr;
    const PaType& plain = DePlain(*type);
    const auto view = [&](const PaType* answer) { return answer ? type : nullptr; };
    switch (kind) {
        case 1: return view(plain.AsDataType());
        case 2: return view(plain.AsScalarType());
        case 3: return view(plain.AsIntegerType());
        case 4: return IsEnumeration(*type) ? type : nullptr;
        case 5: return view(plain.AsFloatType());
        case 6: return view(plain.AsFixedPointType());
        case 7: return view(plain.AsPointerType());
        case 8: return view(plain.AsAggregateType());
        case 9: return view(plain.AsArrayType());
        case 10: return view(plain.AsStructureType());
        case 11: return view(plain.AsStructType());
        case 12: return view(plain.AsUnionType());
        case 13: return view(plain.AsFunctionType());
        case 14: return view(plain.AsVoidType());
        default: return nullptr;
    }
}

// The shortest of the names along the type's chain of one-level resolutions, and of the last
// type's declaration; the first of equal length wins.
std::string TypeText(const PaType& given) {
    std::string best;
    bool first = true;
    const PaType* type = &given;
    for (int step = 0; step < 64; ++step) {
        std::ostringstream printed;
        type->Print(printed, 0);
        // The flag lets the first name in unconditionally: best starts out empty, and no text is
        // shorter than that. With "unsigned long" behind a typedef "u32", the 3 characters of the
        // typedef win over the 13.
        if (first || printed.str().size() < best.size()) best = printed.str();
        first = false;
        // Leaves the loop before type moves on, so that type still points at the last link when
        // its declaration is printed below.
        const PaType* next = type->UnderlyingOnce();
        if (!next || next == type) break;
        type = next;
    }
    std::ostringstream declared;
    // An empty declarator name makes the type print its declaration without an identifier. It
    // replaces the best text only if strictly shorter.
    type->Declare(std::string(), declared, 0);
    if (declared.str().size() < best.size()) best = declared.str();
    return best;
}

const PaStructureType* Structure(const PaType* type) { return type ? DeStructureView(*type) : nullptr; }
const PaFunctionType* Function(const PaType* type) { return type ? DePlain(*type).AsFunctionType() : nullptr; }


}  // namespace

// The lambdas capture nothing; the unary plus turns them into the plain function pointers that the
// table stores. Slots that take an index compare it with the count first, so an index equal to the
// count already gives null or 0.
void KrFillTypeSlots(DkKernelFunctions_1& table) {
    KrSet(table.CastType, &CastType);
    KrSet(table.TypeToString, +[](const PaType* type) { return type ? NewText(TypeText(*type)) : nullptr; });
    KrSet(table.TypeName, +[](const DeHostType* type) { return type ? NewText(type->Name()) : nullptr; });
    // The pointer type itself, not what it points to; none when the reader cannot make one.
    KrSet(table.GetPointerType, +[](const PaType* type) -> const PaType* {
        return type ? type->PointerToDefaultMemory() : nullptr;
    });
    // A type without a data view has size 0, the same answer as for null.
    KrSet(table.GetTypeSize, +[](const PaType* type) -> std::uint64_t {
        const PaDataType* data = type ? DeDataView(*type) : nullptr;
        return data ? data->Size() : 0;
    });
    // The answer is the bit count of the type's value type, so a 16-bit value gives 16. A type the
    // evaluator has no value type for throws, and the catch turns that into 0 so that the
    // exception does not leave through the table.
    KrSet(table.GetScalarCType, +[](const PaType* type) -> std::uint8_t {
        try {
            return type ? DeValueTypeOf(*type)->BitCount() : 0;
        } catch (const DeExprException&) {
            return 0;
        }
    });
    KrSet(table.GetScalarSignedness, +[](const PaType* type) -> std::int32_t {
        const PaScalarType* scalar = type ? DeScalarView(*type) : nullptr;
        if (!scalar) return 0;
        const int code = scalar->CType();
        // Codes 1 to 22 pass through unchanged and any other nonzero code becomes 23: 22 stays 22,
        // while 40 or a negative code gives 23. Zero means the reader has no code, and the
        // evaluator's own classification is asked instead.
        if (code != 0) return code >= 1 && code <= 22 ? code : 23;
        try {
            return DeBasicTypeCode(*type);
        } catch (const DeExprException&) {
            return 0;
        }
    });
    KrSet(table.GetPointerTarget, +[](const PaType* type) -> const PaType* {
        const PaPointerType* pointer = type ? DePointerView(*type) : nullptr;
        return pointer ? pointer->Ref() : nullptr;
    });
    KrSet(table.GetPointerIndexType, +[](const PaType* type) -> const PaType* {
        const PaPointerType* pointer = type ? DePointerView(*type) : nullptr;
        return pointer ? pointer->Index() : nullptr;
    });
    // Null stands both for a type that is no array and for a null argument; the length slot below
    // answers 0 in the same cases.
    KrSet(table.GetArrayElement, +[](const PaType* type) -> const PaType* {
        const PaArrayType* array = type ? DeArrayView(*type) : nullptr;
        return array ? array->Element() : nullptr;
    });
    KrSet(table.GetArrayLength, +[](const PaType* type) -> std::uint64_t {
        const PaArrayType* array = type ? DeArrayView(*type) : nullptr;
        return array ? array->NumberOfElements() : 0;
    });
    KrSet(table.GetStructTag, +[](const PaType* type) -> char* {
        const PaStructureType* structure = Structure(type);
        return structure ? NewText(structure->Tag()) : nullptr;
    });
    KrSet(table.GetMemberCount, +[](const PaType* type) -> std::uint32_t {
        const PaStructureType* structure = Structure(type);
        return structure ? structure->NumberOfFields() : 0;
    });
    KrSet(table.GetMemberType, +[](const PaType* type, std::uint32_t index) -> const PaType* {
        const PaStructureType* structure = Structure(type);
        return structure && index < structure->NumberOfFields() ? structure->Field(index) : nullptr;
    });
    KrSet(table.GetMemberName, +[](const PaType* type, std::uint32_t index) -> char* {
        const PaStructureType* structure = Structure(type);
        return structure && index < structure->NumberOfFields() ? NewText(structure->FieldName(index)) : nullptr;
    });
    // Offset 0 is a valid answer for a first member and also the answer for a bad index or a type
    // without fields. A caller tells them apart by checking GetMemberCount first.
    KrSet(table.GetMemberOffset, +[](const PaType* type, std::uint32_t index) -> std::uint64_t {
        const PaStructureType* structure = Structure(type);
        return structure && index < structure->NumberOfFields() ? structure->ByteOffset(index) : 0;
    });
    // The function view is taken from the plain type, so typedefs of functions work here. A
    // pointer to a function has to go through GetPointerTarget first.
    KrSet(table.GetReturnType, +[](const PaType* type) -> const PaType* {
        const PaFunctionType* function = Function(type);
        return function ? function->ReturnType() : nullptr;
    });
    KrSet(table.GetParameterCount, +[](const PaType* type) -> std::uint32_t {
        const PaFunctionType* function = Function(type);
        return function ? function->NumberOfParameters() : 0;
    });
    KrSet(table.GetParameterType, +[](const PaType* type, std::uint32_t index) -> const PaType* {
        const PaFunctionType* function = Function(type);
        return function && index < function->NumberOfParameters() ? function->Parameter(index) : nullptr;
    });
    // The kinds continue CastType's numbering: 1 to 14 belong to debug information types, 15 to 18
    // to host types. A number from the other range gives null. Unlike CastType, this returns the
    // view itself.
    KrSet(table.CastHostType, +[](const DeHostType* type, std::uint32_t kind) -> const DeHostType* {
        if (!type) return nullptr;
        switch (kind) {
            case 15: return type->AsStringType();
            case 16: return type->AsFunctionType();
            case 17: return type->AsPointerType();
            case 18: return type->AsFileType();
            default: return nullptr;
        }
    });
    // Releases texts made by NewText. Type pointers from the other slots are borrowed and must not
    // be passed here.
    KrSet(table.Free, +[](void* block) { std::free(block); });
    KrSet(table.ParseTypeName, +[](const char* text, DkContextHandle* context) -> const PaType* {
        return text ? DeParseTypeName(text, ContextOf(context)) : nullptr;
    });
    KrSet(table.GetSymbolType, +[](const DuSymbol* symbol) -> const PaType* { return symbol ? symbol->GetType() : nullptr; });
    KrSet(table.GetSymbolValue, +[](const DuSymbol* symbol, DkContextHandle* context, DeValue* out) -> std::uint32_t {
        if (!symbol || !out) return kFailed;
        try {
            const DuContext& in = ContextOf(context);
            // A constant symbol has no location to read, so its value is taken directly; other
            // symbols are evaluated as an lvalue first. The output is assigned from the contents
            // as the last step, so an evaluation that throws leaves the caller's value as it was.
            DeValue value = symbol->AsConstantSymbol() ? DeConstantValue(*symbol, in) : DeSymbolLvalue(*symbol, in);
            *out = DeValue(value.Contents());
            return 0;
        } catch (const DeExprException& error) {
            // Evaluator code 12 is reported as 0xff9c, which lets the client tell it from the
            // general failure 0xffff.
            return error.Code() == 12 ? kNotAvailable : kFailed;
        }
    });
}
