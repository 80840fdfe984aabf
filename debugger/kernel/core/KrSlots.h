#pragma once

struct DkKernelFunctions_1;

// The kernel table is filled family by family; each family's slots live beside its sources.
// Execution requests, stop and reset, client-owned breakpoints, step algorithms for clients,
// the cycle counter and the clock.
void KrFillExecutionSlots(DkKernelFunctions_1& table);
// Context handles, the kernel's contexts, memory through a context's remapper.
void KrFillContextSlots(DkKernelFunctions_1& table);
// Debug-information queries, statements and source text.
void KrFillStatementSlots(DkKernelFunctions_1& table);
// Slot 157's part for the records of slot 156: true when `block` was one (now freed).
bool KrFreeAutoExpressionList(void* block);
// Memory image files.
void KrFillImageSlots(DkKernelFunctions_1& table);
// Register groups, location conversion, pointer zones and stacks of the processor descriptor;
// the driver's metadata.
void KrFillTargetSlots(DkKernelFunctions_1& table);
// Symbols: kind views, names, locations, searches by name and kind.
void KrFillSymbolSlots(DkKernelFunctions_1& table);
// Types and host types, a symbol's type and value, type texts.
void KrFillTypeSlots(DkKernelFunctions_1& table);
// Values, expressions and macro files; installs the evaluator's ties to the kernel.
void KrFillExprSlots(DkKernelFunctions_1& table);
// User location expressions.
void KrFillUleSlots(DkKernelFunctions_1& table);
// The user breakpoint registry.
void KrFillBreakpointSlots(DkKernelFunctions_1& table);
// A client that goes away takes its categories and their breakpoints out of the registry.
void KrForgetBreakCategoriesOf(const struct DkClientFunctions_1* client);
// The task provider hook.
void KrFillTaskSlots(DkKernelFunctions_1& table);
// A client that goes away is no longer the task provider.
struct DkClientFunctions_1;
void KrForgetTaskProvider(const DkClientFunctions_1* client);

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "debugger/kit/DkKernelFunctions.h"

// The kit declares the kernel's own objects (types, values, compiled expressions, iterators,
// location expressions, breakpoints) by opaque handles, the kernel's functions take them by
// their real types. A function goes into a slot when the two agree: the same number of
// parameters and, one by one, the same size, with pointers only where the slot has pointers
// and other types the same. A slot the kit has not typed yet takes any function.
namespace kr_slot {
template <class T>
struct Shape;
template <class R, class... A>
struct Shape<R (*)(A...)> {
    using Result = R;
    using Parameters = std::tuple<A...>;
};
template <class A, class B>
constexpr bool Agree() {
    if constexpr (std::is_void_v<A> || std::is_void_v<B>) {
        return std::is_void_v<A> && std::is_void_v<B>;
    } else if constexpr (std::is_pointer_v<A> || std::is_pointer_v<B>) {
        return std::is_pointer_v<A> && std::is_pointer_v<B>;
    } else {
        return std::is_same_v<A, B>;
    }
}
template <class SlotArgs, class FunctionArgs, std::size_t... I>
constexpr bool AllAgree(std::index_sequence<I...>) {
    return (Agree<std::tuple_element_t<I, SlotArgs>, std::tuple_element_t<I, FunctionArgs>>() && ...);
}
template <class Slot, class Function>
constexpr bool Fits() {
    if constexpr (std::is_same_v<Slot, DkKernelSlot>) {
        return true;
    } else {
        using S = Shape<Slot>;
        using F = Shape<Function>;
        constexpr std::size_t n = std::tuple_size_v<typename S::Parameters>;
        if constexpr (n != std::tuple_size_v<typename F::Parameters>) {
            return false;
        } else {
            return Agree<typename S::Result, typename F::Result>() &&
                   AllAgree<typename S::Parameters, typename F::Parameters>(std::make_index_sequence<n>());
        }
    }
}
}  // namespace kr_slot

template <class Slot, class R, class... A>
void KrSet(Slot& slot, R (*function)(A...)) {
    static_assert(kr_slot::Fits<Slot, R (*)(A...)>(), "the kernel function does not fit the slot's declaration");
    slot = reinterpret_cast<Slot>(reinterpret_cast<void (*)()>(function));
}
