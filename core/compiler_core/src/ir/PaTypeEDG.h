#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/compiler_core/src/ir/PaType.h"

namespace fe {
struct TypeRecord;
struct FieldRecord;
struct Entity;
}  // namespace fe

namespace quillc {

// The factory of type handles and the process-wide settings the type model reads.
class PaAllTypesEDG {
public:
    // The handle of a front-end type record, null for null. Every operation that answers a
    // type goes through here, so one record always gives the same handle.
    static PaType* Create(const fe::TypeRecord* record);

    // Registers a fixed-point class's handle with the type mapping under the class's name.
    static void InsertFixedPointType(const fe::TypeRecord* record, PaFixedPointType* handle);

    // The memory a pointer to a data type without a memory attribute points into (255: none).
    static void SetDefaultDataMemory(std::uint8_t memory);
    static std::uint8_t DefaultDataMemory();

    // The target's answer whether pointer type `from` converts to `to` (the flag word is
    // zeroed by the caller). Without a query every conversion is refused.
    using PointerConversionQuery = std::function<bool(const PaPointerType& from, const PaType& to,
                                                      std::uint32_t& flags)>;
    static void SetPointerConversionQuery(PointerConversionQuery query);
    static bool PointerConverts(const PaPointerType& from, const PaType& to);

    // The shift-count type made at set-up.
    static void SetShiftCountType(PaIntegerType* type);
};

// The bit numbers of the target type attributes by registry index: for each index the bit used
// on data types and the bit used on function types, -1 where the attribute does not apply.
// Indices 0 to 3 are the function kinds interrupt, monitor, trap and task.
class PaTypeAttributeRegistry {
public:
    static void Set(int index, int dataBit, int functionBit);
    // One column of an entry, the other kept (a keyword registered for data and for functions).
    static void SetDataBit(int index, int bit);
    static void SetFunctionBit(int index, int bit);
    // -1 for an index outside the registry or an attribute without that meaning.
    static int DataBit(int index);
    static int FunctionBit(int index);
    static void Clear();
};

// The strict order of types used for map keys.
bool type_less(const fe::TypeRecord* a, const fe::TypeRecord* b, bool strict);

struct PaTypeOrder {
    static bool Less(const PaType* a, const PaType* b);
    // The type order when both sides are present, else pointer order.
    bool operator()(const PaType* a, const PaType* b) const;
};

// Finds the pointer-to-member type a visit reaches.
class PaPtrToMemberDetector : public PaTypeVisitor {
public:
    void VisitInteger(PaIntegerType&) override {}
    void VisitEnum(PaEnumType&) override {}
    void VisitFloat(PaFloatType&) override {}
    void VisitFixedPoint(PaFixedPointType&) override {}
    void VisitPointer(PaPointerType&) override {}
    void VisitArray(PaArrayType&) override {}
    void VisitStruct(PaStructType&) override {}
    void VisitUnion(PaUnionType&) override {}
    void VisitFunction(PaFunctionType&) override {}
    void VisitVoid(PaVoidType&) override {}
    void VisitPtrToMember(PaPtrToMemberType& type) override { found_ = &type; }

    PaPtrToMemberType* Found() const { return found_; }

private:
    PaPtrToMemberType* found_ = nullptr;
};

PaPtrToMemberType* PaPtrToMemberOf(PaType* type);

PaIntegerType* PaShiftCountType();

// The object writer's code of a basic-type code (0 to 16), -1 for any other.
int PaObjectBasicTypeCode(int basicCode);

// Accessors over one member record of a structure, for the output generator and the symbols.
PaType* PaFieldType(const PaStructureType& owner, const fe::FieldRecord& field);
std::string PaFieldName(const fe::FieldRecord& field);
bool PaFieldIsBitfield(const fe::FieldRecord& field);
std::uint64_t PaFieldByteOffset(const fe::FieldRecord& field);
std::uint64_t PaFieldBitOffset(const fe::FieldRecord& field);
unsigned PaFieldBitWidth(const fe::FieldRecord& field);
// 1 or 2 from the two low bits of the access byte, else 0.
int PaFieldAccess(const fe::FieldRecord& field);
bool PaFieldIsMember(const fe::FieldRecord& field);
// A compiler-made member named "__vptr".
bool PaFieldIsVirtualTablePointer(const fe::FieldRecord& field);

// Walks the members of a class record; compiler-made members only when asked for.
class PaFieldIterator {
public:
    PaFieldIterator(const fe::TypeRecord* classRecord, bool withGenerated);
    bool AtEnd() const { return current_ == nullptr; }
    const fe::FieldRecord* Current() const { return current_; }
    void Next();

private:
    void SkipGenerated();

    const fe::FieldRecord* current_;
    bool withGenerated_;
};

// The type of parameter `index` as the function's body sees it: a parameter declared as an
// array (its entry's flag bit 1) is an array of what its adjusted pointer type points to.
PaType* PaParameterType(const PaFunctionType& function, std::size_t index);

// The entity's name; "<unnamed>" when the front end generated it.
std::string PaEntityName(const fe::Entity& entity);

// The memory a pointer to int gets by default, computed once.
std::uint8_t PaDefaultDataMemory();

}  // namespace quillc
