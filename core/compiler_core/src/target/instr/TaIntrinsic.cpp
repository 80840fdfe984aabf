/*
 * Answers two questions about a routine known by its id: the name to call it by, and the registers
 * a call reads and writes. Names come from an array indexed by the id's distance from the first
 * routine; registers come from a table of id ranges, packed as 64-bit masks that are unpacked into
 * the caller's bit sets. Both tables rest on the same numbering, so a routine inserted among the
 * names shifts the later ids, and the ranges must move with them.
 */
#include "core/compiler_core/src/target/instr/TaIntrinsic.h"

#include <initializer_list>

#include "core/compiler_core/src/regset/EctBitSet.h"

namespace {

// The routine of every id from kFirstRoutine on: "?", the operation, "_L" and the group (01 char,
// 02 short, 03 long, 04 float, 07 block moves, 11 and 12 generic pointers).
constexpr const char* kRoutines[TaIntrinsic::kLastRoutine - TaIntrinsic::kFirstRoutine + 1] = {
    "?F_ADD_L04", "?F_SUB_L04", "?F_MUL_L04", "?F_DIV_L04", "?F_CMP_L04", "?F_F2L_L04", "?F_UL2F_L04",
    "?F_SL2F_L04", "?C_MUL_L01", "?UC_DIVMOD_L01", "?SC_DIVMOD_L01", "?S_MUL_L02", "?US_DIVMOD_L02",
    "?SS_DIVMOD_L02", "?L_MUL_L03", "?UL_DIVMOD_L03", "?SL_DIVMOD_L03", "?C_LD_GP_V2_L12", "?C_LD_GP_L11",
    "?S_LD_GP_V2_L12", "?S_LD_GP_L11", "?G_LD_GP_V2_L11", "?G_LD_GP_L11", "?L_LD_GP_V2_L12", "?L_LD_GP_L11",
    "?C_ST_GP_V2_L12", "?C_ST_GP_CPU2_L11", "?C_ST_GP_L11", "?S_ST_GP_V2_L12", "?S_ST_GP_CPU2_L11",
    "?S_ST_GP_L11", "?G_ST_GP_V2_L12", "?G_ST_GP_CPU2_L11", "?G_ST_GP_L11", "?L_ST_GP_V2_L12",
    "?L_ST_GP_CPU2_L11", "?L_ST_GP_L11", "?NS_MOVE_T2T_L07", "?NS_MOVE_N2T_L07", "?NS_MOVE_C2T_L07",
    "?NS_MOVE_P2T_V2_L07", "?NS_MOVE_P2T_L07", "?NS_MOVE_T2N_L07", "?NS_MOVE_N2N_L07", "?NS_MOVE_C2N_L07",
    "?NS_MOVE_T2P_V2_L07", "?NS_MOVE_T2P_L07", "?NS_MOVE_P2P_V2_L07", "?NS_MOVE_P2P_L07", "?NS_MOVE_T2C_L07",
    "?MOVE_G2T_L11", "?MOVE_G2T_V2_L12", "?MOVE_G2N_V2_L12", "?MOVE_G2N_L11", "?MOVE_G2P_V2_L12",
    "?MOVE_G2P_CPU2_L11", "?MOVE_G2P_L11", "?MOVE_T2G_V2_L12", "?MOVE_T2G_CPU2_L11", "?MOVE_T2G_L11",
    "?MOVE_N2G_V2_L12", "?MOVE_N2G_CPU2_L11", "?MOVE_N2G_L11", "?MOVE_C2G_V2_L12", "?MOVE_C2G_CPU2_L11",
    "?MOVE_C2G_L11", "?MOVE_P2G_V2_L12", "?MOVE_P2G_CPU2_L11", "?MOVE_P2G_L11", "?MOVE_G2G_V2_L12",
    "?MOVE_G2G_CPU2_L11", "?MOVE_G2G_L11", "?C_SXT1_L01", "?C_SXT2_L01", "?C_SXT3_L01", "?C_SXT4_L01",
    "?C_SXT5_L01", "?S_SXT1_L02", "?S_SXT2_L02", "?S_SXT3_L02", "?S_SXT4_L02", "?S_SXT5_L02", "?S_SXT6_L02",
    "?S_SXT9_L02", "?S_SXT10_L02", "?S_SXT11_L02", "?S_SXT12_L02", "?S_SXT13_L02", "?L_SXT0_L03",
    "?L_SXT1_L03", "?L_SXT2_L03", "?L_SXT3_L03", "?L_SXT4_L03", "?L_SXT5_L03", "?L_SXT6_L03", "?L_SXT7_L03",
    "?L_SXT8_L03", "?L_SXT9_L03", "?L_SXT10_L03", "?L_SXT11_L03", "?L_SXT12_L03", "?L_SXT13_L03",
    "?L_SXT14_L03", "?L_SXT15_L03", "?L_SXT17_L03", "?L_SXT18_L03", "?L_SXT19_L03", "?L_SXT20_L03",
    "?L_SXT21_L03", "?L_SXT22_L03", "?L_SXT25_L03", "?L_SXT26_L03", "?L_SXT27_L03", "?L_SXT28_L03",
    "?L_SXT29_L03", "?C_SHL_L01", "?S_SHL_L02", "?L_SHL_L03", "?UC_SHR_L01", "?SC_SHR_L01", "?US_SHR_L02",
    "?SS_SHR_L02", "?UL_SHR_L03", "?SL_SHR_L03",
};

// The registers each range of routines reads and writes, as bit masks of resource numbers.
constexpr std::uint64_t Set(std::initializer_list<int> resources) {
    std::uint64_t mask = 0;
    // The one being shifted has to be 64 bits wide, because the table uses resource 39, beyond a
    // 32-bit int. Set({24, 25}) gives 0x3000000. A resource number must stay within 0 to 63.
    for (int r : resources) mask |= std::uint64_t{1} << r;
    return mask;
}

// One row serves each id from first to last, both ends included; a single routine has the same id
// in both.
struct RegisterRow {
    TaIntrinsic::Id first;
    TaIntrinsic::Id last;
    std::uint64_t uses;
    // Zero means that the row adds no written register, as for the float compare and the stores
    // through a generic pointer.
    std::uint64_t defines;
};

// The ranges do not overlap, so an id matches at most one row. They are not fully sorted: the
// shifts are grouped by operand width, which puts 134 to 135 ahead of 132. A binary search would
// therefore need the rows reordered first.
constexpr RegisterRow kRegisters[] = {
    {16, 19, Set({24, 25}), Set({24, 25})},             // float add, subtract, multiply, divide
    {20, 20, Set({24, 25}), 0},                         // float compare: the flags
    {21, 23, Set({24}), Set({24, 25})},                 // float conversions
    {24, 26, Set({0, 2}), Set({16, 24, 25})},           // 8-bit multiply, divisions
    {27, 29, Set({24}), Set({16, 24, 25})},             // 16-bit multiply, divisions
    {30, 32, Set({24, 25}), Set({24, 25})},             // 32-bit multiply, divisions
    {33, 34, Set({3, 16}), Set({5})},                   // loads through a generic pointer
    {35, 36, Set({3, 16}), Set({4, 5})},
    {37, 38, Set({3, 16}), Set({4, 5, 7})},
    {39, 40, Set({3, 16}), Set({4, 5, 6, 7})},
    {41, 43, Set({3, 5, 16}), 0},                       // stores through a generic pointer
    {44, 46, Set({3, 4, 5, 16}), 0},
    {47, 49, Set({3, 4, 5, 7, 16}), 0},
    {50, 52, Set({3, 4, 5, 6, 7, 16}), 0},
    {53, 53, Set({3, 16, 39}), Set({17})},              // block moves
    {54, 58, Set({16, 17, 39}), Set({24})},
    {59, 60, Set({16, 17, 18}), Set({18, 24})},
    {61, 62, Set({16, 17, 39}), Set({24, 39})},
    {63, 64, Set({4, 16, 17}), Set({4, 24, 39})},
    {66, 67, Set({5, 16, 17}), Set({24, 39})},          // moves to and from generic pointers
    {68, 69, Set({6, 16, 17, 18}), Set({6, 24, 39})},
    {70, 72, Set({16, 17, 18}), Set({24, 39})},
    {73, 75, Set({5, 16, 17}), Set({5, 39})},
    {76, 81, Set({6, 16, 17, 18}), Set({2, 6, 18, 39})},
    {82, 84, Set({16, 17, 18}), Set({2, 18, 39})},
    {85, 87, Set({16, 17, 18, 19}), Set({2, 6, 7, 18, 39})},
    {88, 92, Set({0}), Set({0})},                       // sign extensions
    {93, 98, Set({0}), Set({16})},
    {99, 103, Set({16}), Set({16})},
    {104, 111, Set({0}), Set({24})},
    {112, 119, Set({16}), Set({24})},
    {120, 125, Set({2, 16}), Set({24})},
    {126, 130, Set({24}), Set({24})},
    {131, 131, Set({0, 1}), Set({16})},                 // shifts by a variable count
    {134, 135, Set({0, 1}), Set({16})},
    {132, 132, Set({2, 16}), Set({2, 16})},
    {136, 137, Set({2, 16}), Set({2, 16})},
    {133, 133, Set({4, 24}), Set({4, 24})},
    {138, 139, Set({4, 24}), Set({4, 24})},
};

// Bit n of the mask becomes member n of the set. Bits are only added, so whatever the set held
// before the call stays in it.
void AddMask(EctBitSet& set, std::uint64_t mask) {
    for (std::uint32_t bit = 0; bit < 64; ++bit)
        if ((mask >> bit) & 1u) set.Set(bit);
}

}  // namespace

// The range check comes before the subtraction because an id outside it would index beyond the
// array; such an id gives null, which callers must expect. The first routine has index 0 and
// yields "?F_ADD_L04". The text is a string literal, so nobody frees it.
const char* TaIntrinsic::RoutineName(Id id) {
    if (id < kFirstRoutine || id > kLastRoutine) return nullptr;
    return kRoutines[id - kFirstRoutine];
}

void TaIntrinsic::RoutineRegisters(Id id, EctBitSet& uses, EctBitSet& defines) {
    // A linear search that stops at the matching row. Id 134, for example, passes over 131 and
    // stops at 134 to 135, adding 0 and 1 to the uses and 16 to the defines. An id that no row
    // covers leaves both sets as they were, with no report to the caller.
    for (const RegisterRow& row : kRegisters)
        if (id >= row.first && id <= row.last) {
            AddMask(uses, row.uses);
            AddMask(defines, row.defines);
            return;
        }
}
