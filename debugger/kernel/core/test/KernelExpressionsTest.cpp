// Expressions, values and macro files through the kernel table of kernel.so, after a program
// built by gcc gave the session its debug information (its basic types).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"

namespace {

namespace fs = std::filesystem;

struct DeOperatorHandle;
struct StorageHandle;

// The slot signatures the kernel fills.
using CompileSlot = std::uint32_t (*)(const char*, DeOperatorHandle**, DkContextHandle*, std::uint8_t, char*, std::uint32_t);
using EvaluateSlot = std::uint32_t (*)(DeOperatorHandle*, DkValueHandle*, DkContextHandle*, std::uint32_t, char*, std::uint32_t);
using FreeExpressionSlot = void (*)(DeOperatorHandle*);
using NewValueSlot = DkValueHandle* (*)();
using FreeValueSlot = void (*)(DkValueHandle*);
using FormatSlot = std::uint32_t (*)(DkValueHandle*, std::uint32_t, std::uint32_t, DkContextHandle*, char**);
using IntegerSlot = std::uint8_t (*)(DkValueHandle*, std::uint64_t*);
using SignedSlot = void (*)(DkValueHandle*, std::uint32_t, std::uint32_t);
using StringSlot = void (*)(DkValueHandle*, const char*);
using CompareSlot = std::uint8_t (*)(DkValueHandle*, DkValueHandle*, DkContextHandle*);
using AssignSlot = std::uint32_t (*)(DkValueHandle*, DkValueHandle*, DkContextHandle*);
using NewStorageSlot = StorageHandle* (*)();
using InStorageSlot = DkValueHandle* (*)(StorageHandle*);
using FreeStorageSlot = void (*)(StorageHandle*);
using AddFileSlot = std::uint32_t (*)(const char*, std::uint8_t, char*, std::uint32_t);
using RemoveFileSlot = std::uint32_t (*)(const char*);
using CountSlot = std::uint32_t (*)();
using FileNameSlot = const char* (*)(std::uint32_t);

template <class T>
T As(DkKernelSlot slot) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(slot));
}

class KernelExpressions : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc")) GTEST_SKIP() << "gcc is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("kernel-expr", "int counter = 5;\nvoid _start(void) { for (;;) ; }\n");
        const std::string dir = folder_->Path().string();
        if (!gcc_test::Succeeds("cd " + dir + " && gcc " + gcc_test::kFlags + " -gdwarf-2 -O1 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 -o app.elf prog.c"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver((std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so").c_str()), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
        ASSERT_EQ(DkLoadApplication((folder_->Path() / "app.elf").c_str(), nullptr), 0);
        k_ = DkKernelTable();
    }
    void TearDown() override {
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }

    // The expression's value in the given display mode, or the error text.
    std::string Evaluate(const std::string& text, std::uint32_t mode = 3) {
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
            EXPECT_EQ(As<FormatSlot>(k_->FormatValue)(value, mode, 0, nullptr, &shown), 0u);
            result = shown ? shown : "";
            std::free(shown);
        }
        As<FreeValueSlot>(k_->FreeValue)(value);
        As<FreeExpressionSlot>(k_->FreeCompiledExpression)(tree);
        return result;
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    const DkKernelFunctions_1* k_ = nullptr;
    bool started_ = false;
};

TEST_F(KernelExpressions, ExpressionsCompileAndEvaluateThroughTheTable) {
    EXPECT_EQ(Evaluate("1+2*3"), "7");
    EXPECT_EQ(Evaluate("0x10 << 2"), "64");
    EXPECT_EQ(Evaluate("\"ab\" + \"c\"", 0), "abc");
    EXPECT_EQ(Evaluate("1 +").substr(0, 7), "parse: ");
    EXPECT_EQ(Evaluate("1/0").substr(0, 7), "error: ");
    EXPECT_EQ(Evaluate("nowhere").substr(0, 7), "error: ");
}

TEST_F(KernelExpressions, ValuesAreMadeComparedAndAssigned) {
    DkValueHandle* a = As<NewValueSlot>(k_->NewValue)();
    DkValueHandle* b = As<NewValueSlot>(k_->NewValue)();
    char* shown = nullptr;
    ASSERT_EQ(As<FormatSlot>(k_->FormatValue)(a, 3, 0, nullptr, &shown), 0u);
    EXPECT_STREQ(shown, "0");
    std::free(shown);
    As<SignedSlot>(k_->SetValueSigned)(a, 0xFFFFFFFB, 0xFFFFFFFF);
    std::uint64_t number = 0;
    ASSERT_EQ(As<IntegerSlot>(k_->GetValueInteger)(a, &number), 1);
    EXPECT_EQ(static_cast<std::int32_t>(number), -5);
    As<SignedSlot>(k_->SetValueSigned)(b, 0xFFFFFFFB, 0xFFFFFFFF);
    EXPECT_EQ(As<CompareSlot>(k_->CompareValues)(a, b, nullptr), 1);
    As<StringSlot>(k_->SetValueString)(b, "text");
    EXPECT_EQ(As<CompareSlot>(k_->CompareValues)(a, b, nullptr), 0);
    EXPECT_EQ(As<IntegerSlot>(k_->GetValueInteger)(b, &number), 0);
    // A value without a location takes no assignment; a storage's value does.
    EXPECT_EQ(As<AssignSlot>(k_->AssignValue)(a, b, nullptr), 0xffffu);
    StorageHandle* storage = As<NewStorageSlot>(k_->NewValueStorage)();
    DkValueHandle* stored = As<InStorageSlot>(k_->ValueInStorage)(storage);
    ASSERT_EQ(As<AssignSlot>(k_->AssignValue)(stored, b, nullptr), 0u);
    ASSERT_EQ(As<FormatSlot>(k_->FormatValue)(stored, 0, 0, nullptr, &shown), 0u);
    EXPECT_STREQ(shown, "text");
    std::free(shown);
    for (DkValueHandle* value : {a, b, stored}) As<FreeValueSlot>(k_->FreeValue)(value);
    As<FreeStorageSlot>(k_->FreeValueStorage)(storage);
}

TEST_F(KernelExpressions, MacroFilesLoadThroughTheTable) {
    const fs::path file = folder_->Path() / "setup.mac";
    std::ofstream(file) << "__var calls;\ntwice(x) { calls++; return x * 2; }\n";
    char buffer[200] = {};
    ASSERT_EQ(As<AddFileSlot>(k_->AddMacroFile)(file.c_str(), 1, buffer, sizeof buffer), 0u) << buffer;
    EXPECT_EQ(As<CountSlot>(k_->GetMacroFileCount)(), 1u);
    EXPECT_STREQ(As<FileNameSlot>(k_->GetMacroFileName)(0), file.c_str());
    // The two of the file and the 25 built-in functions.
    EXPECT_EQ(As<CountSlot>(k_->FirstMacroFunction)(), 27u);
    EXPECT_EQ(Evaluate("twice(21)"), "42");
    EXPECT_EQ(Evaluate("calls"), "1");
    ASSERT_EQ(As<RemoveFileSlot>(k_->RemoveMacroFile)(file.c_str()), 0u);
    EXPECT_EQ(Evaluate("twice(1)").substr(0, 7), "error: ");
    EXPECT_EQ(As<RemoveFileSlot>(k_->RemoveMacroFile)(file.c_str()), 0xffffu);
    std::ofstream(folder_->Path() / "bad.mac") << "f( {";
    EXPECT_EQ(As<AddFileSlot>(k_->AddMacroFile)((folder_->Path() / "bad.mac").c_str(), 0, buffer, sizeof buffer), 0xffffu);
    EXPECT_NE(std::string(buffer).find("syntax error"), std::string::npos);
}

using ParseTypeSlot = const void* (*)(const char*, DkContextHandle*);
using TypeTextSlot = char* (*)(const void*);
using CastTypeSlot = const void* (*)(const void*, std::uint32_t);
using TypeSizeSlot = std::uint64_t (*)(const void*);
using SymbolTypeSlot = const void* (*)(DkSymbolHandle*);

TEST_F(KernelExpressions, TypesAreParsedNamedAndViewed) {
    const void* type = As<ParseTypeSlot>(k_->ParseTypeName)("int", nullptr);
    ASSERT_NE(type, nullptr);
    char* text = As<TypeTextSlot>(k_->TypeToString)(type);
    EXPECT_STREQ(text, "int");
    std::free(text);
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 3), type);
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 7), nullptr);
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 15), nullptr);
    EXPECT_EQ(As<TypeSizeSlot>(k_->GetTypeSize)(type), 4u);
    EXPECT_EQ(As<ParseTypeSlot>(k_->ParseTypeName)("no_type", nullptr), nullptr);
    DkSymbolHandle* counter = k_->LookupSymbol("counter", 7, nullptr);
    ASSERT_NE(counter, nullptr);
    char* named = As<TypeTextSlot>(k_->TypeToString)(As<SymbolTypeSlot>(k_->GetSymbolType)(counter));
    EXPECT_STREQ(named, "int");
    std::free(named);
}

}  // namespace

namespace {

TEST_F(KernelExpressions, TypeDisplayFilesShowValuesAndWalkContainers) {
    const fs::path file = folder_->Path() / "int.display";
    std::ofstream(file) << "; ints with a one-liner and a walk of their first units\n"
                        << "type:int\nformat:\"int \", _x\n"
                        << "begin:{ return 0; }\nend:{ return _i >= 3; }\n"
                        << "deref:{ return &_i; }\ninc:{ return _i + 1; }\n";
    EXPECT_EQ(k_->LoadTypeDisplayFile((folder_->Path() / "missing").c_str(), 0), 0u);
    EXPECT_EQ(k_->LoadTypeDisplayFile((folder_->Path() / "missing").c_str(), 1), 0xffffu);
    ASSERT_EQ(k_->LoadTypeDisplayFile(file.c_str(), 1), 0u);
    EXPECT_EQ(Evaluate("(int)5", 0), "int 5");
    EXPECT_EQ(Evaluate("(int)5", 3), "5");

    const void* type = As<ParseTypeSlot>(k_->ParseTypeName)("int", nullptr);
    DkTypeDisplayHandle* entry = k_->GetTypeDescription(static_cast<const DkTypeHandle*>(type));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(k_->GetTypeDescription(nullptr), nullptr);
    DkValueHandle* value = As<NewValueSlot>(k_->NewValue)();
    DkMacroIteratorHandle* i = k_->NewMacroIterator(entry, value, nullptr);
    int steps = 0;
    for (; !k_->MacroIteratorAtEnd(i) && steps < 10; ++steps) {
        DkValueHandle* element = As<NewValueSlot>(k_->NewValue)();
        ASSERT_EQ(k_->MacroIteratorDeref(i, element), 0u);
        std::uint64_t number = 0;
        ASSERT_EQ(As<IntegerSlot>(k_->GetValueInteger)(element, &number), 1);
        EXPECT_EQ(number, static_cast<std::uint64_t>(steps));
        As<FreeValueSlot>(k_->FreeValue)(element);
        k_->MacroIteratorNext(i);
    }
    EXPECT_EQ(steps, 3);
    DkMacroIteratorHandle* copy = k_->CloneMacroIterator(i);
    EXPECT_EQ(k_->MacroIteratorAtEnd(copy), 1u);
    k_->FreeMacroIterator(copy);
    k_->FreeMacroIterator(i);
    As<FreeValueSlot>(k_->FreeValue)(value);
    reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(k_->Free))(entry);
}

}  // namespace
