/*
 * Reads the target library's requests by letting the kernel evaluate C symbols and expressions.
 * ReadOperation fetches the request number, and Block then turns an expression into a structure
 * whose members are read and assigned by index. Each step of the kernel's chain of calls is
 * checked, and the first failure ends it.
 */
#include "debugger/plugins/libsupport/DlsKernelRequestReader.h"

#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkValue.h"

namespace {

constexpr std::uint16_t kOk = 0;

class KernelBlock : public DlsParameterBlock {
public:
    explicit KernelBlock(DkValue structure) : structure_(std::move(structure)) {}

    // The kernel gives the number as unsigned bits, and the cast reads them as signed, so 64
    // one-bits become -1. `value` is untouched on failure.
    bool Integer(int member, std::int64_t& value) override {
        DkValue field;
        std::uint64_t number = 0;
        if (!Member(member, field) || !field.GetInteger(&number)) return false;
        value = static_cast<std::int64_t>(number);
        return true;
    }
    bool Location(int member, DcLocation& location) override {
        DkValue field;
        return Member(member, field) && field.GetLocation(&location);
    }
    // A member that cannot be read answers false, just like one that is zero.
    bool IsTrue(int member) override {
        DkValue field;
        return Member(member, field) && field.IsTrue();
    }
    bool Assign(int member, std::int64_t value) override {
        DkValue field;
        return Member(member, field) && AssignTo(field, value);
    }
    // Writes through a pointer member to what it points at, whereas Assign changes the member
    // itself.
    bool AssignPointee(int member, std::int64_t value) override {
        DkValue field, pointee;
        return Member(member, field) && field.Dereference(pointee) == kOk && AssignTo(pointee, value);
    }

private:
    bool Member(int member, DkValue& field) const {
        // A negative index is refused before the cast, which would turn it into a huge unsigned
        // one.
        return member >= 0 && structure_.Member(static_cast<std::uint32_t>(member), field) == kOk;
    }
    // The evaluator converts the signed constant to the destination's own type.
    static bool AssignTo(const DkValue& destination, std::int64_t value) {
        DkValue constant;
        return constant.SetSigned(value) == kOk && destination.Assign(constant) == kOk;
    }

    DkValue structure_;
};

}  // namespace

// Missing means that there is no such symbol, Unreadable that it exists but gave no integer.
// `value` is set only for Read.
DlsRequestReader::Operation DlsKernelRequestReader::ReadOperation(std::int64_t& value) {
    const DkCVariableSymbol operation("operation", DkContext::GetCurrentContext());
    if (!operation.GetHandle()) return Operation::Missing;
    DkValue contents;
    std::uint64_t number = 0;
    if (operation.GetValue(contents) != kOk || !contents.GetInteger(&number)) return Operation::Unreadable;
    value = static_cast<std::int64_t>(number);
    return Operation::Read;
}

// The expression must yield a pointer, as the block wraps what it points at. Compiling and
// evaluating use the same captured context; a failure in any step gives a null pointer.
std::unique_ptr<DlsParameterBlock> DlsKernelRequestReader::Block(const char* expression) {
    const DkContext current;
    DkExpression compiled;
    DkValue pointer, structure;
    if (compiled.CompileIn(expression, current, false) != kOk || compiled.EvaluateIn(pointer, current, false) != kOk ||
        pointer.Dereference(structure) != kOk)
        return nullptr;
    return std::make_unique<KernelBlock>(structure);
}

std::uint32_t DlsTargetIntBytes() {
    const DkContext current;
    DkExpression compiled;
    DkValue size;
    std::uint64_t bytes = 0;
    // A size above 8 counts as a failed evaluation and gives 0.
    if (compiled.CompileIn("sizeof(int)", current, false) != kOk || compiled.EvaluateIn(size, current, false) != kOk ||
        !size.GetInteger(&bytes) || bytes > 8)
        return 0;
    return static_cast<std::uint32_t>(bytes);
}
