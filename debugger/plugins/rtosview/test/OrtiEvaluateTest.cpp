// Attribute values of an ORTI model evaluated through the real kernel, on a program built by
// gcc whose variables hold what an operating system would: the running task, a service trace
// and per-task data. gdb reads the same variables as the oracle of the C-typed values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/resources/ResFormat.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkValue.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"

namespace {

constexpr const char* kProgram = "unsigned char running = 2;\n"
                                 "unsigned char trace = 5;\n"
                                 "unsigned char prio[2] = {7, 201};\n"
                                 "unsigned char task_print_id = 3;\n"
                                 "unsigned char states[2] = {1, 9};\n"
                                 "void _start(void) { for (;;) ; }\n";

constexpr const char* kOrti =
    "VERSION { KOIL = \"2.1\"; OSSEMANTICS = \"ORTI\", \"2.1\"; };\n"
    "IMPLEMENTATION TestOs {\n"
    "    OS {\n"
    "        ENUM [\"NO_TASK\" = 1, \"blink\" = 2, \"print\" = \"task_print_id\"] RUNNINGTASK;\n"
    "        ENUM [\"idle\" = 0, \"ActivateTask\" = 4] SERVICETRACE;\n"
    "    };\n"
    "    TASK {\n"
    "        CTYPE \"unsigned char\" PRIORITY;\n"
    "        ENUM [\"READY\" = 1, \"RUNNING\" = 2] STATE;\n"
    "        ENUM [\"BROKEN\" = \"no_such_symbol\"] CHECK;\n"
    "        STRING NOTE;\n"
    "        CTYPE MISSING;\n"
    "    };\n"
    "};\n"
    "OS TestOs { RUNNINGTASK = \"running\"; SERVICETRACE = \"trace\"; };\n"
    "TASK blink { PRIORITY = \"prio[0]\"; STATE = \"states[0]\"; CHECK = \"prio[0]\"; NOTE = \"not ( C\"; };\n"
    "TASK print { PRIORITY = \"prio[1] +\"; STATE = \"states[1]\"; MISSING = \"\"; };\n";

class OrtiEvaluation : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc")) GTEST_SKIP() << "gcc is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("orti-evaluate", kProgram);
        const std::string dir = folder_->Path().string();
        if (!gcc_test::Succeeds("cd " + dir + " && gcc " + gcc_test::kFlags +
                                " -gdwarf-2 -O0 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 -o app.elf prog.c"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(FAKE_DRIVER_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
        ASSERT_EQ(DkLoadApplication((*folder_ / "app.elf").c_str(), nullptr), 0);
        // The test driver's memory starts erased: the program's data is put there through the
        // kernel, as a debugger user would.
        for (const char* assignment : {"running = 2", "trace = 5", "prio[0] = 7", "prio[1] = 201", "task_print_id = 3",
                                       "states[0] = 1", "states[1] = 9"}) {
            DkExpression expression;
            DkValue value;
            ASSERT_EQ(expression.Compile(assignment, false), 0) << assignment;
            ASSERT_EQ(expression.Evaluate(value, false), 0) << assignment;
        }
        OrtiSetReporter([this](const std::string& text) { warnings_.push_back(text); });
        OrtiCurrentSettings() = OrtiSettings();
        ASSERT_TRUE(OrtiParseText(kOrti, "os.ort"));
        ASSERT_TRUE(OrtiCheckModel());
    }
    void TearDown() override {
        OrtiSetReporter(nullptr);
        OrtiSetCurrentModel(nullptr);
        OrtiCurrentSettings() = OrtiSettings();
        if (started_) {
            DkExit();
            DkUnloadKernel();
        }
    }

    std::string Value(const char* type, size_t index, const char* attribute, int radix = 3) {
        const OrtiModel* model = OrtiCurrentModel();
        const OrtiObject* object = model->NthObject(type, index);
        const AttributeDecl* declaration = model->implementation.Find(type)->Find(attribute);
        if (object == nullptr || declaration == nullptr) return "(no such cell)";
        return OrtiEvaluateAttribute(*object, *declaration, radix);
    }
    // gdb's decimal value of an expression on the program.
    std::string Gdb(const std::string& expression) const {
        if (!gcc_test::Have("gdb")) return std::string();
        std::string out = gcc_test::Output("cd '" + folder_->Path().string() + "' && gdb -batch -nx -ex 'print/u " +
                                           expression + "' app.elf 2>/dev/null");
        const size_t equals = out.find("= ");
        if (equals == std::string::npos) return std::string();
        out = out.substr(equals + 2);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    bool started_ = false;
    std::vector<std::string> warnings_;
};

TEST_F(OrtiEvaluation, EnumerationsMatchTheirElementsAndCTypesAreFormatted) {
    // blink = 2 is the second element; the third's value is itself an expression.
    EXPECT_EQ(Value("OS", 0, "RUNNINGTASK"), "blink");
    EXPECT_EQ(OrtiRunningTaskName(), "blink");
    // 5 is the service with the value 4, entered (the lowest bit).
    EXPECT_EQ(Value("OS", 0, "SERVICETRACE"), ResFormatStr(ResFormat(kOrtiServiceEntered) % "ActivateTask"));
    EXPECT_EQ(Value("TASK", 0, "STATE"), "READY");
    // 9 matches no element.
    EXPECT_EQ(Value("TASK", 1, "STATE"), kOrtiNotAvailable);
    // A string attribute is shown as written, never evaluated.
    EXPECT_EQ(Value("TASK", 0, "NOTE"), "not ( C");
    // No value, or an empty one.
    EXPECT_EQ(Value("TASK", 1, "NOTE"), kOrtiNotAvailable);
    EXPECT_EQ(Value("TASK", 1, "MISSING"), kOrtiNotAvailable);

    // The kernel's formats of the radixes; gdb reads the program's own initial value.
    const std::string gdb = Gdb("prio[0]");
    EXPECT_EQ(Value("TASK", 0, "PRIORITY", OrtiRadixFromName("kDec")), gdb.empty() ? "7" : gdb);
    EXPECT_EQ(Value("TASK", 0, "PRIORITY", OrtiRadixFromName("kHex")), "0x07");
    EXPECT_EQ(Value("TASK", 0, "PRIORITY", OrtiRadixFromName("kBin")), "0b00000111");
    EXPECT_EQ(Value("TASK", 0, "PRIORITY", OrtiRadixFromName("kOct")), "0007");
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(OrtiEvaluation, FailuresShowTheErrorTextAndAreLoggedWhenAsked) {
    // The attribute's own expression does not compile; an element's value names no symbol.
    EXPECT_EQ(Value("TASK", 1, "PRIORITY"), kOrtiEvaluationError);
    EXPECT_EQ(Value("TASK", 0, "CHECK"), kOrtiEvaluationError);
    EXPECT_EQ(warnings_, (std::vector<std::string>{
                             std::string(kOrtiPrefix) +
                                 ResFormatStr(ResFormat(kOrtiExpressionFailed) % "prio[1] +" % "print" % "PRIORITY"),
                             std::string(kOrtiPrefix) + ResFormatStr(ResFormat(kOrtiElementFailed) % "no_such_symbol" %
                                                                     "blink" % "CHECK" % "BROKEN")}));
    warnings_.clear();
    OrtiCurrentSettings().logWarning = false;
    EXPECT_EQ(Value("TASK", 1, "PRIORITY"), kOrtiEvaluationError);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(OrtiEvaluation, CellPropertiesEvaluateInHexadecimal) {
    const OrtiCellProperties priority = OrtiCollectCellProperties("TASK", 0, 4);
    EXPECT_EQ(priority.attributeName, "PRIORITY");
    EXPECT_EQ(priority.kind, "CTYPE");
    EXPECT_EQ(priority.ctype, "unsigned char");
    EXPECT_EQ(priority.expression, "prio[0]");
    EXPECT_EQ(priority.value, "0x07");
    // An expression that does not evaluate leaves the value unknown.
    EXPECT_EQ(OrtiCollectCellProperties("TASK", 1, 4).value, kOrtiUnknown);
}

}  // namespace
