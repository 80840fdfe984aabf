/*
 * Evaluates hand-built expression trees against types that a test describes itself, with no
 * program or debug file behind them. The fixture's constructor binds the processor, derives debug
 * types from the descriptor's basic types, builds pointers on them and then starts a session; the
 * destructor takes this down again. Tests put trees together with the free builder functions and
 * pass them to Eval for a value or to Code for an error, both running in the fixture's one scope.
 * The processor binding and the basic type source are process-wide and point into the fixture, so
 * two fixtures must not be alive at once.
 */
#pragma once
// The evaluator over the SAM8 processor descriptor's target types (char 8 bits, short and int 16,
// long 32, long long 64, the floating types 32; big-endian images) and debug types a test
// describes, with an empty debug information and a context without a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeNameOps.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"
#include "debugger/procdesc/TdTargetTypes.h"

namespace expr_test {

// A debug type as a test describes it.
struct TypeImpl : FakeTypeImpl {
    int code = 0;
    bool isSigned = false;
    // Not owned, like index below; both stay null unless a test sets them, so the type has no
    // element by default.
    const dbginfo::PaDataType* element = nullptr;
    const dbginfo::PaIntegerType* index = nullptr;
    std::string text;  // the type's display text
    int CType() const override { return code; }
    void Print(std::ostream& stream, std::uint32_t) const override { stream << text; }
    bool IsSigned() const override { return isSigned; }
    const dbginfo::PaDataType* Element() const override { return element; }
    const dbginfo::PaIntegerType* Index() const override { return index; }
};

// The memory attribute that Pointer() gives to the pointer types it sets up.
constexpr std::uint16_t kNear = 38;

class ExprFixture : public ::testing::Test {
protected:
    ExprFixture() {
        TdFillTypeSlots(processor);
        SsBindProxyProcessor(&processor);
        for (int code = 1; code <= 16; ++code) {
            // References to std::map elements survive later insertions, so the type made below can
            // keep this address while the loop goes on filling the map.
            TypeImpl& impl = impls[code];
            const SsAbstractType* target = TdBasicType(code);
            impl.code = code;
            impl.isSigned = target->IsSigned();
            // Rounds up to whole bytes: 16 bits give 23 / 8 = 2.
            impl.size = (target->BitCount() + 7) / 8;
            if (code >= 12 && code <= 14)
                types[code] = std::make_unique<dbginfo::PaFloatType>(&impl);
            else
                types[code] = std::make_unique<dbginfo::PaIntegerType>(&impl);
        }
        // Needs the loop above to have finished: Basic and Integer look codes up with at(), which
        // throws for a missing one.
        Pointer(intPointerImpl, Basic(6));
        Pointer(charPointerImpl, Basic(1));
        Pointer(voidPointerImpl, voidType);
        voidImpl.size = 1;
        // The lambda captures this, so the destructor has to remove it. Codes outside 1 to 16
        // yield null.
        DeSetBasicTypeSource([this](std::int32_t code) -> const dbginfo::PaType* {
            const auto found = types.find(code);
            return found == types.end() ? nullptr : found->second.get();
        });
        InitDebugInfo();
        DeStartSession();
    }
    ~ExprFixture() override {
        // Macro symbols would otherwise carry over into the next test and hide its names. The
        // processor is unbound last, after the session and debug information are gone.
        DeClearMacroSymbols();
        DeEndSession();
        FreeDebugInfo();
        DeSetBasicTypeSource(nullptr);
        SsBindProxyProcessor(nullptr);
    }

    const dbginfo::PaType& Basic(int code) const { return *types.at(code); }
    // The cast is unchecked: codes 12 to 14 are floating types and must not be asked for here.
    const dbginfo::PaIntegerType& Integer(int code) const {
        return static_cast<const dbginfo::PaIntegerType&>(*types.at(code));
    }
    // Makes impl describe a 2-byte pointer to the given type, indexed by int. Just the address of
    // the target type is kept, so that type must outlive impl.
    void Pointer(TypeImpl& impl, const dbginfo::PaType& to) {
        impl.memoryAttribute = kNear;
        impl.ref = &to;
        impl.size = 2;
        impl.index = &Integer(6);
    }

    // The tree's value, or the error code it raises (-1 when none).
    int Code(const DeOperator& tree) {
        try {
            DeValue value;
            tree.Evaluate(value, scope);
        } catch (const DeExprException& error) {
            return error.Code();
        }
        return -1;
    }
    DeValue Eval(const DeOperator& tree) {
        DeValue value;
        tree.Evaluate(value, scope);
        return value;
    }
    // The value as a signed number of its type's width.
    std::int64_t Signed(const DeValue& value) {
        const DeTargetDatum datum = value.TargetDatum();
        const unsigned bits = datum.Value().Type()->BitCount();
        std::uint64_t raw = datum.AsUnsigned64();
        if (bits < 64) {
            raw &= (std::uint64_t{1} << bits) - 1;
            // Extends the sign for signed types alone: a 16-bit 0xFFFE is -2 when signed and 65534
            // when unsigned. Unsigned 64-bit values from 2^63 up still come out negative through
            // the final cast.
            if (datum.Value().Type()->IsSigned() && (raw >> (bits - 1)) & 1) raw |= ~std::uint64_t{0} << bits;
        }
        return static_cast<std::int64_t>(raw);
    }

    DbProcFunctions_1 processor{};
    // Declared before the types that point into it, so it is destroyed after them; the void and
    // pointer members below keep the same order.
    std::map<int, TypeImpl> impls;
    std::map<int, std::unique_ptr<dbginfo::PaType>> types;
    TypeImpl voidImpl, intPointerImpl, charPointerImpl, voidPointerImpl;
    dbginfo::PaVoidType voidType{&voidImpl};
    dbginfo::PaPointerType intPointer{&intPointerImpl}, charPointer{&charPointerImpl}, voidPointer{&voidPointerImpl};
    // Built on a context with a null remapper and shared by all evaluations of a test, so a
    // setting changed on it stays in force until the test ends.
    DeEvalScope scope = DeEvalScope::ForContext(DuContext(GeRcPtr<DuRemapper>()));
};

// Tree builders.
inline DeOperatorPtr Int(const std::string& text) {
    // The length is tested first so that text[1] exists. "0x1F" is not decimal; "0" and "017"
    // count as decimal.
    const bool decimal = text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X');
    return std::make_unique<DeIntegerOp>(text, decimal);
}
inline DeOperatorPtr Lit(std::int64_t value) {
    // A negative number becomes a negation node around a positive literal, as C would parse it.
    // The smallest int64 is not allowed, as its negation does not fit.
    if (value < 0) return std::make_unique<DeNegateOp>(0, Int(std::to_string(-value)));
    return Int(std::to_string(value));
}
inline DeOperatorPtr Cast(int code, DeOperatorPtr operand) {
    return std::make_unique<DeCastOp>(std::make_unique<DeBasicTypeOp>(code), std::move(operand));
}
// The cast encloses the negation: Typed(1, -5) is (char)(-5).
inline DeOperatorPtr Typed(int code, std::int64_t value) { return Cast(code, Lit(value)); }
inline DeOperatorPtr Name(const std::string& name) { return std::make_unique<DeIdentifierOp>(name); }
inline DeOperatorPtr Str(const std::string& text) { return std::make_unique<DeStringOp>(text); }
inline DeOperatorPtr Binary(int operation, DeOperatorPtr left, DeOperatorPtr right) {
    switch (operation) {
        case kDeAdd: return std::make_unique<DeAddOp>(std::move(left), std::move(right));
        case kDeSub: return std::make_unique<DeSubOp>(std::move(left), std::move(right));
        case kDeMul: case kDeDiv: case kDeRem:
            return std::make_unique<DeArithOp>(operation, std::move(left), std::move(right));
        case kDeShl: case kDeShr: return std::make_unique<DeShiftOp>(operation, std::move(left), std::move(right));
        case kDeAnd: case kDeOr: case kDeXor:
            return std::make_unique<DeBitOp>(operation, std::move(left), std::move(right));
        // Everything not listed above becomes a comparison, so assignments have to go through
        // Assign.
        default: return std::make_unique<DeCompareOp>(operation, std::move(left), std::move(right));
    }
}
// Takes the operation as an argument, unlike Op in the gcc test, which passes kDeAssign alone.
inline DeOperatorPtr Assign(int operation, DeOperatorPtr left, DeOperatorPtr right) {
    return std::make_unique<DeAssignOp>(operation, std::move(left), std::move(right));
}

}  // namespace expr_test
