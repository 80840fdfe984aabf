// The program's preprocessor macros in expressions: a linked executable whose modules carry
// #define records is loaded through kernel.so, and the expressions that name a macro are
// evaluated where the program counter stands, with the text of that module's definition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "debugger/kernel/core/test/FakeTarget.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"
#include "platform/DynamicLibrary.h"
#include "tests/tavrowriter/TavroExeWriter.h"

namespace {

using namespace tavrotest;

struct DeOperatorHandle;

using CompileSlot = std::uint32_t (*)(const char*, DeOperatorHandle**, DkContextHandle*, std::uint8_t, char*, std::uint32_t);
using EvaluateSlot = std::uint32_t (*)(DeOperatorHandle*, DkValueHandle*, DkContextHandle*, std::uint32_t, char*, std::uint32_t);
using FreeExpressionSlot = void (*)(DeOperatorHandle*);
using NewValueSlot = DkValueHandle* (*)();
using FreeValueSlot = void (*)(DkValueHandle*);
using FormatSlot = std::uint32_t (*)(DkValueHandle*, std::uint32_t, std::uint32_t, DkContextHandle*, char**);

template <class T, class Slot>
T As(Slot slot) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(slot));
}

struct Function {
    const char* module;
    const char* name;
    std::uint32_t address;
    std::vector<std::pair<std::string, std::string>> macros;
};

// Two C modules, each with a function of eight code bytes and its own definitions.
Bytes Program(const std::vector<Function>& functions) {
    TavroExeWriter w(10);
    const std::uint32_t type = w.AddFunctionType(BasicType::kInt, {});
    std::vector<std::uint32_t> names;
    for (const Function& f : functions) {
        names.push_back(w.AddName(f.name));
        w.AddOverloadName(names.back(), type);
    }
    w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x200}}}});
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const Function& f = functions[i];
        TavroSourceLines lines;
        lines.AddFile({std::string("/src/") + f.module + ".c", 0, {0, 0, 12, 1, 1, 126}, 1});
        lines.Enter(1, 0);
        TavroExeWriter::Module& m = w.AddModule(f.module);
        m.SetDebug(5);
        m.SetAux(1);
        m.SetAux1(0x0800, "opt");
        for (const auto& [name, text] : f.macros) m.AddMacro(name, text);
        m.AddSourceLines(lines);
        m.AddFunction(names[i], type, MemoryType::kCode, f.address);
        m.SetLocation(MemoryType::kCode, f.address);
        StatementCommon common;
        common.id = static_cast<std::uint32_t>(i);
        m.AddStatementCommon(common);
        TavroStatementProgram statements(common.id, 8, names[i] + 1);
        statements.Row(0, 1, 1, 5);
        statements.Row(4, 2, 1, 5);
        m.AddStatementProgram(statements);
        m.BeginBlock(names[i], SourceRange{1, 0, 2, 0});
        m.AddCode(Bytes(8, 0xFF));
        m.EndBlock();
        if (i == 0) m.SetEntry(f.address);
    }
    return w.Build();
}

class KernelPreprocessorMacros : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        const std::string driver = std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so";
        ASSERT_EQ(DkLoadDriver(driver.c_str()), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
        // The fake driver's program counter counts in the code zone.
        std::string error;
        driver_ = platform::DynamicLibrary::Load(driver, error);
        ASSERT_TRUE(driver_) << error;
        ASSERT_TRUE(DkZone::Find("Code", code_));
        driver_->EntryAs<FakeTargetEntry>("FakeTargetOf", error)()->codeZone = code_.GetId();
        k_ = DkKernelTable();
    }
    void TearDown() override {
        if (!started_) return;
        k_->RemoveAllMacroFiles();
        DkExit();
        DkUnloadKernel();
    }

    // The expression's value where the program counter stands, or the error text.
    std::string Evaluate(const std::string& text, std::uint32_t pc) {
        EXPECT_EQ(DkContext::GetCurrentContext().SetLocation(DcLocation(code_, pc)), 0);
        DeOperatorHandle* tree = nullptr;
        char buffer[200] = {};
        if (As<CompileSlot>(k_->CompileExpression)(text.c_str(), &tree, nullptr, 0, buffer, sizeof buffer) != 0)
            return std::string("parse: ") + buffer;
        DkValueHandle* value = As<NewValueSlot>(k_->NewValue)();
        std::string result;
        if (As<EvaluateSlot>(k_->EvaluateExpression)(tree, value, nullptr, 0, buffer, sizeof buffer) != 0) {
            result = std::string("error: ") + buffer;
        } else {
            char* shown = nullptr;
            EXPECT_EQ(As<FormatSlot>(k_->FormatValue)(value, 3, 0, nullptr, &shown), 0u);
            result = shown ? shown : "";
            std::free(shown);
        }
        As<FreeValueSlot>(k_->FreeValue)(value);
        As<FreeExpressionSlot>(k_->FreeCompiledExpression)(tree);
        return result;
    }

    gcc_test::GccFolder folder_{"kernel-ppmacros", "#define LIMIT 3 + 4\nint counter = 5;\nvoid _start(void) { for (;;) ; }\n"};
    std::unique_ptr<platform::DynamicLibrary> driver_;
    DkZone code_;
    const DkKernelFunctions_1* k_ = nullptr;
    bool started_ = false;
};

TEST_F(KernelPreprocessorMacros, NamesAreReplacedByTheDefinitionsOfTheModuleAtTheLocation) {
    // Defined before the program loads, so that no definition of the program touches it.
    std::ofstream(folder_ / "five.mac") << "five() { return 5; }\n";
    char error[256] = {};
    ASSERT_EQ(k_->AddMacroFile((folder_ / "five.mac").c_str(), 0, error, sizeof error), 0u) << error;
    const Bytes program = Program({
        {"app", "main", 0x100, {{"LIMIT", "3 + 4"}, {"TWICE", "(LIMIT) * 2"}, {"five", "five() + 1"}, {"SELF", "SELF + 1"}}},
        {"lib", "helper", 0x200, {{"LIMIT", "100"}}},
    });
    std::ofstream(folder_ / "app.d18", std::ios::binary).write(reinterpret_cast<const char*>(program.data()),
                                                                static_cast<std::streamsize>(program.size()));
    ASSERT_EQ(DkLoadApplication((folder_ / "app.d18").c_str(), nullptr), 0);

    struct Case {
        const char* expression;
        std::uint32_t pc;
        std::string value;
    };
    const Case cases[] = {
        // The text stands for the name as it is written: no parentheses are added.
        {"LIMIT * 2", 0x104, "11"},
        {"TWICE", 0x104, "14"},
        // Each name is replaced again once the text of an earlier replacement has been read.
        {"TWICE + LIMIT", 0x104, "21"},
        {"five + five", 0x104, "12"},
        // A name is not replaced inside its own text: there it is the macro function.
        {"five", 0x104, "6"},
        {"SELF", 0x104, "error: "},
        // Another module has its own definitions, and none of the first.
        {"LIMIT", 0x204, "100"},
        {"TWICE", 0x204, "error: "},
        // Outside every function no module is known: no replacement.
        {"LIMIT", 0x300, "error: "},
    };
    for (const Case& c : cases) {
        const std::string value = Evaluate(c.expression, c.pc);
        EXPECT_EQ(value.substr(0, c.value.size()), c.value) << c.expression << " at " << c.pc << ": " << value;
    }
}

// An ELF program built with its macro information (.debug_macinfo) loads, and its definitions
// stay out of expressions: the DWARF reader reports no preprocessor macros.
TEST_F(KernelPreprocessorMacros, AnElfProgramsMacroInformationIsNotUsed) {
    if (!gcc_test::Have("gcc") || !gcc_test::Have("readelf")) GTEST_SKIP() << "gcc or readelf is not installed";
    if (!folder_.Build("app.elf", "-g3 -gdwarf-2 -O1 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000"))
        GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
    const std::string sections = gcc_test::Output("readelf -S '" + (folder_ / "app.elf").string() + "'");
    ASSERT_NE(sections.find(".debug_macinfo"), std::string::npos) << sections;
    ASSERT_EQ(DkLoadApplication((folder_ / "app.elf").c_str(), nullptr), 0);
    EXPECT_EQ(Evaluate("LIMIT", 0x1000).substr(0, 7), "error: ");
    EXPECT_EQ(Evaluate("sizeof counter", 0x1000), "4");
}

}  // namespace
