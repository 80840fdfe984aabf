/*
 * Wraps the kernel's evaluator: a text is compiled, evaluated into a value, and the value is then
 * read, changed, formatted or followed to its members and elements. Compiling fills a shared
 * record with the kernel's handle, and evaluation goes ahead only when that record is marked
 * compiled. Value operations check the handle and the kernel table before calling, and many pass
 * the value's context along. A status of 0 means success; 0xffff is also what a method returns
 * when it can't make the call. Copies share one record, so a change through one shows in the
 * others.
 */
#include "debugger/kit/DkValue.h"

#include "debugger/kit/DkKit.h"

namespace {

const DkKernelFunctions_1* Kernel() { return DkKernelTable(); }

constexpr std::uint16_t kFailed = 0xffff;
constexpr std::size_t kErrorBuffer = 512;

// Keeps the low 16 bits: a kernel status of 0xffffffff becomes 0xffff, equal to kFailed.
std::uint16_t Status(std::uint32_t status) { return static_cast<std::uint16_t>(status); }

}  // namespace

DkValue::Rep::~Rep() {
    if (handle && Kernel()) Kernel()->FreeValue(handle);
}

// Without a kernel table the record still exists but its handle is null, so the context can be
// read while the operations fail.
DkValue::DkValue() : DkValue(Kernel() ? Kernel()->NewValue() : nullptr) {}

DkValue::DkValue(DkValueHandle* handle) : rep_(std::make_shared<Rep>()) { rep_->handle = handle; }

std::pair<const DkTypeHandle*, const DkHostTypeHandle*> DkValue::GetType() const {
    const DkTypeHandle* type = nullptr;
    const DkHostTypeHandle* host = nullptr;
    if (GetHandle() && Kernel()) Kernel()->GetValueType(GetHandle(), &type, &host);
    return {type, host};
}

bool DkValue::IsTrue() const { return GetHandle() && Kernel() && Kernel()->ValueIsTrue(GetHandle()) != 0; }
bool DkValue::HasLocation() const { return GetHandle() && Kernel() && Kernel()->ValueHasLocation(GetHandle()) != 0; }

bool DkValue::GetLvalueLocation(DcLocation& location) const {
    DkLocationRecord record{};
    if (!GetHandle() || !Kernel() || !Kernel()->GetValueLvalueLocation(GetHandle(), &record)) return false;
    location = DcLocation(record.zone, record.address);
    return true;
}

std::string DkValue::GetLocationText() const {
    char text[kErrorBuffer] = {};
    if (GetHandle() && Kernel()) Kernel()->GetValueLocationText(GetHandle(), text, sizeof text);
    return text;
}

std::uint16_t DkValue::Assign(const DkValue& other) const {
    // The handle test must come before GetContext, which follows the shared record without
    // checking it.
    if (!GetHandle() || !other.GetHandle() || !Kernel()) return kFailed;
    return Status(Kernel()->AssignValue(GetHandle(), other.GetHandle(), GetContext().GetHandle()));
}

bool DkValue::Equals(const DkValue& other) const {
    return GetHandle() && other.GetHandle() && Kernel() &&
           Kernel()->CompareValues(GetHandle(), other.GetHandle(), GetContext().GetHandle()) != 0;
}

bool DkValue::GetInteger(std::uint64_t* number) const {
    std::uint64_t value = 0;
    if (!GetHandle() || !Kernel() || !Kernel()->GetValueInteger(GetHandle(), &value)) return false;
    // Written only on success. A null pointer turns the call into a plain test for an integer,
    // which is how ToString uses it.
    if (number) *number = value;
    return true;
}

bool DkValue::GetLocation(DcLocation* location) const {
    DkLocationRecord record{};
    if (!GetHandle() || !Kernel() || !Kernel()->GetValueLocation(GetHandle(), &record)) return false;
    if (location) *location = DcLocation(record.zone, record.address);
    return true;
}

std::uint16_t DkValue::Member(std::uint32_t selector, DkValue& out) const {
    // The old value is dropped before this one is read, so `out` must be a different object from
    // this one. It may be a copy sharing the same kernel value, because only its own reference is
    // replaced.
    out = DkValue();
    if (!GetHandle() || !Kernel()) return kFailed;
    return Status(Kernel()->GetMemberValue(GetHandle(), selector, out.GetHandle(), GetContext().GetHandle()));
}

std::uint16_t DkValue::Dereference(DkValue& out) const {
    out = DkValue();
    if (!GetHandle() || !Kernel()) return kFailed;
    return Status(Kernel()->DereferenceValue(GetHandle(), out.GetHandle(), GetContext().GetHandle()));
}

std::uint16_t DkValue::Element(std::uint32_t index, DkValue& out) const {
    out = DkValue();
    if (!GetHandle() || !Kernel()) return kFailed;
    return Status(Kernel()->SubscriptValue(GetHandle(), index, out.GetHandle(), GetContext().GetHandle()));
}

std::uint16_t DkValue::Cast(const DkTypeHandle* type, DkValue& out) const {
    out = DkValue();
    if (!GetHandle() || !Kernel()) return kFailed;
    return Status(Kernel()->CastValue(GetHandle(), type, out.GetHandle()));
}

std::uint16_t DkValue::AtLocation(const DcLocation& location, const DkTypeHandle* type, DkValue& out) {
    out = DkValue();
    if (!Kernel()) return kFailed;
    const DkLocationRecord record = location.Record();
    return Status(Kernel()->SetValueAtLocation(&record, type, out.GetHandle()));
}

std::uint16_t DkValue::Format(std::string& text, std::uint32_t kind, bool flag) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    char* shown = nullptr;
    const std::uint16_t status = Status(Kernel()->FormatValue(GetHandle(), kind >= 1 && kind <= 7 ? kind : 0, flag,
                                                              GetContext().GetHandle(), &shown));
    // Copied before the kernel's buffer is freed; with no buffer the text becomes empty, whatever
    // the status.
    text = shown ? shown : "";
    if (shown) Kernel()->FreeArray(shown);
    return status;
}

std::uint16_t DkValue::FormatAs(std::string& text, std::uint32_t format, std::uint32_t kind,
                                std::uint32_t extra) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    char* shown = nullptr;
    // Format 9 with extra 0x141 sends code 0x141 and flag 0x41; format 3 with the same extra sends
    // code 3 and flag 0x41.
    const std::uint32_t code = format <= 6 ? format : extra;
    const std::uint16_t status = Status(Kernel()->FormatValueAs(GetHandle(), code, kind >= 1 && kind <= 7 ? kind : 0,
                                                                extra & 0xff, GetContext().GetHandle(), &shown));
    text = shown ? shown : "";
    if (shown) Kernel()->FreeArray(shown);
    return status;
}

std::int64_t DkValue::GetIntegerOrThrow() const {
    std::uint64_t number = 0;
    if (!GetInteger(&number)) throw static_cast<short>(-1);
    return static_cast<std::int64_t>(number);
}

std::string DkValue::ToString() const {
    // A string is the value of a host type; a number formats as text too, but is no string.
    std::string text;
    // Tested left to right: no host type, an integer, or a failed formatting throws, and Format
    // runs only once the first two tests have passed.
    if (GetType().second == nullptr || GetInteger() || Format(text, 0, false) != 0) throw static_cast<short>(-1);
    return text;
}

std::uint16_t DkValue::SetSigned(std::int64_t number) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    const auto bits = static_cast<std::uint64_t>(number);
    // The kernel takes the number in two halves: -2 goes as low 0xfffffffe and high 0xffffffff.
    Kernel()->SetValueSigned(GetHandle(), static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
    return 0;
}

std::uint16_t DkValue::SetInteger(std::uint64_t number) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    Kernel()->SetValueInteger(GetHandle(), number);
    return 0;
}

std::uint16_t DkValue::SetText(const std::string& text) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    Kernel()->SetValueString(GetHandle(), text.c_str());
    return 0;
}

void DkValue::CopyFrom(const DkValue& other) const {
    if (GetHandle() && other.GetHandle() && Kernel()) Kernel()->CopyValue(GetHandle(), other.GetHandle());
}

DkExpression::Rep::~Rep() {
    if (handle && Kernel()) Kernel()->FreeCompiledExpression(handle);
}

std::uint16_t DkExpression::CompileIn(const std::string& text, const DkContext& context, bool report,
                                      std::string* error) {
    // A new record, not a reset one: other copies keep the expression they share, and this object
    // counts as not compiled if the kernel is absent or refuses the text.
    rep_ = std::make_shared<Rep>();
    if (!Kernel()) return kFailed;
    char buffer[kErrorBuffer] = {};
    // The kernel writes the handle straight into the record, so a handle stored there is freed
    // with it, even after a failing status.
    const std::uint16_t status = Status(Kernel()->CompileExpression(text.c_str(), &rep_->handle, context.GetHandle(),
                                                                    report, error ? buffer : nullptr,
                                                                    error ? sizeof buffer : 0));
    if (error) *error = buffer;
    rep_->compiled = status == 0;
    return status;
}

std::uint16_t DkExpression::EvaluateIn(DkValue& value, const DkContext& context, bool report, std::string* error,
                                       bool noSideEffects, bool wholeProgram) const {
    // On this path `value` and `error` stay untouched.
    if (!IsCompiled() || !Kernel()) return kFailed;
    value = DkValue();
    // Set on the fresh record, so copies of the caller's former value keep their context; later
    // Member or Assign calls on the result use this one.
    value.SetContext(context);
    char buffer[kErrorBuffer] = {};
    // The bits are independent: report together with wholeProgram gives 1 | 4 = 5.
    const std::uint32_t flags = (report ? 1u : 0u) | (noSideEffects ? 2u : 0u) | (wholeProgram ? 4u : 0u);
    const std::uint16_t status = Status(Kernel()->EvaluateExpression(rep_->handle, value.GetHandle(), context.GetHandle(),
                                                                     flags, error ? buffer : nullptr,
                                                                     error ? sizeof buffer : 0));
    if (error) *error = buffer;
    return status;
}
