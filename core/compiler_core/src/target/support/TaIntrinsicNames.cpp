/*
 * Looks up intrinsic names by a linear scan of one constant table that Begin and End also expose.
 * The table is the same for every core; only Find applies the core restriction, so a caller
 * walking the entries still meets "__wait_for_interrupt" on core class 2.
 */
#include "core/compiler_core/src/target/support/TaIntrinsicNames.h"

#include <iterator>

namespace {

constexpr std::uint32_t kWaitForInterrupt = 6;

constexpr TaIntrinsicNames::Entry kTable[] = {
    {1, "__disable_interrupt"},   {2, "__enable_interrupt"}, {3, "__no_operation"}, {4, "__idle"},
    {5, "__stop"},                {kWaitForInterrupt, "__wait_for_interrupt"},      {7, "__require"},
    {8, "__get_interrupt_state"}, {9, "__set_interrupt_state"},                      {10, "__dgetexp"},
    {11, "fabs"},                 {12, "__dnormexp"},                                {13, "__daddexp"},
};

}  // namespace

const TaIntrinsicNames::Entry* TaIntrinsicNames::Begin() { return std::begin(kTable); }
const TaIntrinsicNames::Entry* TaIntrinsicNames::End() { return std::end(kTable); }

std::optional<std::uint32_t> TaIntrinsicNames::Find(std::string_view name, std::uint32_t coreClass) {
    for (const Entry& entry : kTable) {
        if (name != entry.name)
            continue;
        // The name is known but refused here, and the caller gets the same empty result as for an
        // unknown name.
        if (entry.id == kWaitForInterrupt && coreClass == 2)
            return std::nullopt;
        return entry.id;
    }
    return std::nullopt;
}
