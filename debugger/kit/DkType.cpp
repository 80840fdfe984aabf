/*
 * Forwards each question about a type to the kernel with the handle the object carries. The typed
 * views come from asking the kernel to cast that handle to a kind code; a failed cast leaves a
 * view without a handle, and queries on it then return a neutral answer such as zero or null. The
 * display descriptions and their iterators differ from types in that they own kernel objects:
 * descriptions share one by reference count, iterators clone theirs.
 */
#include "debugger/kit/DkType.h"

#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkTypeDescription.h"
#include "debugger/kit/DkValue.h"

namespace {

// The kernel's kind codes of C types and of host types.
enum : std::uint32_t {
    // The codes count on from 1 in a single run, so kPointer is 7 and kHostString is 15. An entry
    // added or moved in the middle would shift every later code passed to the kernel.
    kData = 1,
    kScalar,
    kInteger,
    kEnum,
    kFloat,
    kTarget,
    kPointer,
    kAggregate,
    kArray,
    kStructure,
    kStruct,
    kUnion,
    kFunction,
    kVoid,
    kHostString,
    kHostFunction,
    kHostPointer,
    kHostFile,
};

// The last basic target-value type identifier; anything else is reported as the one after it.
constexpr std::int32_t kLastBasicType = 22;

const DkKernelFunctions_1* Kernel() { return DkKernelTable(); }

// What a kernel slot answers for a C type, or `none` without a type or a kernel.
template <class Result, class Slot, class... Args>
Result Ask(const DkTypeHandle* type, Slot slot, Result none, Args... args) {
    // A view whose cast failed stops here, so the kernel is never asked about a null type.
    if (!type || !Kernel()) return none;
    return (Kernel()->*slot)(type, args...);
}

// The slot is a pointer to a table member that itself holds a function pointer, so the entry is
// read from the table at the moment of the call.
const DkTypeHandle* TypeSlot(const DkTypeHandle* type, const DkTypeHandle* (*DkKernelFunctions_1::*slot)(const DkTypeHandle*)) {
    return Ask<const DkTypeHandle*>(type, slot, nullptr);
}

}  // namespace

const DkTypeHandle* DkType::Cast(std::uint32_t code) const {
    return type_ && Kernel() ? Kernel()->CastType(type_, code) : nullptr;
}
const DkHostTypeHandle* DkType::CastHost(std::uint32_t code) const {
    return hostType_ && Kernel() ? Kernel()->CastHostType(hostType_, code) : nullptr;
}

// No cast is needed here: a host type already has a null C handle and so gives a C type without
// one. AsHostType relies on the same rule the other way round.
DkCType DkType::AsCType() const { return DkCType(type_); }
DkDataType DkType::AsDataType() const { return DkDataType(Cast(kData)); }
DkScalarType DkType::AsScalarType() const { return DkScalarType(Cast(kScalar)); }
DkIntegerType DkType::AsIntegerType() const { return DkIntegerType(Cast(kInteger)); }
DkEnumType DkType::AsEnumType() const { return DkEnumType(Cast(kEnum)); }
DkFloatType DkType::AsFloatType() const { return DkFloatType(Cast(kFloat)); }
DkTargetType DkType::AsTargetType() const { return DkTargetType(Cast(kTarget)); }
DkPointerType DkType::AsPointerType() const { return DkPointerType(Cast(kPointer)); }
DkAggregateType DkType::AsAggregateType() const { return DkAggregateType(Cast(kAggregate)); }
DkArrayType DkType::AsArrayType() const { return DkArrayType(Cast(kArray)); }
DkStructureType DkType::AsStructureType() const { return DkStructureType(Cast(kStructure)); }
DkStructType DkType::AsStructType() const { return DkStructType(Cast(kStruct)); }
DkUnionType DkType::AsUnionType() const { return DkUnionType(Cast(kUnion)); }
DkFunctionType DkType::AsFunctionType() const { return DkFunctionType(Cast(kFunction)); }
DkVoidType DkType::AsVoidType() const { return DkVoidType(Cast(kVoid)); }
DkHostType DkType::AsHostType() const { return DkHostType(hostType_); }
DkHostStringType DkType::AsHostStringType() const { return DkHostStringType(CastHost(kHostString)); }
DkHostFunctionType DkType::AsHostFunctionType() const { return DkHostFunctionType(CastHost(kHostFunction)); }
DkHostPointerType DkType::AsHostPointerType() const { return DkHostPointerType(CastHost(kHostPointer)); }
DkHostFileType DkType::AsHostFileType() const { return DkHostFileType(CastHost(kHostFile)); }

void DkType::GetName(std::string& name) const {
    // Clearing first means that a missing kernel or type leaves an empty name and not the caller's
    // old text.
    name.clear();
    if (!Kernel()) return;
    if (type_)
        name = DkTakeKernelText(Kernel()->TypeToString(type_));
    else if (hostType_)
        name = DkTakeKernelText(Kernel()->TypeName(hostType_));
}

// The kernel's object passes to the returned description, which frees it with its last copy.
DkTypeDescription DkType::GetDescription() const {
    return DkTypeDescription(type_ && Kernel() ? Kernel()->GetTypeDescription(type_) : nullptr);
}

DkCType::DkCType(const std::string& text, const DkContext& context)
    : DkCType(Kernel() ? Kernel()->ParseTypeName(text.c_str(), context.GetHandle()) : nullptr) {}

// Only the resulting handle is kept, so a later change of the kernel's current context does not
// parse the name again.
DkCType::DkCType(const std::string& text)
    : DkCType(Kernel() ? Kernel()->ParseTypeName(text.c_str(), Kernel()->GetCurrentContext()) : nullptr) {}

DkPointerType DkCType::GetPointerType() const { return DkPointerType(TypeSlot(CHandle(), &DkKernelFunctions_1::GetPointerType)); }

// Zero is also the answer without a handle, so test GetHandle before taking it for a real size.
std::uint64_t DkDataType::GetSize() const { return Ask<std::uint64_t>(CHandle(), &DkKernelFunctions_1::GetTypeSize, 0); }

std::uint32_t DkScalarType::GetAttribute25() const {
    // The answer passes through an 8-bit result before it is widened, so it lies between 0 and
    // 255.
    return Ask<std::uint8_t>(CHandle(), &DkKernelFunctions_1::GetScalarCType, 0);
}

// A missing type or kernel gives -1, which ends up with the unknown codes: 5 stays 5, while -1 and
// 30 both become 23.
std::uint32_t DkScalarType::GetAttribute26() const {
    const std::int32_t code = Ask<std::int32_t>(CHandle(), &DkKernelFunctions_1::GetScalarSignedness, -1);
    return code >= 0 && code <= kLastBasicType ? static_cast<std::uint32_t>(code) : kLastBasicType + 1;
}

DkCType DkPointerType::GetTargetType() const { return DkCType(TypeSlot(CHandle(), &DkKernelFunctions_1::GetPointerTarget)); }
DkIntegerType DkPointerType::GetIntegerType() const {
    return DkIntegerType(TypeSlot(CHandle(), &DkKernelFunctions_1::GetPointerIndexType));
}

DkCType DkArrayType::GetElementType() const { return DkCType(TypeSlot(CHandle(), &DkKernelFunctions_1::GetArrayElement)); }
std::uint64_t DkArrayType::GetElementCount() const {
    return Ask<std::uint64_t>(CHandle(), &DkKernelFunctions_1::GetArrayLength, 0);
}

void DkStructureType::GetTagName(std::string& tag) const {
    tag = DkTakeKernelText(Ask<char*>(CHandle(), &DkKernelFunctions_1::GetStructTag, nullptr));
}
// Without a handle the count is 0, so a loop bounded by it asks for no members. The member readers
// pass their index on as given and rely on such a bound.
std::uint32_t DkStructureType::GetMemberCount() const {
    return Ask<std::uint32_t>(CHandle(), &DkKernelFunctions_1::GetMemberCount, 0);
}
DkCType DkStructureType::GetMemberType(std::uint32_t index) const {
    return DkCType(Ask<const DkTypeHandle*>(CHandle(), &DkKernelFunctions_1::GetMemberType, nullptr, index));
}
void DkStructureType::GetMemberName(std::string& name, std::uint32_t index) const {
    name = DkTakeKernelText(Ask<char*>(CHandle(), &DkKernelFunctions_1::GetMemberName, nullptr, index));
}
std::uint64_t DkStructureType::GetMemberOffset(std::uint32_t index) const {
    return Ask<std::uint64_t>(CHandle(), &DkKernelFunctions_1::GetMemberOffset, 0, index);
}

DkCType DkFunctionType::GetReturnType() const { return DkCType(TypeSlot(CHandle(), &DkKernelFunctions_1::GetReturnType)); }
std::uint32_t DkFunctionType::GetParameterCount() const {
    return Ask<std::uint32_t>(CHandle(), &DkKernelFunctions_1::GetParameterCount, 0);
}
DkCType DkFunctionType::GetParameterType(std::uint32_t index) const {
    return DkCType(Ask<const DkTypeHandle*>(CHandle(), &DkKernelFunctions_1::GetParameterType, nullptr, index));
}

// Runs when the last description sharing this Rep goes away.
DkTypeDescription::Rep::~Rep() {
    if (description && Kernel()) Kernel()->Free(description);
}

DkTypeDescription::DkTypeDescription(DkTypeDisplayHandle* description) {
    // Null creates no Rep, so GetHandle answers null and there is nothing to free later.
    if (!description) return;
    rep_ = std::make_shared<Rep>();
    rep_->description = description;
}

// The context handed over is the value's own, not the kernel's current one. A missing description
// or value gives an iterator that has no element from the start.
DkMacroIterator DkTypeDescription::NewIterator(const DkValue& value) const {
    if (!GetHandle() || !value.GetHandle() || !Kernel()) return DkMacroIterator();
    return DkMacroIterator(Kernel()->NewMacroIterator(GetHandle(), value.GetHandle(), value.GetContext().GetHandle()));
}

DkMacroIterator::DkMacroIterator(const DkMacroIterator& other)
    : iterator_(other.iterator_ && Kernel() ? Kernel()->CloneMacroIterator(other.iterator_) : nullptr) {}

DkMacroIterator& DkMacroIterator::operator=(const DkMacroIterator& other) {
    if (this == &other) return *this;
    // The clone is taken before the old iterator is freed. Assigning from an empty iterator leaves
    // this one empty, and a handle read earlier through GetHandle is no longer valid afterwards.
    DkMacroIteratorHandle* copy = other.iterator_ && Kernel() ? Kernel()->CloneMacroIterator(other.iterator_) : nullptr;
    if (iterator_ && Kernel()) Kernel()->FreeMacroIterator(iterator_);
    iterator_ = copy;
    return *this;
}

DkMacroIterator::~DkMacroIterator() {
    if (iterator_ && Kernel()) Kernel()->FreeMacroIterator(iterator_);
}

// The kernel reports the end, so its answer is inverted. A walk tests HasElement, reads with Deref
// and then calls Next.
bool DkMacroIterator::HasElement() const {
    return iterator_ && Kernel() && Kernel()->MacroIteratorAtEnd(iterator_) == 0;
}

// This can be const although it advances, because the position lives in the kernel's object and
// the member here is only its handle.
void DkMacroIterator::Next() const {
    if (iterator_ && Kernel()) Kernel()->MacroIteratorNext(iterator_);
}

std::uint16_t DkMacroIterator::Deref(DkValue& out) const {
    if (!iterator_ || !Kernel()) return kDkFailed;
    // The caller's value is replaced before the kernel is asked, so a failed read does not bring
    // the old contents back. Without an iterator the function has already returned and the value
    // is untouched.
    out = DkValue();
    return DkStatus(Kernel()->MacroIteratorDeref(iterator_, out.GetHandle()));
}
