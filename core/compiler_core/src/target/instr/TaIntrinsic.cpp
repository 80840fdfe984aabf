#include "core/compiler_core/src/target/instr/TaIntrinsic.h"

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

}  // namespace

const char* TaIntrinsic::RoutineName(Id id) {
    if (id < kFirstRoutine || id > kLastRoutine) return nullptr;
    return kRoutines[id - kFirstRoutine];
}
