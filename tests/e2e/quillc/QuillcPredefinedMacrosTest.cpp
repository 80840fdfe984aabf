// The macros the compiler predefines for the SAM8: their exact texts for each core, data and
// code model, and with "--char_is_signed".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuillcRun.h"

namespace {

using Macros = std::vector<std::pair<std::string, std::string>>;

// Preprocesses a fixture that shows each macro's replacement as "NAME [text]" and reports the
// lines it produced.
std::vector<std::string> Show(const QuillcSandbox& box, const Macros& macros, std::vector<std::string> options,
                              QuillcResult* result = nullptr) {
    // #m quotes the argument unexpanded while [m] expands it, so SHOW(__INT_SIZE__) gives
    // "__INT_SIZE__" [2]. A macro that is not defined would show its own name in the brackets.
    std::string source = "#define SHOW(m) #m [m]\n";
    for (const auto& macro : macros)
        source += "SHOW(" + macro.first + ")\n";
    // show.c is overwritten by each call, so one sandbox can serve many calls.
    box.Write("show.c", source);
    // options is a copy, so adding words here leaves the caller's list as it was.
    options.insert(options.end(), {"--preprocess=n", "show.i", "show.c"});
    const QuillcResult r = box.Run(options);
    // The result is optional: callers that only compare the lines pass nothing.
    if (result != nullptr)
        *result = r;
    std::vector<std::string> shown;
    // The #define line leaves no text, so blank lines are dropped and one line per macro remains,
    // in the order of the list.
    for (const std::string& line : Lines(box.Read("show.i"))) {
        if (!line.empty())
            shown.push_back(line);
    }
    return shown;
}

// Builds the lines that Show should return, in the same order. As whole lists are compared, a
// missing, extra or misplaced line fails too. A macro with empty text gives a bare pair of
// brackets, as in "__INT16_C_SUFFIX__" [].
std::vector<std::string> Expected(const Macros& macros) {
    std::vector<std::string> lines;
    for (const auto& [name, text] : macros)
        lines.push_back("\"" + name + "\" [" + text + "]");
    return lines;
}

}  // namespace

TEST(QuillcPredefinedMacros, TypeMacrosOfTheDefaultSetUp) {
    const Macros macros = {
        {"__CHAR_SIZE__", "1"}, {"__CHAR_ALIGN__", "1"}, {"__CHAR_BITS__", "8"}, {"__CHAR_MAX__", "0xff"},
        {"__CHAR_MIN__", "0"}, {"__SHORT_SIZE__", "2"}, {"__INT_SIZE__", "2"}, {"__LONG_SIZE__", "4"},
        {"__DOUBLE_SIZE__", "4"}, {"__LONG_DOUBLE_ALIGN__", "2"}, {"__INT_ALIGN__", "2"},
        {"__SIGNED_LONG_MAX__", "2147483647L"}, {"__UNSIGNED_LONG_MAX__", "0xffffffffUL"},
        {"__UNSIGNED_INT_MAX__", "0xffffU"}, {"__UNSIGNED_SHORT_MAX__", "0xffff"}, {"__SIGNED_CHAR_MAX__", "127"},
        {"__INT8_T_TYPE__", "signed char"}, {"__INT16_T_TYPE__", "signed int"},
        {"__UINT32_T_TYPE__", "unsigned long int"}, {"__INT16_T_MAX__", "32767"}, {"__UINT16_T_MAX__", "0xffff"},
        {"__INT_LEAST8_T_TYPE__", "signed char"}, {"__INT16_C_SUFFIX__", ""}, {"__UINT16_C_SUFFIX__", "U"},
        {"__INT32_C_SUFFIX__", "L"}, {"__UINT32_C_SUFFIX__", "UL"}, {"__INT_FAST8_T_TYPE__", "signed int"},
        {"__INT_FAST16_T_TYPE__", "signed int"}, {"__INT_FAST32_T_TYPE__", "signed long int"},
        {"__INTMAX_T_TYPE__", "signed long int"}, {"__INTMAX_C_SUFFIX__", "L"}, {"__UINTMAX_C_SUFFIX__", "UL"},
        {"__SIZE_T_TYPE__", "unsigned int"}, {"__SIZE_T_MAX__", "0xffff"}, {"__PTRDIFF_T_TYPE__", "int"},
        {"__PTRDIFF_T_MAX__", "32767"}, {"__INTPTR_T_TYPE__", "long int"},
        {"__UINTPTR_T_TYPE__", "unsigned long int"}, {"__JMP_BUF_ELEMENT_TYPE__", "signed char"},
        {"__JMP_BUF_NUM_ELEMENTS__", "14"}, {"__TID__", "0x0800"}, {"__VER__", "230"},
        {"__NORVIK_SYSTEMS_TCX__", "5"}, {"__VA_STACK_DECREASING__", "1"}, {"__BOOL_TYPE__", "unsigned char"},
        {"__WCHAR_T_TYPE__", "unsigned short int"}, {"__WCHAR_T_SIZE__", "2"}, {"__WCHAR_T_MAX__", "0xffff"},
        {"__C99_BOOL__", "1"}, {"__QUILLC__", "1"}, {"__LITTLE_ENDIAN__", "0"}, {"__SMALL_MODEL__", "0"},
        {"__LARGE_MODEL__", "1"}, {"__SAM8__", "0"}, {"__SAM8X__", "1"}, {"__SAM8XRC__", "2"},
        {"__SAM8XRI__", "3"}, {"__SAM8XRCRI__", "4"},
    };
    QuillcSandbox box;
    QuillcResult r;
    EXPECT_EQ(Show(box, macros, {}, &r), Expected(macros));
    // "__LITTLE_ENDIAN__" comes from both the set-up and the target: defined once, silently.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "\nErrors: none\nWarnings: none\n\n");
}

TEST(QuillcPredefinedMacros, LimitsHoldTheirValuesAndAbsentMacrosStayUndefined) {
    QuillcSandbox box;
    // The minimums are tested by value, so their spelling is left open. An undefined name counts
    // as 0 in #if, so a missing macro fails as well. The 32-bit minimum is written as a
    // subtraction because 2147483648 does not fit a signed 32-bit type; the minus binds tighter
    // than "!=". Any failed check reaches #error and changes the exit code.
    box.Write("limits.c",
              "#if __SIGNED_SHORT_MIN__ != -32768 || __PTRDIFF_T_MIN__ != -32768 || __INT32_T_MIN__ != "
              "-2147483647 - 1\n#error min\n#endif\n"
              "#if defined __TCXSAM8__ || defined __SIGNED_WCHAR_T__ || defined __PRAGMA_PACK_ON__ || "
              "defined __INT64_T_TYPE__ || defined __INT_LEAST64_T_TYPE__ || defined __UNSIGNED_CHAR_MIN__\n"
              "#error defined\n#endif\nok\n");
    const QuillcResult r = box.Run({"--preprocess=n", "limits.i", "limits.c"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // By default plain char runs from 0 to 0xff; the option moves it to -128 up to 127.
    box.Write("signed.c", "#if __CHAR_MIN__ != -128 || __CHAR_MAX__ != 127\n#error char\n#endif\n");
    EXPECT_EQ(box.Run({"--preprocess=n", "signed.i", "--char_is_signed", "signed.c"}).exitCode, 0);
}

TEST(QuillcPredefinedMacros, CoreModelsAndCharFollowTheOptions) {
    // The strings are the expected replacement texts, not numbers: charMax is "0xff" for an
    // unsigned char but "127" for a signed one.
    struct Case {
        std::vector<std::string> options;
        std::string core, dataModel, codeModel, intAlign, charMax;
    };
    // The first row is the default, and most rows after it change one option to show that the
    // other macros stay put. The core numbers 0 to 4 are the values that __SAM8__ to __SAM8XRCRI__
    // have in the first test. __INT_ALIGN__ drops from 2 to 1 for the sam8xri and sam8xrcri cores,
    // and for any row that disables data alignment.
    const Case cases[] = {
        {{}, "0", "0", "0", "2", "0xff"},
        {{"--core=sam8x"}, "1", "0", "0", "2", "0xff"},
        {{"--core=sam8xrc"}, "2", "0", "0", "2", "0xff"},
        {{"--core=sam8xri"}, "3", "0", "0", "1", "0xff"},
        {{"--core=sam8xrcri"}, "4", "0", "0", "1", "0xff"},
        {{"--data_model=large"}, "0", "1", "0", "2", "0xff"},
        {{"--code_model=large"}, "0", "0", "1", "2", "0xff"},
        {{"--data_model=large", "--code_model=large", "--core=sam8xrc"}, "2", "1", "1", "2", "0xff"},
        // The tool-chain descriptor writes the value as the option's next word.
        {{"--core", "sam8xri", "--data_model", "large", "--code_model", "small"}, "3", "1", "0", "1", "0xff"},
        {{"--disable_data_alignment"}, "0", "0", "0", "1", "0xff"},
        {{"--char_is_signed"}, "0", "0", "0", "2", "127"},
    };
    QuillcSandbox box;
    for (const Case& c : cases) {
        const Macros macros = {{"__CORE__", c.core},
                               {"__DATA_MODEL__", c.dataModel},
                               {"__CODE_MODEL__", c.codeModel},
                               {"__INT_ALIGN__", c.intAlign},
                               {"__CHAR_MAX__", c.charMax}};
        QuillcResult r;
        // Show fills r while the comparison is evaluated, and the error text is streamed only
        // after a mismatch, so it belongs to this case.
        EXPECT_EQ(Show(box, macros, c.options, &r), Expected(macros)) << r.err;
    }
}

TEST(QuillcPredefinedMacros, MemoryMacrosAndLists) {
    // Data and code memories are numbered separately, each from 0. A list macro expands to one
    // helper call per memory, with the keyword, its number and then the caller's own arguments:
    // LIST1 passes none, LIST3 passes x and y. The helpers are not defined here, so their calls
    // stay visible in the output.
    const Macros macros = {
        {"__DATA_MEM0__", "__bank0"},
        {"__DATA_MEM6__", "__tinyp1"},
        {"__DATA_MEM7__", "__tiny2p1"},
        {"__DATA_MEM35__", "__tiny2p15"},
        {"__DATA_MEM36__", "__near"},
        {"__DATA_MEM38__", "__generic"},
        {"__CODE_MEM0__", "__func"},
        {"__CODE_MEM1__", "__tiny_func"},
        {"__DATA_MEM36_POINTER_OK__", "1"},
        {"__DATA_MEM2_UNIQUE_POINTER__", "1"},
        {"__DATA_MEM0_INDEX_TYPE__", "signed char"},
        {"__DATA_MEM0_SIZE_TYPE__", "unsigned char"},
        {"__DATA_MEM36_INDEX_TYPE__", "signed int"},
        {"__DATA_MEM38_SIZE_TYPE__", "unsigned int"},
        {"__CODE_MEMORY_LIST1__()", "__CODE_MEM_HELPER1__(__func, 0) __CODE_MEM_HELPER1__(__tiny_func, 1)"},
        {"__CODE_PTR_MEMORY_LIST3__(x,y)",
         "__CODE_PTR_MEM_HELPER3__(__func, 0, x, y) __CODE_PTR_MEM_HELPER3__(__tiny_func, 1, x, y)"},
    };
    QuillcSandbox box;
    EXPECT_EQ(Show(box, macros, {}), Expected(macros));
    // The data list has entries numbered up to 38, so only its two ends are compared, not the
    // whole line.
    box.Write("list.c", "__DATA_MEMORY_LIST2__(q)\n");
    ASSERT_EQ(box.Run({"--preprocess=n", "list.i", "list.c"}).exitCode, 0);
    const std::string list = box.Read("list.i");
    // Equal positions mean that the list begins with entry 0 and nothing but line breaks comes
    // before it.
    EXPECT_EQ(list.find("__DATA_MEM_HELPER2__(__bank0, 0, q) __DATA_MEM_HELPER2__(__bank1, 1, q)"),
              list.find_first_not_of('\n'))
        << list;
    // The line break in the searched text makes entry 38 the last one.
    EXPECT_NE(list.find("__DATA_MEM_HELPER2__(__code, 37, q) __DATA_MEM_HELPER2__(__generic, 38, q)\n"),
              std::string::npos)
        << list;
}
