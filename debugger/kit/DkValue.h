#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKernelFunctions.h"

// A value of the kernel's evaluator (the result of an expression, a variable, a macro
// argument) and the context it belongs to. Copies share one kernel value, freed with the last.
class DkValue {
public:
    // A new empty value in the current context.
    DkValue();
    // Takes the kernel value over.
    explicit DkValue(DkValueHandle* handle);
    static DkValue CreateRep() { return DkValue(); }

    // The target type and the macro language's host type; one of them is null.
    std::pair<const DkTypeHandle*, const DkHostTypeHandle*> GetType() const;
    bool IsTrue() const;
    bool HasLocation() const;
    bool GetLvalueLocation(DcLocation& location) const;
    std::string GetLocationText() const;
    std::uint16_t Assign(const DkValue& other) const;
    bool Equals(const DkValue& other) const;
    bool GetInteger(std::uint64_t* number = nullptr) const;
    // For macro functions, which may let these fail: the status -1 is thrown as a `short` when
    // the value is no integer, or no string.
    std::int64_t GetIntegerOrThrow() const;
    std::string ToString() const;
    bool GetLocation(DcLocation* location = nullptr) const;
    // Each replaces `out` by a fresh value first.
    std::uint16_t Member(std::uint32_t selector, DkValue& out) const;
    std::uint16_t Dereference(DkValue& out) const;
    std::uint16_t Element(std::uint32_t index, DkValue& out) const;
    std::uint16_t Cast(const DkTypeHandle* type, DkValue& out) const;
    static std::uint16_t AtLocation(const DcLocation& location, const DkTypeHandle* type, DkValue& out);
    // Kinds 1 to 7 as given, any other as 0.
    std::uint16_t Format(std::string& text, std::uint32_t kind, bool flag) const;
    // Formats 0 to 6 as given, any other replaced by the extra word, whose low byte is the flag.
    std::uint16_t FormatAs(std::string& text, std::uint32_t format, std::uint32_t kind, std::uint32_t extra) const;
    std::uint16_t SetSigned(std::int64_t number) const;
    std::uint16_t SetInteger(std::uint64_t number) const;
    std::uint16_t SetText(const std::string& text) const;
    void CopyFrom(const DkValue& other) const;

    DkValueHandle* GetHandle() const { return rep_ ? rep_->handle : nullptr; }
    const DkContext& GetContext() const { return rep_->context; }
    void SetContext(const DkContext& context) { rep_->context = context; }

private:
    struct Rep {
        DkValueHandle* handle = nullptr;
        DkContext context;
        ~Rep();
    };
    std::shared_ptr<Rep> rep_;
};

// A compiled expression. Copies share it; it is freed with the last copy.
class DkExpression {
public:
    DkExpression() = default;
    // The kernel's status; the error text (also on success) when asked for.
    std::uint16_t CompileIn(const std::string& text, const DkContext& context, bool report, std::string* error = nullptr);
    std::uint16_t Compile(const std::string& text, bool report, std::string* error = nullptr) {
        return CompileIn(text, DkContext(), report, error);
    }
    // 0xffff when not compiled; `value` is a fresh value of the context otherwise.
    std::uint16_t EvaluateIn(DkValue& value, const DkContext& context, bool report, std::string* error = nullptr,
                             bool noSideEffects = false, bool wholeProgram = false) const;
    std::uint16_t Evaluate(DkValue& value, bool report, std::string* error = nullptr) const {
        return EvaluateIn(value, DkContext(), report, error);
    }
    bool IsCompiled() const { return rep_ && rep_->compiled; }

private:
    struct Rep {
        DkExpressionHandle* handle = nullptr;
        bool compiled = false;
        ~Rep();
    };
    std::shared_ptr<Rep> rep_;
};
