/*
 * Describes the records of the object format: for each known tag a name and a string of kind bytes
 * that gives the order and nesting of its fields. The layouts are written as short texts and
 * turned into bytes at compile time, then joined to tags in constant tables. Byte-sized index
 * arrays map a tag or sub-tag straight to its table entry, and the public lookups go through them.
 * Two record tags, 74 and 205, have a second level of tables chosen by sub-tag. Readers walk a
 * layout byte by byte and use the skipping function to step over a nested list. The data is
 * constant and shared, so callers get pointers they must not free.
 */
#include "debugger/kernel/objformat/TvRecordSchema.h"

#include <array>
#include <cstddef>

#include "ToolUtil/tavroformat/TvChecksum.h"

namespace TvRecordSchema {
namespace {

// A layout written as the field kinds of its list, a nested pair as k[first][second]; parsed at
// compile time into the kind bytes with every list closed by End.
template <std::size_t N>
struct TvLayoutBytes {
    // The text length is always enough room: a number needs at least one character, each closing
    // bracket is one, and the last End takes the place of the terminator. Bytes left over after
    // that End stay zero and are not part of the layout.
    std::array<std::uint8_t, N> kinds{};
};

// Digits build up a number, and any other character ends it. For example, "19[][3]" becomes 19,
// End, 3, End, End: one End for each closing bracket and one for the whole layout. The parser does
// not check that a counted kind is followed by two lists, so the author of a layout must write
// both pairs of brackets, even when one is empty, because SkipList reads two lists after such a
// kind.
template <std::size_t N>
consteval TvLayoutBytes<N> TvParseLayout(const char (&text)[N]) {
    TvLayoutBytes<N> layout;
    std::size_t out = 0;
    unsigned value = 0;
    bool inNumber = false;
    // The bound stops before the string terminator, so a number at the very end of the text is not
    // written here but after the loop.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            inNumber = true;
            continue;
        }
        // The pending number goes out before the End of a closing bracket, so "3]" gives 3 and
        // then End. The numbers in this schema go up to 23 and fit a byte without loss.
        if (inNumber) layout.kinds[out++] = static_cast<std::uint8_t>(value);
        inNumber = false;
        // Without this reset the digits of the next number would be appended to the last one, and
        // "8 10" would end in 810 instead of 10.
        value = 0;
        if (c == ']') layout.kinds[out++] = TvFieldKind::End;
    }
    if (inNumber) layout.kinds[out++] = static_cast<std::uint8_t>(value);
    // An empty text reaches this line with nothing written and becomes a single End, which is a
    // valid layout without fields.
    layout.kinds[out] = TvFieldKind::End;
    return layout;
}

// Ties a record tag to its layout and name. Both pointers refer to constants with static lifetime,
// so an entry owns nothing and can be handed out freely.
struct TvRecordEntry {
    int tag;
    const std::uint8_t* layout;
    const char* name;
};

// The same for a sub-tag. Its number has meaning only together with the record tag that owns the
// table.
struct TvSubTagEntry {
    int subTag;
    const std::uint8_t* layout;
    const char* name;
};

// Stands in for tags the tables do not know, so the layout lookups never return null. It differs
// from the layout of a known record without fields, which holds End alone.
constexpr std::uint8_t kDefaultLayout[] = {TvFieldKind::NoLayout, TvFieldKind::End};

// Field layouts, one per group of record tags that share it (the tags are noted beside each).
constexpr auto kLayout0 = TvParseLayout("12 12 12 12 12 12 19[][3]");  // 0-1
// As bytes this is 12, 8, 19, End, 3, End, End. The first End closes the empty first list of kind
// 19, the second closes its second list and the third closes the record.
constexpr auto kLayout1 = TvParseLayout("12 8 19[][3]");  // 2-4
constexpr auto kLayout2 = TvParseLayout("8 19[][3] 19[][12]");  // 5
constexpr auto kLayout3 = TvParseLayout("9 10 19[][3] 19[][12]");  // 6, 8
constexpr auto kLayout4 = TvParseLayout("8 10 19[][3] 19[][12]");  // 7, 9
// Shared by many tags, so giving one of them a field needs a new layout; editing this one would
// change how all of them are read.
constexpr auto kLayout5 = TvParseLayout("");  // 10-21, 60, 73, 90-92, 99-108, 111-112, 130-144, 146-152, 154-156, 158, 164, 169-171
constexpr auto kLayout6 = TvParseLayout("8 8");  // 22, 24-26, 28-29, 79
// Among tags 22 to 29 the t_ext_ records start with kind 15 where the others start with 8, so the
// two groups cannot share a layout.
constexpr auto kLayout7 = TvParseLayout("15 8");  // 23, 27
constexpr auto kLayout8 = TvParseLayout("8 19[][12] 12");  // 30
constexpr auto kLayout9 = TvParseLayout("15 19[][12] 12");  // 31
constexpr auto kLayout10 = TvParseLayout("8 9");  // 32, 34-36, 38-39, 42, 44-46, 48-49
constexpr auto kLayout11 = TvParseLayout("15 9");  // 33, 37, 43, 47
constexpr auto kLayout12 = TvParseLayout("8");  // 40, 123-124
constexpr auto kLayout13 = TvParseLayout("15");  // 41
constexpr auto kLayout14 = TvParseLayout("8 10");  // 50, 52-53
constexpr auto kLayout15 = TvParseLayout("15 10");  // 51
constexpr auto kLayout16 = TvParseLayout("12");  // 54, 82, 222
constexpr auto kLayout17 = TvParseLayout("13");  // 55, 63, 83
constexpr auto kLayout18 = TvParseLayout("14");  // 56
constexpr auto kLayout19 = TvParseLayout("19[][12]");  // 57, 182
constexpr auto kLayout20 = TvParseLayout("9 6");  // 58, 160
constexpr auto kLayout21 = TvParseLayout("8 6");  // 59, 159, 161-162
constexpr auto kLayout22 = TvParseLayout("9 6 13");  // 61
constexpr auto kLayout23 = TvParseLayout("8 10 13");  // 62
// The one layout whose counted kind has a first list that is not empty. It becomes 20, 19, End, 3,
// End, End, 20, End, 3, End, End, End: the inner lists close before the outer one does.
constexpr auto kLayout24 = TvParseLayout("20[19[][3]][20[][3]]");  // 70
constexpr auto kLayout25 = TvParseLayout("9 9 9 9 8");  // 71
constexpr auto kLayout26 = TvParseLayout("20[][8 9 10 19[][3] 9]");  // 72
constexpr auto kLayout27 = TvParseLayout("16 18");  // 74
constexpr auto kLayout28 = TvParseLayout("12 16 12 19[][3]");  // 75
constexpr auto kLayout29 = TvParseLayout("8 16 10 19[][3] 16 19[][12]");  // 76
constexpr auto kLayout30 = TvParseLayout("8 8 8");  // 77
constexpr auto kLayout31 = TvParseLayout("19[][3] 20[][3]");  // 78
constexpr auto kLayout32 = TvParseLayout("19[][3] 9 9 9 9 20[][8 9 10 19[][3] 9]");  // 80
constexpr auto kLayout33 = TvParseLayout("12 6");  // 81
constexpr auto kLayout34 = TvParseLayout("13 19[][3]");  // 84
constexpr auto kLayout35 = TvParseLayout("16 10");  // 93-96
constexpr auto kLayout36 = TvParseLayout("6");  // 97-98, 116, 163
constexpr auto kLayout37 = TvParseLayout("10");  // 109-110, 113-114, 153, 196, 208
constexpr auto kLayout38 = TvParseLayout("6 6");  // 115, 145
constexpr auto kLayout39 = TvParseLayout("8 5 19[][3] 9 9 9 9 9 9 9 9 8 19[][8]");  // 120
constexpr auto kLayout40 = TvParseLayout("19[][3] 9 9 9 9 8 19[][8]");  // 121
constexpr auto kLayout41 = TvParseLayout("8 5 8");  // 122
constexpr auto kLayout42 = TvParseLayout("19[][3]");  // 157, 187
constexpr auto kLayout43 = TvParseLayout("8 8 8 8 8 8");  // 165
constexpr auto kLayout44 = TvParseLayout("8 16 10 19[][3] 16 20[][17 10 8 17 10] 8");  // 166
constexpr auto kLayout45 = TvParseLayout("19[][3] 9 9 9 9 20[][8 9 10 19[][3] 9 20[][17 10 8 17 10]]");  // 167
// Tag 72's layout with one more counted kind at the end of its second list. The records differ in
// their bytes, so each tag needs its own layout.
constexpr auto kLayout46 = TvParseLayout("20[][8 9 10 19[][3] 9 20[][17 10 8 17 10]]");  // 168
constexpr auto kLayout47 = TvParseLayout("9 5 8");  // 172
constexpr auto kLayout48 = TvParseLayout("9");  // 173-175, 186, 191
constexpr auto kLayout49 = TvParseLayout("9 9 9 14 19[][10] 19[][10]");  // 176
constexpr auto kLayout50 = TvParseLayout("9 14");  // 177
constexpr auto kLayout51 = TvParseLayout("9 9 9 9 9 9 9 9");  // 178
constexpr auto kLayout52 = TvParseLayout("9 9 9 9");  // 179
constexpr auto kLayout53 = TvParseLayout("20[][9 9 9 19[][10] 19[][12]]");  // 180
// Kind 21 nested in the second list of another 21. The bytes are 9, 9, 21, End, 9, 9, 21, End, 9,
// 9, End, End, End; the last three close the inner list, the outer list and the record.
constexpr auto kLayout54 = TvParseLayout("9 9 21[][9 9 21[][9 9]]");  // 181
constexpr auto kLayout55 = TvParseLayout("9 20[][3] 8 8 8 8 8 8");  // 185
constexpr auto kLayout56 = TvParseLayout("8 8 8 19[][8 8]");  // 189
constexpr auto kLayout57 = TvParseLayout("10 9");  // 190
constexpr auto kLayout58 = TvParseLayout("10 20[][8 10 19[][3] 23[][10 10]]");  // 192
constexpr auto kLayout59 = TvParseLayout("8 8 8 8 8");  // 193
constexpr auto kLayout60 = TvParseLayout("9 6 8 8");  // 194
constexpr auto kLayout61 = TvParseLayout("9 10 19[][12]");  // 195
constexpr auto kLayout62 = TvParseLayout("16 8 6 19[][3]");  // 197
constexpr auto kLayout63 = TvParseLayout("9 8 8 8 10 19[][3]");  // 198
constexpr auto kLayout64 = TvParseLayout("16 6");  // 199
constexpr auto kLayout65 = TvParseLayout("16 6 13");  // 200
constexpr auto kLayout66 = TvParseLayout("10 21[][3] 21[][3]");  // 201
constexpr auto kLayout67 = TvParseLayout("16 10 9");  // 202
constexpr auto kLayout68 = TvParseLayout("9 9 9");  // 203
constexpr auto kLayout69 = TvParseLayout("9 6 9 16");  // 204
constexpr auto kLayout70 = TvParseLayout("10 18");  // 205
constexpr auto kLayout71 = TvParseLayout("10 8 17 10 10 16 20[][17 10 8 17 10] 8");  // 206
constexpr auto kLayout72 = TvParseLayout("9 10 9 10 9");  // 207
constexpr auto kLayout73 = TvParseLayout("9 8 8 19[][3]");  // 211
constexpr auto kLayout74 = TvParseLayout("22[][3]");  // 212-217, 220
constexpr auto kLayout75 = TvParseLayout("11 22[][3]");  // 209
constexpr auto kLayout76 = TvParseLayout("11");  // 210
constexpr auto kLayout77 = TvParseLayout("12 12 12 12 12 12 12 19[][3]");  // 223

// The record table, in its historical order (tags 209 and 210 come after 217).
constexpr TvRecordEntry kRecords[] = {
    {0, kLayout0.kinds.data(), "t_beg_lib"},
    {1, kLayout0.kinds.data(), "t_beg_pgm"},
    {2, kLayout1.kinds.data(), "t_seg_rel"},
    {3, kLayout1.kinds.data(), "t_seg_stk"},
    {4, kLayout1.kinds.data(), "t_seg_com"},
    {5, kLayout2.kinds.data(), "t_ext_def"},
    {6, kLayout3.kinds.data(), "t_pub_abs"},
    {7, kLayout4.kinds.data(), "t_pub_rel"},
    {8, kLayout3.kinds.data(), "t_loc_abs"},
    {9, kLayout4.kinds.data(), "t_loc_rel"},
    {10, kLayout5.kinds.data(), "t_li0_8"},
    {11, kLayout5.kinds.data(), "t_li1_8"},
    {12, kLayout5.kinds.data(), "t_li2_8"},
    {13, kLayout5.kinds.data(), "t_li3_8"},
    {14, kLayout5.kinds.data(), "t_li4_8"},
    {15, kLayout5.kinds.data(), "t_li5_8"},
    {16, kLayout5.kinds.data(), "t_li0_16"},
    {17, kLayout5.kinds.data(), "t_li1_16"},
    {18, kLayout5.kinds.data(), "t_li2_16"},
    {19, kLayout5.kinds.data(), "t_li3_16"},
    {20, kLayout5.kinds.data(), "t_li4_16"},
    {21, kLayout5.kinds.data(), "t_li5_16"},
    {22, kLayout6.kinds.data(), "t_rel_p8"},
    {23, kLayout7.kinds.data(), "t_ext_p8"},
    {24, kLayout6.kinds.data(), "t_sfb_p8"},
    {25, kLayout6.kinds.data(), "t_sfe_p8"},
    {26, kLayout6.kinds.data(), "t_rel_n8"},
    {27, kLayout7.kinds.data(), "t_ext_n8"},
    {28, kLayout6.kinds.data(), "t_sfb_n8"},
    {29, kLayout6.kinds.data(), "t_sfe_n8"},
    {30, kLayout8.kinds.data(), "t_rel_fi_8"},
    {31, kLayout9.kinds.data(), "t_ext_fi_8"},
    {32, kLayout10.kinds.data(), "t_rel_p16"},
    {33, kLayout11.kinds.data(), "t_ext_p16"},
    {34, kLayout10.kinds.data(), "t_sfb_p16"},
    {35, kLayout10.kinds.data(), "t_sfe_p16"},
    {36, kLayout10.kinds.data(), "t_rel_n16"},
    {37, kLayout11.kinds.data(), "t_ext_n16"},
    {38, kLayout10.kinds.data(), "t_sfb_n16"},
    {39, kLayout10.kinds.data(), "t_sfe_n16"},
    {40, kLayout12.kinds.data(), "t_rel_s86"},
    {41, kLayout13.kinds.data(), "t_ext_s86"},
    {42, kLayout10.kinds.data(), "t_rel_ppcrel"},
    {43, kLayout11.kinds.data(), "t_ext_ppcrel"},
    {44, kLayout10.kinds.data(), "t_sfb_ppcrel"},
    {45, kLayout10.kinds.data(), "t_sfe_ppcrel"},
    {46, kLayout10.kinds.data(), "t_rel_npcrel"},
    {47, kLayout11.kinds.data(), "t_ext_npcrel"},
    {48, kLayout10.kinds.data(), "t_sfb_npcrel"},
    {49, kLayout10.kinds.data(), "t_sfe_npcrel"},
    {50, kLayout14.kinds.data(), "t_rel_32"},
    {51, kLayout15.kinds.data(), "t_ext_32"},
    {52, kLayout14.kinds.data(), "t_sfb_32"},
    {53, kLayout14.kinds.data(), "t_sfe_32"},
    {54, kLayout16.kinds.data(), "t_abs_8"},
    {55, kLayout17.kinds.data(), "t_abs_16"},
    {56, kLayout18.kinds.data(), "t_abs_32"},
    {57, kLayout19.kinds.data(), "t_abs_var"},
    {58, kLayout20.kinds.data(), "t_org_abs"},
    {59, kLayout21.kinds.data(), "t_org_rel"},
    {60, kLayout5.kinds.data(), "t_error"},
    {61, kLayout22.kinds.data(), "t_end_abs"},
    {62, kLayout23.kinds.data(), "t_end_rel"},
    {63, kLayout17.kinds.data(), "t_end"},
    {70, kLayout24.kinds.data(), "t_file"},
    {71, kLayout25.kinds.data(), "t_src_stat"},
    {72, kLayout26.kinds.data(), "t_block_begin"},
    {73, kLayout5.kinds.data(), "t_block_end"},
    {74, kLayout27.kinds.data(), "t_type"},
    {75, kLayout28.kinds.data(), "t_seg"},
    {76, kLayout29.kinds.data(), "t_symbol_def"},
    {77, kLayout30.kinds.data(), "t_beg_file"},
    {78, kLayout31.kinds.data(), "t_macro"},
    {79, kLayout6.kinds.data(), "t_size_type"},
    {80, kLayout32.kinds.data(), "t_func_begin"},
    {81, kLayout33.kinds.data(), "t_org"},
    {82, kLayout16.kinds.data(), "t_debug"},
    {83, kLayout17.kinds.data(), "t_aux"},
    {84, kLayout34.kinds.data(), "t_aux_1"},
    {90, kLayout5.kinds.data(), "t_pop_8"},
    {91, kLayout5.kinds.data(), "t_pop_16"},
    {92, kLayout5.kinds.data(), "t_pop_32"},
    {93, kLayout35.kinds.data(), "t_push_ext"},
    {94, kLayout35.kinds.data(), "t_push_rel"},
    {95, kLayout35.kinds.data(), "t_push_sfb"},
    {96, kLayout35.kinds.data(), "t_push_sfe"},
    {97, kLayout36.kinds.data(), "t_push_abs"},
    {98, kLayout36.kinds.data(), "t_push_pcr"},
    {99, kLayout5.kinds.data(), "t_plus"},
    {100, kLayout5.kinds.data(), "t_minus"},
    {101, kLayout5.kinds.data(), "t_mul"},
    {102, kLayout5.kinds.data(), "t_div"},
    {103, kLayout5.kinds.data(), "t_mod"},
    {104, kLayout5.kinds.data(), "t_and"},
    {105, kLayout5.kinds.data(), "t_ior"},
    {106, kLayout5.kinds.data(), "t_xor"},
    {107, kLayout5.kinds.data(), "t_neg"},
    {108, kLayout5.kinds.data(), "t_not"},
    {109, kLayout37.kinds.data(), "t_lsl"},
    {110, kLayout37.kinds.data(), "t_lsr"},
    {111, kLayout5.kinds.data(), "t_swap"},
    {112, kLayout5.kinds.data(), "t_copy"},
    {113, kLayout37.kinds.data(), "t_load_ind"},
    {114, kLayout37.kinds.data(), "t_store_ind"},
    {115, kLayout38.kinds.data(), "t_check"},
    {116, kLayout36.kinds.data(), "t_abs_block"},
    {120, kLayout39.kinds.data(), "t_ldef_fn51"},
    {121, kLayout40.kinds.data(), "t_xdef_fn51"},
    {122, kLayout41.kinds.data(), "t_prm_arg_bl51"},
    {123, kLayout12.kinds.data(), "t_ref_fn51"},
    {124, kLayout12.kinds.data(), "t_push_ifn51"},
    {130, kLayout5.kinds.data(), "t_GT"},
    {131, kLayout5.kinds.data(), "t_UGT"},
    {132, kLayout5.kinds.data(), "t_GE"},
    {133, kLayout5.kinds.data(), "t_UGE"},
    {134, kLayout5.kinds.data(), "t_LT"},
    {135, kLayout5.kinds.data(), "t_ULT"},
    {136, kLayout5.kinds.data(), "t_LE"},
    {137, kLayout5.kinds.data(), "t_ULE"},
    {138, kLayout5.kinds.data(), "t_EQ"},
    {139, kLayout5.kinds.data(), "t_NE"},
    {140, kLayout5.kinds.data(), "t_BNOT"},
    {141, kLayout5.kinds.data(), "t_LTEST"},
    {142, kLayout5.kinds.data(), "t_LAND"},
    {143, kLayout5.kinds.data(), "t_LOR"},
    {144, kLayout5.kinds.data(), "t_LXOR"},
    {145, kLayout38.kinds.data(), "t_QUEST"},
    {146, kLayout5.kinds.data(), "t_QUEST_VAR"},
    {147, kLayout5.kinds.data(), "t_push_YEAR"},
    {148, kLayout5.kinds.data(), "t_push_MONTH"},
    {149, kLayout5.kinds.data(), "t_push_DAY"},
    {150, kLayout5.kinds.data(), "t_push_HOUR"},
    {151, kLayout5.kinds.data(), "t_push_MINUTE"},
    {152, kLayout5.kinds.data(), "t_push_SECOND"},
    {153, kLayout37.kinds.data(), "t_get_byte"},
    {154, kLayout5.kinds.data(), "t_LWRD"},
    {155, kLayout5.kinds.data(), "t_HWRD"},
    {156, kLayout5.kinds.data(), "t_delete_tos"},
    {157, kLayout42.kinds.data(), "t_stack_error"},
    {158, kLayout5.kinds.data(), "t_check2"},
    {159, kLayout21.kinds.data(), "t_rel_24"},
    {160, kLayout20.kinds.data(), "t_ext_24"},
    {161, kLayout21.kinds.data(), "t_sfb_24"},
    {162, kLayout21.kinds.data(), "t_sfe_24"},
    {163, kLayout36.kinds.data(), "t_abs_24"},
    {164, kLayout5.kinds.data(), "t_pop_24"},
    {165, kLayout43.kinds.data(), "t_beg_file1"},
    {166, kLayout44.kinds.data(), "t_symbol_def1"},
    {167, kLayout45.kinds.data(), "t_func_begin1"},
    {168, kLayout46.kinds.data(), "t_block_begin1"},
    {169, kLayout5.kinds.data(), "t_DATE"},
    {170, kLayout5.kinds.data(), "t_SHR"},
    {171, kLayout5.kinds.data(), "t_SHL"},
    {172, kLayout47.kinds.data(), "t_prm_arg_bl"},
    {173, kLayout48.kinds.data(), "t_ref_fn"},
    {174, kLayout48.kinds.data(), "t_ref_fnt"},
    {175, kLayout48.kinds.data(), "t_push_ifn"},
    {176, kLayout49.kinds.data(), "t_sub_def_func"},
    {177, kLayout50.kinds.data(), "t_sub_def_xfunc"},
    {178, kLayout51.kinds.data(), "t_sub_def_stat_locs"},
    {179, kLayout52.kinds.data(), "t_sub_def_stat_args"},
    {180, kLayout53.kinds.data(), "t_sub_def_stack"},
    {181, kLayout54.kinds.data(), "t_sub_def_useage"},
    {182, kLayout19.kinds.data(), "t_sub_def_regs"},
    {185, kLayout55.kinds.data(), "t_file_ref"},
    {186, kLayout48.kinds.data(), "t_new_file"},
    {187, kLayout42.kinds.data(), "t_check_library"},
    {189, kLayout56.kinds.data(), "t_version"},
    {190, kLayout57.kinds.data(), "t_grp"},
    {191, kLayout48.kinds.data(), "t_grp_ref"},
    {192, kLayout58.kinds.data(), "t_seg_info"},
    {193, kLayout59.kinds.data(), "t_def_ptr_types"},
    {194, kLayout60.kinds.data(), "t_push_prm_arg_bl"},
    {195, kLayout61.kinds.data(), "t_sub_def_obj_attr"},
    {196, kLayout37.kinds.data(), "t_count"},
    {197, kLayout62.kinds.data(), "t_seg_abs"},
    {198, kLayout63.kinds.data(), "t_mem_info"},
    {199, kLayout64.kinds.data(), "t_org_rel1"},
    {200, kLayout65.kinds.data(), "t_end_rel1"},
    {201, kLayout66.kinds.data(), "t_key_value"},
    {202, kLayout67.kinds.data(), "t_sub_def_frame_size"},
    {203, kLayout68.kinds.data(), "t_src_call"},
    {204, kLayout69.kinds.data(), "t_push_prm_arg_bl1"},
    {205, kLayout70.kinds.data(), "t_scoped_name"},
    {206, kLayout71.kinds.data(), "t_symbol_def2"},
    {207, kLayout72.kinds.data(), "t_source_range"},
    {208, kLayout37.kinds.data(), "t_block_begin3"},
    {211, kLayout73.kinds.data(), "t_attr_name"},
    {212, kLayout74.kinds.data(), "t_call_frame_info"},
    {213, kLayout74.kinds.data(), "t_statement_info"},
    {214, kLayout74.kinds.data(), "t_source_line_sequence"},
    {215, kLayout74.kinds.data(), "t_source_range1"},
    {216, kLayout74.kinds.data(), "t_sub_def_frame_size1"},
    {217, kLayout74.kinds.data(), "t_resource_tuple"},
    {209, kLayout75.kinds.data(), "t_umacro_def"},
    {210, kLayout76.kinds.data(), "t_umacro_ref"},
    {220, kLayout74.kinds.data(), "t_try"},
    {222, kLayout16.kinds.data(), "t_asm_mode_change"},
    {223, kLayout77.kinds.data(), "t_beg_basemap"},
};

// Layouts of the sub-tags of the type record (74) and the scoped-name record (205).
constexpr auto kSubLayout0 = TvParseLayout("16");
constexpr auto kSubLayout1 = TvParseLayout("16 10 9");
constexpr auto kSubLayout2 = TvParseLayout("19[][3] 10 20[][10 19[][3] 16]");
constexpr auto kSubLayout3 = TvParseLayout("19[][3] 10 20[][19[][3] 16]");
// Lacks the 10 that opens the repeated list in the layout above, so sub-tags 17 and 18 must stay
// apart.
constexpr auto kSubLayout4 = TvParseLayout("8 8 16");
constexpr auto kSubLayout5 = TvParseLayout("16 12 19[][16]");
constexpr auto kSubLayout6 = TvParseLayout("12 16");
constexpr auto kSubLayout7 = TvParseLayout("16 12 10 19[][16]");
constexpr auto kSubLayout8 = TvParseLayout("14 16");
constexpr auto kSubLayout9 = TvParseLayout("16 10 10");
constexpr auto kSubLayout10 = TvParseLayout("8 16 10 19[][12]");
constexpr auto kSubLayout11 = TvParseLayout("16 19[][3] 21[][19[][3] 6]");
constexpr auto kSubLayout12 = TvParseLayout("16 10");
constexpr auto kSubLayout13 = TvParseLayout("16 16 16");
constexpr auto kSubLayout14 = TvParseLayout("16 10 21[][10 6]");
constexpr auto kSubLayout15 = TvParseLayout("10 10 10 21[][10 10 16 10]");
constexpr auto kSubLayout16 = TvParseLayout("21[][3] 10");
constexpr auto kSubLayout17 = TvParseLayout("10 16");
constexpr auto kSubLayout18 = TvParseLayout("10 10");
constexpr auto kSubLayout19 = TvParseLayout("10 10 10 10 10 21[][8 9 10]");
constexpr auto kSubLayout20 = TvParseLayout("10");
constexpr auto kSubLayout21 = TvParseLayout("10 10 21[][16] 21[][10 10]");
constexpr auto kSubLayout22 = TvParseLayout("21[][8 10 10]");
// Sub-tags 22 and 45 to 48 have no entry; looking them up gives the default layout and a null
// name.
constexpr TvSubTagEntry kTypeSubTags[] = {
    {15, kSubLayout0.kinds.data(), "Sub_tag_POINTER"},
    {16, kSubLayout1.kinds.data(), "Sub_tag_ARRAY"},
    {17, kSubLayout2.kinds.data(), "Sub_tag_STRUCT"},
    {18, kSubLayout3.kinds.data(), "Sub_tag_UNION"},
    {19, kSubLayout4.kinds.data(), "Sub_tag_BITS"},
    {20, kSubLayout5.kinds.data(), "Sub_tag_FUNCTION"},
    {21, kSubLayout6.kinds.data(), "Sub_tag_ATTRIBUTE"},
    {23, kSubLayout0.kinds.data(), "Sub_tag_DPTR0"},
    {24, kSubLayout0.kinds.data(), "Sub_tag_DPTR1"},
    {25, kSubLayout0.kinds.data(), "Sub_tag_DPTR2"},
    {26, kSubLayout0.kinds.data(), "Sub_tag_DPTR3"},
    {27, kSubLayout0.kinds.data(), "Sub_tag_DPTR4"},
    {28, kSubLayout0.kinds.data(), "Sub_tag_DPTR5"},
    {29, kSubLayout0.kinds.data(), "Sub_tag_DPTR6"},
    {30, kSubLayout0.kinds.data(), "Sub_tag_DPTR7"},
    {31, kSubLayout0.kinds.data(), "Sub_tag_CPTR0"},
    {32, kSubLayout0.kinds.data(), "Sub_tag_CPTR1"},
    {33, kSubLayout0.kinds.data(), "Sub_tag_CPTR2"},
    {34, kSubLayout0.kinds.data(), "Sub_tag_CPTR3"},
    {35, kSubLayout7.kinds.data(), "Sub_tag_FUNCTION1"},
    {36, kSubLayout8.kinds.data(), "Sub_tag_ATTRIBUTE1"},
    {37, kSubLayout0.kinds.data(), "Sub_tag_CPTR4"},
    {38, kSubLayout0.kinds.data(), "Sub_tag_CPTR5"},
    {39, kSubLayout0.kinds.data(), "Sub_tag_CPTR6"},
    {40, kSubLayout0.kinds.data(), "Sub_tag_CPTR7"},
    {41, kSubLayout9.kinds.data(), "Sub_tag_ARRAY1"},
    {42, kSubLayout10.kinds.data(), "Sub_tag_DATA_ATTRIBUTE"},
    {43, kSubLayout10.kinds.data(), "Sub_tag_FUNC_ATTRIBUTE"},
    {44, kSubLayout11.kinds.data(), "Sub_tag_ENUM"},
    {49, kSubLayout12.kinds.data(), "Sub_tag_TYPEDEF"},
    {50, kSubLayout13.kinds.data(), "Sub_tag_PTR_TO_MEMBER"},
    {51, kSubLayout14.kinds.data(), "Sub_tag_ENUM1"},
    {52, kSubLayout15.kinds.data(), "Sub_tag_STRUCT_UNION"},
    {53, kSubLayout0.kinds.data(), "Sub_tag_REFERENCE"},
};
constexpr TvSubTagEntry kScopedNameSubTags[] = {
    {1, kSubLayout16.kinds.data(), "Scoped_NAME"},
    {2, kSubLayout17.kinds.data(), "Scoped_OVERLOAD"},
    {3, kSubLayout18.kinds.data(), "Scoped_BLOCK"},
    {4, kSubLayout19.kinds.data(), "Scoped_TEMPLATE"},
    {5, kSubLayout20.kinds.data(), "Scoped_EXPLICIT_SPECIALIZATION"},
    {6, kSubLayout21.kinds.data(), "Scoped_TEMPLATE_SIGNATURE"},
    {7, kSubLayout22.kinds.data(), "Scoped_TEMPLATE_PARAMETER_LIST"},
};

// Connects a record tag with its table of sub-tags. The position of a row matters too, since the
// same number selects the row's index array in kSubTagIndex.
struct TvSubTagRow {
    int tag;
    const TvSubTagEntry* entries;
    int count;
};

// The records with sub-tags; the list ends with tag -1.
constexpr TvSubTagRow kSubTagRows[] = {
    {74, kTypeSubTags, static_cast<int>(std::size(kTypeSubTags))},
    {205, kScopedNameSubTags, static_cast<int>(std::size(kScopedNameSubTags))},
    {-1, nullptr, 0},
};

// These checks tie the public counts to the real table sizes. The sub-tag counts are also the loop
// bounds when the index arrays are built, so a table that grows without its count stops the build
// instead of losing entries.
static_assert(std::size(kRecords) == kRecordCount);
static_assert(std::size(kTypeSubTags) == kTypeSubTagCount);
static_assert(std::size(kScopedNameSubTags) == kScopedNameSubTagCount);

// Marks a tag without an entry. Positions are stored in a byte, so a table must stay below 256
// entries for 255 to remain free; the record tags here run from 0 to 223, which keeps the
// positions well under it.
constexpr std::uint8_t kNone = 255;

// Position of each tag's entry in kRecords, kNone for tags without one. Built at compile time:
// the schema is constant, so no lookup ever depends on a run-time step having happened.
constexpr std::array<std::uint8_t, 256> kTagIndex = [] {
    std::array<std::uint8_t, 256> index{};
    // Zero is the position of a real entry, so a cleared array would map each unknown tag to the
    // first record.
    index.fill(kNone);
    // The table need not be sorted by tag, because the position is what gets stored. Tags 0 to 63
    // fill the first 64 places, so tag 70 maps to 64, while 64 to 69 keep kNone. A tag outside the
    // array would fail the compile-time evaluation, but a repeated tag would silently take the
    // later entry.
    for (std::size_t i = 0; i < std::size(kRecords); ++i) index[kRecords[i].tag] = static_cast<std::uint8_t>(i);
    return index;
}();

// Works as the record index does, for one sub-tag table. In the type table, 15 to 21 take
// positions 0 to 6, so sub-tag 23 maps to 7.
consteval std::array<std::uint8_t, 256> SubTagIndex(const TvSubTagEntry* entries, int count) {
    std::array<std::uint8_t, 256> index{};
    index.fill(kNone);
    for (int i = 0; i < count; ++i) index[entries[i].subTag] = static_cast<std::uint8_t>(i);
    return index;
}

// The order must match kSubTagRows, whose row number is the subscript here. A new record with
// sub-tags needs a new element in both, at the same place.
constexpr std::array<std::uint8_t, 256> kSubTagIndex[] = {
    SubTagIndex(kTypeSubTags, kTypeSubTagCount),
    SubTagIndex(kScopedNameSubTags, kScopedNameSubTagCount),
};

// Finds the row of the record tag, then goes through that row's index. Tag 205 with sub-tag 4, for
// example, is row 1, position 3. The result is null when the sub-tag is out of range, the record
// has no sub-tags, or the table has no such entry.
const TvSubTagEntry* FindSubTag(int tag, int subTag) {
    // The index arrays have 256 elements, so this test must come before the subscript.
    if (subTag < 0 || subTag > 255) return nullptr;
    for (int row = 0; kSubTagRows[row].tag != -1; ++row) {
        if (kSubTagRows[row].tag != tag) continue;
        const std::uint8_t at = kSubTagIndex[row][subTag];
        // A known record tag with an unknown sub-tag ends the search here, because a record tag
        // has one row.
        return at == kNone ? nullptr : &kSubTagRows[row].entries[at];
    }
    return nullptr;
}

// Takes any integer: values outside a byte and tags without an entry both give null, which the
// public functions turn into their own answer for an unknown tag.
const TvRecordEntry* FindRecord(int tag) {
    if (tag < 0 || tag > 255) return nullptr;
    const std::uint8_t at = kTagIndex[tag];
    return at == kNone ? nullptr : &kRecords[at];
}

// The deepest nesting of the schema's layouts is three counted kinds; anything deeper is not a
// layout of this schema.
constexpr int kMaxNesting = 8;

// Returns the position just behind the End that closes the list starting at the given position, or
// null if the bytes do not form a layout. For 19, End, 3, End, End it reads 19, skips the empty
// list, skips 3 with its End, and then meets the last End and returns the address behind it. No
// length is passed, so the caller must supply a list that is closed by End.
const std::uint8_t* SkipList(const std::uint8_t* position, int depth) {
    // The null test lets a failed inner call pass through the next one. The depth test bounds the
    // recursion when the bytes nest deeper than a layout may.
    if (!position || depth > kMaxNesting) return nullptr;
    for (;;) {
        const std::uint8_t kind = *position++;
        if (kind == TvFieldKind::End) return position;
        // Plain kinds take one byte and have no lists of their own. SubTag is among them: the
        // fields it leads to are in a separate layout and are not skipped here.
        if (kind >= TvFieldKind::Character && kind <= TvFieldKind::SubTag) continue;
        // Whatever is neither End, plain nor counted makes the whole skip fail, since the length
        // of an unknown kind cannot be known.
        if (kind < TvFieldKind::OneByteCount || kind > TvFieldKind::NumberCount) return nullptr;
        position = SkipList(position, depth + 1);
        // The second list starts where the first ended. If the first skip failed, this call gets
        // null and returns null, so one test after both is enough.
        position = SkipList(position, depth + 1);
        if (!position) return nullptr;
    }
}

}  // namespace

// Builds nothing despite its name: it reports whether tags and sub-tags are in byte range and free
// of duplicates. The lookups work without it having been called. It catches the repeated tag that
// the index arrays would hide.
bool BuildSchemaIndex() {
    std::array<bool, 256> taken{};
    for (const TvRecordEntry& entry : kRecords) {
        // The range is tested first because the tag is then used as a subscript.
        if (entry.tag < 0 || entry.tag > 255 || taken[entry.tag]) return false;
        taken[entry.tag] = true;
    }
    for (int row = 0; kSubTagRows[row].tag != -1; ++row) {
        // Starts empty for each row, since two records may use the same sub-tag numbers.
        std::array<bool, 256> subTaken{};
        for (int i = 0; i < kSubTagRows[row].count; ++i) {
            const int subTag = kSubTagRows[row].entries[i].subTag;
            if (subTag < 0 || subTag > 255 || subTaken[subTag]) return false;
            subTaken[subTag] = true;
        }
    }
    return true;
}

// Never null. An unknown tag yields the NoLayout marker, so a reader can tell it from a record
// that has no fields.
const std::uint8_t* LayoutOf(int tag) {
    const TvRecordEntry* entry = FindRecord(tag);
    return entry ? entry->layout : kDefaultLayout;
}

// Null for an unknown tag, unlike LayoutOf, so callers must test the result before printing it.
const char* NameOf(int tag) {
    const TvRecordEntry* entry = FindRecord(tag);
    return entry ? entry->name : nullptr;
}

// Gives the default layout both for an unknown sub-tag and for a record tag that has no sub-tags
// at all; the result does not tell the two apart.
const std::uint8_t* SubLayoutOf(int tag, int subTag) {
    const TvSubTagEntry* entry = FindSubTag(tag, subTag);
    return entry ? entry->layout : kDefaultLayout;
}

const char* SubNameOf(int tag, int subTag) {
    const TvSubTagEntry* entry = FindSubTag(tag, subTag);
    return entry ? entry->name : nullptr;
}

// The number 74 is the type record, the first row of kSubTagRows; null means that the sub-tag is
// unknown.
const char* TypeSubTagName(int subTag) { return SubNameOf(74, subTag); }

// The position may be the start of a layout or of a nested list. From the byte behind a counted
// kind, one call reaches its second list and another reaches the field that follows. In "12 8
// 19[][3]", skipping from behind the 19 lands on the 3.
const std::uint8_t* SkipLayout(const std::uint8_t* position) { return SkipList(position, 0); }

// Takes in a single byte and keeps no state, so the caller must pass each result back in as the
// register for the next byte, in file order.
std::uint16_t ChecksumUpdate(std::uint16_t reg, std::uint8_t byte) {
    return TvChecksumUpdate(reg, byte);
}

}  // namespace TvRecordSchema
