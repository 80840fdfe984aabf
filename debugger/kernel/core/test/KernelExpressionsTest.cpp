// Expressions, values and macro files through the kernel table of kernel.so, after a program
// built by gcc gave the session its debug information (its basic types).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkValue.h"
#include "debugger/kit/DkUleUserBreakpointBase.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"

namespace {

namespace fs = std::filesystem;

// Drives the debugger kernel from outside, through its function table and through the kit classes
// built on it, with a small gcc program as the debuggee. The KernelExpressions fixture builds that
// program, starts a session on a fake driver and keeps the table in k_, and the other fixtures
// inherit this setup. Raw tests cast a table slot to a local signature, call it, and hand each
// result back through the matching release function. Later tests repeat the ground with the kit's
// own classes and register breakpoint categories that the kernel calls back into. Objects local to
// a test body are destroyed before TearDown ends the session and unloads the kernel.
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

// The test names the kernel's objects by its own handle types.
template <class T, class Slot>
T As(Slot slot) {
    // The pointer goes through the neutral type void (*)() so that compilers which warn about
    // casts between unlike function types accept it. Nothing checks the match: a slot alias that
    // differs from the real function in argument count or width compiles and then misbehaves at
    // the call.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(slot));
}

// Base fixture for all the tests here. A derived fixture adds only helpers and gets the same
// running session, so a change in SetUp reaches every test in the document.
class KernelExpressions : public testing::Test {
protected:
    // A skip or a failed ASSERT returns from SetUp at once. GoogleTest then leaves out the test
    // body but still calls TearDown, which is why TearDown must cope with a half-finished setup.
    void SetUp() override {
        if (!gcc_test::Have("gcc")) GTEST_SKIP() << "gcc is not installed";
        // The program brings its own _start, the linker's default entry, and loops there forever,
        // so it needs no C library. Its one variable, the int counter, gives the tests a symbol, a
        // type and an object of 4 bytes.
        folder_ = std::make_unique<gcc_test::GccFolder>("kernel-expr", "int counter = 5;\nvoid _start(void) { for (;;) ; }\n");
        const std::string dir = folder_->Path().string();
        // The compiler runs inside the folder so that prog.c and app.elf are plain relative names.
        // The text section is placed at 0x1000. A failed build skips the test instead of failing
        // it, since a missing 32-bit toolchain says nothing about the kernel.
        if (!gcc_test::Succeeds("cd " + dir + " && gcc " + gcc_test::kFlags + " -gdwarf-2 -O1 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 -o app.elf prog.c"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver((std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so").c_str()), 0);
        // The first argument of DkStartSession must equal the number of entries here, at present
        // 4.
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        // Set before the application is loaded, so that a failed load still ends the session in
        // TearDown.
        started_ = true;
        ASSERT_EQ(DkLoadApplication((folder_->Path() / "app.elf").c_str(), nullptr), 0);
        // Fetched last. Test bodies run only after a complete SetUp, so they can use k_ without a
        // null check.
        k_ = DkKernelTable();
    }
    void TearDown() override {
        // Without a started session there is nothing for DkExit to end. A skipped test comes
        // through here too.
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }

    // The expression's value in the given display mode, or the error text.
    std::string Evaluate(const std::string& text, std::uint32_t mode = 3) {
        // Compiling and evaluating fail separately and are told apart by prefix: "parse: " when
        // the text does not compile, "error: " when the tree does not evaluate. Both prefixes are
        // 7 characters long, which is why the tests compare substr(0, 7).
        DeOperatorHandle* tree = nullptr;
        char buffer[200] = {};
        // On a parse failure the function leaves before a value exists, so there is no value to
        // release on this path.
        if (As<CompileSlot>(k_->CompileExpression)(text.c_str(), &tree, nullptr, 0, buffer, sizeof buffer) != 0)
            return std::string("parse: ") + buffer;
        DkValueHandle* value = As<NewValueSlot>(k_->NewValue)();
        std::string result;
        if (As<EvaluateSlot>(k_->EvaluateExpression)(tree, value, nullptr, 0, buffer, sizeof buffer) != 0) {
            result = std::string("error: ") + buffer;
        } else {
            char* shown = nullptr;
            // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile
            // in a function that returns a string.
            EXPECT_EQ(As<FormatSlot>(k_->FormatValue)(value, mode, 0, nullptr, &shown), 0u);
            result = shown ? shown : "";
            // The formatted text belongs to the caller and is released with std::free, which
            // accepts the null pointer that the line above allows for.
            std::free(shown);
        }
        // Reached on success and on an evaluation error alike, so neither the value nor the tree
        // outlives the call.
        As<FreeValueSlot>(k_->FreeValue)(value);
        As<FreeExpressionSlot>(k_->FreeCompiledExpression)(tree);
        return result;
    }

    // A member of the fixture, so the folder object lasts until after TearDown has ended the
    // session that loaded app.elf from it.
    std::unique_ptr<gcc_test::GccFolder> folder_;
    const DkKernelFunctions_1* k_ = nullptr;
    bool started_ = false;
};

TEST_F(KernelExpressions, ExpressionsCompileAndEvaluateThroughTheTable) {
    // Multiplication binds tighter than addition: 1 + 6 is 7, where plain left-to-right reading
    // would give 9.
    EXPECT_EQ(Evaluate("1+2*3"), "7");
    // 0x10 is 16, and two shifts left make 64. Mode 3 shows the result in decimal although the
    // input was hexadecimal.
    EXPECT_EQ(Evaluate("0x10 << 2"), "64");
    // Adding two strings joins them. Mode 0 is used here so that the characters themselves come
    // back.
    EXPECT_EQ(Evaluate("\"ab\" + \"c\"", 0), "abc");
    EXPECT_EQ(Evaluate("1 +").substr(0, 7), "parse: ");
    // Division by zero is found during evaluation, not during compilation, hence the other prefix.
    EXPECT_EQ(Evaluate("1/0").substr(0, 7), "error: ");
    // An unknown name compiles as well. Names are looked up at evaluation, so an expression can be
    // compiled before its symbol exists.
    EXPECT_EQ(Evaluate("nowhere").substr(0, 7), "error: ");
}

TEST_F(KernelExpressions, ValuesAreMadeComparedAndAssigned) {
    DkValueHandle* a = As<NewValueSlot>(k_->NewValue)();
    DkValueHandle* b = As<NewValueSlot>(k_->NewValue)();
    char* shown = nullptr;
    // A new value already formats as 0 with nothing assigned to it.
    ASSERT_EQ(As<FormatSlot>(k_->FormatValue)(a, 3, 0, nullptr, &shown), 0u);
    EXPECT_STREQ(shown, "0");
    std::free(shown);
    // The 64-bit number is passed as two halves, low word first: 0xFFFFFFFB with 0xFFFFFFFF above
    // it is -5. With the halves swapped the check below would read -1.
    As<SignedSlot>(k_->SetValueSigned)(a, 0xFFFFFFFB, 0xFFFFFFFF);
    std::uint64_t number = 0;
    ASSERT_EQ(As<IntegerSlot>(k_->GetValueInteger)(a, &number), 1);
    EXPECT_EQ(static_cast<std::int32_t>(number), -5);
    As<SignedSlot>(k_->SetValueSigned)(b, 0xFFFFFFFB, 0xFFFFFFFF);
    EXPECT_EQ(As<CompareSlot>(k_->CompareValues)(a, b, nullptr), 1);
    // Storing text replaces the number. From here on b no longer equals a and has no integer to
    // give, so both calls below answer 0.
    As<StringSlot>(k_->SetValueString)(b, "text");
    EXPECT_EQ(As<CompareSlot>(k_->CompareValues)(a, b, nullptr), 0);
    EXPECT_EQ(As<IntegerSlot>(k_->GetValueInteger)(b, &number), 0);
    // A value without a location takes no assignment; a storage's value does.
    EXPECT_EQ(As<AssignSlot>(k_->AssignValue)(a, b, nullptr), 0xffffu);
    // The storage supplies the location that a and b lack, so its value can be assigned to. It is
    // a separate object and needs its own release.
    StorageHandle* storage = As<NewStorageSlot>(k_->NewValueStorage)();
    DkValueHandle* stored = As<InStorageSlot>(k_->ValueInStorage)(storage);
    ASSERT_EQ(As<AssignSlot>(k_->AssignValue)(stored, b, nullptr), 0u);
    // shown is reused. The earlier text was freed before this call overwrites the pointer.
    ASSERT_EQ(As<FormatSlot>(k_->FormatValue)(stored, 0, 0, nullptr, &shown), 0u);
    EXPECT_STREQ(shown, "text");
    std::free(shown);
    // The value obtained from the storage is released like the other two, and before the storage
    // itself.
    for (DkValueHandle* value : {a, b, stored}) As<FreeValueSlot>(k_->FreeValue)(value);
    As<FreeStorageSlot>(k_->FreeValueStorage)(storage);
}

TEST_F(KernelExpressions, MacroFilesLoadThroughTheTable) {
    const fs::path file = folder_->Path() / "setup.mac";
    // The stream is a temporary that is closed at the end of the statement, so the whole text is
    // on disk before the kernel opens the file.
    std::ofstream(file) << "__var calls;\ntwice(x) { calls++; return x * 2; }\n";
    char buffer[200] = {};
    ASSERT_EQ(As<AddFileSlot>(k_->AddMacroFile)(file.c_str(), 1, buffer, sizeof buffer), 0u) << buffer;
    EXPECT_EQ(As<CountSlot>(k_->GetMacroFileCount)(), 1u);
    // The name comes back exactly as it was passed to AddMacroFile, full path included.
    EXPECT_STREQ(As<FileNameSlot>(k_->GetMacroFileName)(0), file.c_str());
    // The two of the file and the 25 built-in functions.
    EXPECT_EQ(As<CountSlot>(k_->FirstMacroFunction)(), 27u);
    // This call must come before the next check: the macro adds 1 to calls each time it runs, so
    // one evaluation leaves calls at 1.
    EXPECT_EQ(Evaluate("twice(21)"), "42");
    EXPECT_EQ(Evaluate("calls"), "1");
    ASSERT_EQ(As<RemoveFileSlot>(k_->RemoveMacroFile)(file.c_str()), 0u);
    // Removing the file takes its functions away. The call still compiles and fails only in
    // evaluation, as with any unknown name.
    EXPECT_EQ(Evaluate("twice(1)").substr(0, 7), "error: ");
    // A file that is no longer loaded cannot be removed again. 0xffff is the failure code, as it
    // is in the other calls here that return a status.
    EXPECT_EQ(As<RemoveFileSlot>(k_->RemoveMacroFile)(file.c_str()), 0xffffu);
    std::ofstream(folder_->Path() / "bad.mac") << "f( {";
    EXPECT_EQ(As<AddFileSlot>(k_->AddMacroFile)((folder_->Path() / "bad.mac").c_str(), 0, buffer, sizeof buffer), 0xffffu);
    // The reason for the refusal reaches the caller through the buffer; the return code alone does
    // not tell it.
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
    // Compared by pointer: for this display type the very same type object comes back, not an
    // equal copy. Display types 7 and 15 do not apply to an int and give null.
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 3), type);
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 7), nullptr);
    EXPECT_EQ(As<CastTypeSlot>(k_->CastType)(type, 15), nullptr);
    EXPECT_EQ(As<TypeSizeSlot>(k_->GetTypeSize)(type), 4u);
    // An unknown type name is answered with null and needs no error buffer.
    EXPECT_EQ(As<ParseTypeSlot>(k_->ParseTypeName)("no_type", nullptr), nullptr);
    // The type is reached a second way, from the variable's symbol, and must carry the same name
    // as the parsed one.
    DkSymbolHandle* counter = k_->LookupSymbol("counter", 7, nullptr);
    ASSERT_NE(counter, nullptr);
    char* named = As<TypeTextSlot>(k_->TypeToString)(As<SymbolTypeSlot>(k_->GetSymbolType)(counter));
    EXPECT_STREQ(named, "int");
    // Texts from TypeToString belong to the caller, while the type pointers are used here without
    // being released.
    std::free(named);
}

}  // namespace

namespace {

TEST_F(KernelExpressions, TypeDisplayFilesShowValuesAndWalkContainers) {
    const fs::path file = folder_->Path() / "int.display";
    // One file serves both halves of the test. The format line decides how an int is shown; the
    // begin, end, deref and inc bodies describe a walk in which _i runs through 0, 1 and 2 and
    // stops at 3.
    std::ofstream(file) << "; ints with a one-liner and a walk of their first units\n"
                        << "type:int\nformat:\"int \", _x\n"
                        << "begin:{ return 0; }\nend:{ return _i >= 3; }\n"
                        << "deref:{ return &_i; }\ninc:{ return _i + 1; }\n";
    // The last argument decides whether a missing file counts: with 0 the call still reports
    // success, with 1 it returns 0xffff.
    EXPECT_EQ(k_->LoadTypeDisplayFile((folder_->Path() / "missing").c_str(), 0), 0u);
    EXPECT_EQ(k_->LoadTypeDisplayFile((folder_->Path() / "missing").c_str(), 1), 0xffffu);
    ASSERT_EQ(k_->LoadTypeDisplayFile(file.c_str(), 1), 0u);
    // Mode 0 applies the loaded format, so 5 is shown as "int 5". Mode 3 on the next line leaves
    // the format out and gives the bare number.
    EXPECT_EQ(Evaluate("(int)5", 0), "int 5");
    EXPECT_EQ(Evaluate("(int)5", 3), "5");

    const void* type = As<ParseTypeSlot>(k_->ParseTypeName)("int", nullptr);
    // The entry is released at the end of the test, after both iterators that were built on it.
    DkTypeDisplayHandle* entry = k_->GetTypeDescription(static_cast<const DkTypeHandle*>(type));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(k_->GetTypeDescription(nullptr), nullptr);
    DkValueHandle* value = As<NewValueSlot>(k_->NewValue)();
    DkMacroIteratorHandle* i = k_->NewMacroIterator(entry, value, nullptr);
    int steps = 0;
    // The limit of 10 steps keeps a broken end test from hanging the run. The count is checked
    // after the loop, so reaching the limit shows up as a failure.
    for (; !k_->MacroIteratorAtEnd(i) && steps < 10; ++steps) {
        DkValueHandle* element = As<NewValueSlot>(k_->NewValue)();
        // The deref body returns the address of _i, yet the element reads as the number stored
        // there: 0 in the first round, 1 in the second, 2 in the third.
        ASSERT_EQ(k_->MacroIteratorDeref(i, element), 0u);
        std::uint64_t number = 0;
        ASSERT_EQ(As<IntegerSlot>(k_->GetValueInteger)(element, &number), 1);
        EXPECT_EQ(number, static_cast<std::uint64_t>(steps));
        As<FreeValueSlot>(k_->FreeValue)(element);
        k_->MacroIteratorNext(i);
    }
    EXPECT_EQ(steps, 3);
    // The clone is taken after the walk and must report the end as well, which shows that it
    // copies the current position and does not start again from begin.
    DkMacroIteratorHandle* copy = k_->CloneMacroIterator(i);
    EXPECT_EQ(k_->MacroIteratorAtEnd(copy), 1u);
    k_->FreeMacroIterator(copy);
    k_->FreeMacroIterator(i);
    As<FreeValueSlot>(k_->FreeValue)(value);
    // The entry goes back through the table's own Free, cast to a signature that takes one
    // pointer, and not through std::free.
    reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(k_->Free))(entry);
}

}  // namespace

namespace {

// Location expressions of the program through the kernel table.
class KernelUle : public KernelExpressions {
protected:
    std::string Text(DkUleHandle* ule, bool longForm) {
        // Zeroed first, so the result is a valid empty string even if the kernel writes nothing.
        char text[256] = {};
        k_->UleToText(ule, text, sizeof text, longForm);
        return text;
    }
    std::vector<DkLocationRecord> Locations(DkUleHandle* ule) {
        DkLocationRecord* array = nullptr;
        const std::uint32_t count = k_->GetUleLocations(ule, &array, 0);
        // With no locations the array may stay null. A range from null to null plus 0 is valid and
        // gives an empty vector.
        std::vector<DkLocationRecord> locations(array, array + count);
        // The records are copied out first, so the kernel's array can be released here and the
        // callers have nothing to free.
        if (array) k_->FreeArray5(array);
        return locations;
    }
    DkUleHandle* Parse(const char* text, bool zoneGiven = false, std::uint32_t zone = 0, std::uint32_t kind = 1) {
        // zone matters only together with zoneGiven. Without it, kind selects where a bare number
        // lies, as the zone test below shows.
        return k_->ParseUle(text, nullptr, zoneGiven, zone, kind);
    }
};

TEST_F(KernelUle, TextsParseIntoTheirKinds) {
    // One input with its expected outcome. For a refused text the two text fields are not looked
    // at.
    struct Case {
        const char* text;
        std::uint32_t kind;  // 3: refused
        const char* shortText;
        const char* longText;
    };
    // The leading form decides the kind: a bare number gives 1, a brace gives 0, other accepted
    // text gives 2. A size after @ appears in the long text only. later_label names nothing in the
    // program and still parses, because parsing does not look symbols up.
    const Case cases[] = {
        {"counter@4", 2, "counter", "counter@4"},
        {"counter + 1", 2, "counter + 1", "counter + 1"},
        {"Nozone:0x10", 2, "Nozone:0x10", "Nozone:0x10"},
        {"0x100", 1, "0x100", "0x100"},
        {"{prog.c}.3", 0, "{prog.c}.3", "{prog.c}.3"},
        {"{{_start}prog.c}.2.5@8", 0, "{{_start}prog.c}.2.5", "{{_start}prog.c}.2.5@8"},
        {"later_label", 2, "later_label", "later_label"},
        {"two words", 3, "", ""},
        {"counter@x", 3, "", ""},
        {"counter@4x", 3, "", ""},
        {"{prog.c.3", 3, "", ""},
        {"{prog.c}.x", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DkUleHandle* ule = Parse(c.text);
        // A refused text gives no handle, so there is nothing to query or free.
        if (c.kind == 3) {
            EXPECT_EQ(ule, nullptr);
            continue;
        }
        ASSERT_NE(ule, nullptr);
        EXPECT_EQ(k_->GetUleKind(ule), c.kind);
        EXPECT_EQ(Text(ule, false), c.shortText);
        EXPECT_EQ(Text(ule, true), c.longText);
        // The original is freed before the copy is read, so a clone that shared its data would
        // show here.
        DkUleHandle* copy = k_->CloneUle(ule);
        k_->FreeUle(ule);
        EXPECT_EQ(Text(copy, true), c.longText);
        k_->FreeUle(copy);
    }
    // A null handle is accepted by these calls: the kind is 42, outside the real kinds 0 to 2, the
    // text is empty and the clone is null.
    EXPECT_EQ(k_->GetUleKind(nullptr), 42u);
    EXPECT_EQ(Text(nullptr, true), "");
    EXPECT_EQ(k_->CloneUle(nullptr), nullptr);
}

TEST_F(KernelUle, NumbersLieInTheGivenOrThePointerZone) {
    DkLocationRecord at{};
    // The same sort of bare number lands in zone 2 for kind 1 and, below, in zone 3 for kind 0.
    DkUleHandle* code = Parse("0x100", false, 0, 1);
    ASSERT_EQ(k_->GetAbsoluteUleLocation(code, &at), 1u);
    EXPECT_EQ(at.zone, 2u);
    EXPECT_EQ(at.address, 0x100u);
    DkUleHandle* data = Parse("256", false, 0, 0);
    ASSERT_EQ(k_->GetAbsoluteUleLocation(data, &at), 1u);
    EXPECT_EQ(at.zone, 3u);
    // An explicit zone wins: kind is still its default of 1 here, which would have given zone 2.
    DkUleHandle* given = Parse("0x10", true, 4);
    ASSERT_EQ(k_->GetAbsoluteUleLocation(given, &at), 1u);
    EXPECT_EQ(at.zone, 4u);
    // Other kinds answer nothing for a typed question.
    DkUleHandle* expression = Parse("counter");
    EXPECT_EQ(k_->GetAbsoluteUleLocation(expression, &at), 0u);
    EXPECT_EQ(k_->SetSourceUleFunction(expression, "f"), 0u);
    DkSourcePositionRecord position{};
    EXPECT_EQ(k_->GetSourceUlePosition(expression, &position), 0u);
    // The mismatch is tested the other way round, an absolute location asked for an expression's
    // value. This call signals it with 0xffff, whereas the ones above answer 0.
    EXPECT_EQ(k_->GetExpressionUleValue(code, nullptr), 0xffffu);
    for (DkUleHandle* ule : {code, data, given, expression}) k_->FreeUle(ule);
    // A location made from a record prints as the processor descriptor prints it.
    const DkLocationRecord record{2, 0, 0x1234};
    DkUleHandle* made = k_->NewAbsoluteUle(&record);
    char printed[64] = {};
    k_->FormatLocation(&record, printed, sizeof printed);
    // Compared with FormatLocation's output and not with a fixed string, so the test does not
    // depend on how the descriptor writes addresses.
    EXPECT_EQ(Text(made, true), printed);
    EXPECT_EQ(Locations(made).size(), 1u);
    k_->FreeUle(made);
}

using LvalueSlot = std::uint8_t (*)(DkValueHandle*, DkLocationRecord*);

TEST_F(KernelUle, ExpressionsResolveToTheirPlaceAndSize) {
    DkUleHandle* variable = Parse("counter");
    DkUleHandle* sized = Parse("counter@1");
    // The place is the variable's lvalue location, as the evaluator finds it.
    DeOperatorHandle* tree = nullptr;
    // The error buffer is optional: null with length 0 is accepted for compiling and for
    // evaluating.
    ASSERT_EQ(As<CompileSlot>(k_->CompileExpression)("counter", &tree, nullptr, 0, nullptr, 0), 0u);
    DkValueHandle* value = As<NewValueSlot>(k_->NewValue)();
    ASSERT_EQ(As<EvaluateSlot>(k_->EvaluateExpression)(tree, value, nullptr, 0, nullptr, 0), 0u);
    DkLocationRecord expected{};
    ASSERT_EQ(As<LvalueSlot>(k_->GetValueLvalueLocation)(value, &expected), 1);
    As<FreeValueSlot>(k_->FreeValue)(value);
    As<FreeExpressionSlot>(k_->FreeCompiledExpression)(tree);
    // Read after the evaluator's value has been released; expected holds its own copy of the zone
    // and address.
    const auto places = Locations(variable);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].zone, expected.zone);
    EXPECT_EQ(places[0].address, expected.address);
    // The object's size when none is given: an int of the program.
    EXPECT_EQ(k_->ResolveUle(variable, 0), 0u);
    // The second argument makes the difference: with 0 nothing was resolved and the answer was 0,
    // with 1 the size of counter is found, 4 bytes.
    EXPECT_EQ(k_->ResolveUle(variable, 1), 4u);
    EXPECT_EQ(k_->UpdateUle(variable), 4u);
    // A size written in the text overrides the object's own: 1 byte, although counter is an int of
    // 4.
    EXPECT_EQ(k_->ResolveUle(sized, 1), 1u);
    // Sets the effective size by hand, and the long text then shows it. This must follow the
    // checks above, which expect the size found from the type.
    k_->SetUleResolved(variable, 2);
    EXPECT_EQ(Text(variable, true), "counter@2");
    // The last value is the caller's copy.
    DkValueHandle* last = As<NewValueSlot>(k_->NewValue)();
    EXPECT_EQ(k_->GetExpressionUleValue(variable, last), 0u);
    DkLocationRecord again{};
    EXPECT_EQ(As<LvalueSlot>(k_->GetValueLvalueLocation)(last, &again), 1);
    EXPECT_EQ(again.address, expected.address);
    As<FreeValueSlot>(k_->FreeValue)(last);
    // A word that names no symbol gives no place; a function's name that does not evaluate is
    // looked up by name.
    DkUleHandle* unknown = Parse("nowhere");
    // An unresolved name is an empty result and not an error: no locations, and an update that
    // returns 0.
    EXPECT_TRUE(Locations(unknown).empty());
    EXPECT_EQ(k_->UpdateUle(unknown), 0u);
    DkUleHandle* function = Parse("_start");
    EXPECT_EQ(Locations(function).size(), 1u);
    for (DkUleHandle* ule : {variable, sized, unknown, function}) k_->FreeUle(ule);
}

TEST_F(KernelUle, SourcePositionsKeepTheirFormAndScope) {
    // The program's debug information has no statement records, and this file is nowhere:
    // nothing resolves, the position stays as given.
    const DkSourcePositionRecord record{2, 1, "other.c"};
    DkUleHandle* line = k_->NewSourceUle(&record);
    EXPECT_EQ(Text(line, false), "{other.c}.2.1");
    EXPECT_EQ(k_->GetUleKind(line), 0u);
    DkSourcePositionRecord position{};
    ASSERT_EQ(k_->GetSourceUlePosition(line, &position), 1u);
    EXPECT_EQ(position.line, 2u);
    EXPECT_EQ(position.column, 1u);
    EXPECT_STREQ(position.file, "other.c");
    // The file name in the record is allocated for the caller. The record declares it const, so
    // the const has to be cast away to release it. The same holds after each later successful call
    // that fills position.
    k_->FreeArray5(const_cast<char*>(position.file));
    DkStatementHandle** statements = nullptr;
    EXPECT_EQ(k_->GetSourceUleStatements(line, &statements), 0u);
    EXPECT_EQ(statements, nullptr);
    EXPECT_TRUE(Locations(line).empty());
    // Adding a function wraps the file part in a second pair of braces, and the text changes from
    // {other.c}.2.1 to {{f}other.c}.2.1.
    EXPECT_EQ(k_->SetSourceUleFunction(line, "f"), 1u);
    char scope[64] = {};
    // Two separate answers: the name is written to the buffer although the returned handle is
    // null.
    EXPECT_EQ(k_->GetSourceUleFunction(line, scope, sizeof scope), nullptr);
    EXPECT_STREQ(scope, "f");
    EXPECT_EQ(Text(line, false), "{{f}other.c}.2.1");
    DkUleHandle* parsed = Parse("{{f}other.c}.2");
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(k_->GetSourceUlePosition(parsed, &position), 1u);
    // The text gave a line but no column, and the position then reports column 10.
    EXPECT_EQ(position.column, 10u);
    k_->FreeArray5(const_cast<char*>(position.file));
    EXPECT_EQ(k_->GetSourceUleFunction(parsed, scope, sizeof scope), nullptr);
    EXPECT_STREQ(scope, "f");
    k_->FreeUle(parsed);
    k_->FreeUle(line);
    // A source file beside the application is found there.
    const DkSourcePositionRecord beside{2, 1, "prog.c"};
    DkUleHandle* found = k_->NewSourceUle(&beside);
    // The record said only prog.c. The file exists in the application's folder, so the position
    // comes back with the full path.
    ASSERT_EQ(k_->GetSourceUlePosition(found, &position), 1u);
    EXPECT_EQ(std::string(position.file), (folder_->Path() / "prog.c").string());
    k_->FreeArray5(const_cast<char*>(position.file));
    k_->FreeUle(found);
}

}  // namespace

namespace {

// A category of the test's own library and its breakpoints, through the kit's bases and the
// kernel's registry.
class TestBreakpoint : public DkUleUserBreakpointBase {
public:
    // The constructor only stores its arguments. The breakpoint becomes known to the kernel when
    // Register is called, which the category does after creating it.
    TestBreakpoint(const DkUle& ule, std::uint16_t type) : ule_(ule), type_(type) {}
    // The answer is a public flag, so a test can make the breakpoint refuse and watch what a
    // refused deletion leaves behind.
    bool Detach() override { return detachable; }
    bool IsEnabled() const override { return enabled_; }
    bool SetEnabled(bool on) override {
        enabled_ = on;
        return true;
    }
    // Fills the caller's object and also returns it, so the result can be used directly in an
    // expression.
    DkUle& GetUle(DkUle& ule) const override { return ule = ule_; }
    void SetUle(const DkUle& ule) override { ule_ = ule; }
    std::uint16_t GetType() const override { return type_; }
    bool detachable = true;

private:
    DkUle ule_;
    std::uint16_t type_;
    bool enabled_ = true;
};

// A breakpoint without a location expression. It derives from the plain base, not the located one,
// so the registry has both sorts to list.
class PlainBreakpoint : public DkUserBreakpointBase {
public:
    bool Detach() override { return true; }
    bool IsEnabled() const override { return false; }
    bool SetEnabled(bool) override { return false; }
};

// Owns its breakpoints through made, while the kernel's registry only refers to them. Hence the
// rule kept throughout: register after storing, unregister before destroying.
class TestCategory : public DkUserBreakCategoryProvider {
public:
    explicit TestCategory(std::string name) : name_(std::move(name)) {}
    // The body runs before the members are destroyed, so each breakpoint leaves the registry while
    // it is still a live object.
    ~TestCategory() override {
        for (auto& b : made) b->Unregister();
    }
    std::string GetName() const override { return name_; }
    std::string GetDescription() const override { return name_ + " breakpoints"; }
    bool SupportsType(std::uint16_t type) const override { return type == 1; }
    // The returned pointer stays owned by made and is valid until DeleteBreakpoint erases it or
    // the category is destroyed. An unsupported type returns null before anything is created.
    DkUleUserBreakpointBase* CreateBreakpoint(const DkUle& ule, std::uint16_t type) override {
        if (!SupportsType(type)) return nullptr;
        made.push_back(std::make_unique<TestBreakpoint>(ule, type));
        made.back()->Register(*this);
        return made.back().get();
    }
    // Finds the breakpoint by address. If Detach refuses, the function returns false with list and
    // registry unchanged. Otherwise it unregisters first and erases second, and returns at once
    // because erase invalidates the iterator.
    bool DeleteBreakpoint(DkUserBreakpointBase* breakpoint) override {
        for (auto it = made.begin(); it != made.end(); ++it) {
            if (it->get() != breakpoint) continue;
            if (!(*it)->Detach()) return false;
            (*it)->Unregister();
            made.erase(it);
            return true;
        }
        return false;
    }
    const char* GetEnabledMarkName() const override { return "MARK_ON"; }
    // Public so that tests can see what the category holds. Elements are held by pointer, so
    // references to a breakpoint survive growth of the vector.
    std::vector<std::unique_ptr<TestBreakpoint>> made;

private:
    std::string name_;
};

class KernelBreakpointRegistry : public KernelExpressions {
protected:
    std::vector<DkUserBreakpointHandle*> All() {
        DkUserBreakpointHandle** array = nullptr;
        const std::uint32_t count = k_->GetUserBreakpoints(&array);
        // Copies the handles, not the breakpoints, so the result is only meaningful while those
        // breakpoints exist.
        std::vector<DkUserBreakpointHandle*> all(array, array + count);
        if (array) k_->FreeArray7(array);
        return all;
    }
};

TEST_F(KernelBreakpointRegistry, BreakpointsAreMadeListedChangedAndDeletedThroughTheirCategory) {
    // The order of declaration matters: the provider list below is expected in the order in which
    // the categories were constructed.
    TestCategory code("STD_CODE"), other("OTHER");
    std::vector<DkUserBreakCategoryProvider*> providers;
    DkUserBreakCategoryProvider::GetAll(providers);
    EXPECT_EQ(providers, (std::vector<DkUserBreakCategoryProvider*>{&code, &other}));
    char text[512] = {};
    k_->BreakCategoryName(code.Handle(), text, sizeof text);
    EXPECT_STREQ(text, "STD_CODE");
    k_->BreakCategoryDescription(other.Handle(), text, sizeof text);
    EXPECT_STREQ(text, "OTHER breakpoints");
    EXPECT_EQ(k_->BreakCategorySupportsType(code.Handle(), 1), 1u);
    EXPECT_EQ(k_->BreakCategorySupportsType(code.Handle(), 2), 0u);

    const DkUle at = DkUle::FromText("_start", false);
    ASSERT_NE(at.GetHandle(), nullptr);
    // Type 2 is refused by the category, and the caller of the kernel function sees that refusal
    // as null.
    EXPECT_EQ(k_->CreateUserBreakpoint(code.Handle(), at.GetHandle(), 2), nullptr);
    DkUserBreakpointHandle* made = k_->CreateUserBreakpoint(code.Handle(), at.GetHandle(), 1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(code.made.size(), 1u);
    // Refers to the object owned by the category. It must not be used after the successful
    // deletion at the end of the test.
    TestBreakpoint& breakpoint = *code.made.front();
    EXPECT_EQ(All(), std::vector<DkUserBreakpointHandle*>{made});
    EXPECT_EQ(k_->UserBreakpointId(made), breakpoint.GetId());
    EXPECT_EQ(k_->UserBreakpointCategory(made), 1u);
    EXPECT_EQ(k_->UserBreakpointCategoryHandle(made), code.Handle());
    // The owner is the provider object itself, while the line above compares its kernel handle.
    EXPECT_EQ(k_->UserBreakpointOwner(made), &code);
    EXPECT_EQ(breakpoint.GetCategoryProvider(), &code);
    k_->UserBreakpointText(made, text, sizeof text, 0);
    EXPECT_STREQ(text, "STD_CODE @ _start");
    // The text never runs past the caller's length.
    char small[8];
    // Filled with x so that a missing terminator would show. Of the 8 bytes, 7 hold text and the
    // last ends the string, which cuts "STD_CODE" to "STD_COD".
    std::memset(small, 'x', sizeof small);
    k_->UserBreakpointText(made, small, sizeof small, 0);
    EXPECT_STREQ(small, "STD_COD");
    // This text comes from the category's GetEnabledMarkName.
    EXPECT_STREQ(k_->UserBreakpointText36(made), "MARK_ON");
    EXPECT_STREQ(k_->UserBreakpointText37(made), "DEFAULT");
    // The expression round trip: the kernel's copy is the caller's.
    DkUleHandle* ule = k_->GetUserBreakpointUle(made);
    char printed[64] = {};
    k_->UleToText(ule, printed, sizeof printed, 0);
    EXPECT_STREQ(printed, "_start");
    k_->FreeUle(ule);
    const DkUle moved = DkUle::FromText("counter@2", true);
    // The kernel passes the new location on to the breakpoint object, and the check below reads it
    // back from that object directly.
    k_->SetUserBreakpointUle(made, moved.GetHandle());
    DkUle now;
    EXPECT_EQ(breakpoint.GetUle(now).GetLongText(), "counter@2");
    EXPECT_EQ(k_->UserBreakpointIsEnabled(made), 1u);
    EXPECT_EQ(k_->SetUserBreakpointEnabled(made, 0), 1u);
    EXPECT_EQ(k_->UserBreakpointIsEnabled(made), 0u);

    // By category id: none of type 7, one of type 1.
    DkUserBreakpointHandle** array = nullptr;
    EXPECT_EQ(k_->GetUserBreakpointsOfCategory(7, &array), 0u);
    EXPECT_EQ(array, nullptr);
    // 0x10001 has 1 in its low 16 bits and finds the breakpoint of type 1, although the full
    // number differs from 1.
    ASSERT_EQ(k_->GetUserBreakpointsOfCategory(0x10001, &array), 1u);
    k_->FreeArray7(array);

    // Plain breakpoints come after located ones; a filter keeps one owner's.
    PlainBreakpoint plain;
    // Registered under other but not held in its made list, so that category's destructor would
    // not unregister it. The test does so itself further down.
    plain.Register(other);
    std::vector<DkUserBreakpointBase*> all;
    DkUserBreakpointBase::GetAllUnfiltered(all);
    EXPECT_EQ(all, (std::vector<DkUserBreakpointBase*>{&breakpoint, &plain}));
    // The vector still holds two entries from the call above and ends with one, so GetAll replaces
    // the contents and does not append.
    DkUserBreakpointBase::GetAll(all, &other);
    EXPECT_EQ(all, std::vector<DkUserBreakpointBase*>{&plain});
    void** none = nullptr;
    TestCategory unused("UNUSED");
    EXPECT_EQ(k_->GetAllUserBreakpoints(&none, &unused), 0u);
    EXPECT_NE(none, nullptr);  // sized before the filter: the caller frees it
    k_->FreeArray8(none);
    plain.Unregister();

    // A category that refuses keeps its breakpoint.
    breakpoint.detachable = false;
    EXPECT_EQ(k_->DeleteUserBreakpoint(made), 0u);
    EXPECT_EQ(All().size(), 1u);
    // The flag is set through the category's list, which shows that the refused deletion left the
    // same object in place.
    code.made.front()->detachable = true;
    EXPECT_EQ(k_->DeleteUserBreakpoint(made), 1u);
    EXPECT_TRUE(All().empty());
    EXPECT_TRUE(code.made.empty());
}

}  // namespace

namespace {

TEST_F(KernelUle, TheKitsExpressionsNumberTheirKindsAndCopyTheirHandles) {
    const DkUle expression = DkUle::FromText("counter", true);
    const DkUle absolute = DkUle::FromText("0x10", false);
    EXPECT_EQ(expression.GetKind(), DkUle::kExpression);
    EXPECT_EQ(absolute.GetKind(), DkUle::kAbsolute);
    EXPECT_EQ(DkUle().GetKind(), DkUle::kSource);
    EXPECT_EQ(DkUle::FromText("two words", true).GetHandle(), nullptr);
    // Copies hold kernel copies of their own.
    DkUle copy = expression;
    EXPECT_NE(copy.GetHandle(), expression.GetHandle());
    // Assignment over an existing copy replaces its content, and the text then follows the new
    // source.
    copy = absolute;
    EXPECT_EQ(copy.GetText(), "0x10");
    // Converting to the wrong kind gives an object with a null handle, so callers can test the
    // handle after a conversion.
    EXPECT_EQ(absolute.AsExpressionUle().GetHandle(), nullptr);
    EXPECT_EQ(absolute.AsAbsoluteUle().GetLocation().GetAddress(), 0x10u);
    EXPECT_EQ(DkUle::FromTextInZone("0x10", 4).AsAbsoluteUle().GetLocation().GetZone().GetId(), 4u);
    // A size of 1 is no size.
    const DcLocation at(2u, 0x1234);
    EXPECT_TRUE(DkAbsoluteUle(at, 1).NeedsResolving());
    EXPECT_EQ(DkAbsoluteUle(at, 1).GetLongText(), DkAbsoluteUle(at, 1).GetText());
    // From a size above 1 the long text carries the suffix, while the short text leaves it out.
    EXPECT_EQ(DkAbsoluteUle(at, 4).GetLongText(), DkAbsoluteUle(at, 4).GetText() + "@4");
    EXPECT_EQ(DkAbsoluteUle(at, 4).Resolve(), 4u);
    // Unlike the absolute location above, no size was given here. The 4 comes from the type of
    // counter.
    EXPECT_EQ(expression.Resolve(), 4u);
    EXPECT_EQ(expression.Update(), 4u);
    // A source expression at another position keeps the effective size and the function.
    DkSourceUle source(DkSourcePosition("prog.c", 2, 1));
    source.SetFunctionName("_start");
    const DkSourceUle moved(source, DkSourcePosition("prog.c", 1, 3));
    std::string function;
    EXPECT_TRUE(moved.GetFunctionName(function));
    EXPECT_EQ(function, "_start");
    EXPECT_EQ(moved.GetSourcePosition().GetLine(), 1u);
    EXPECT_FALSE(moved.NeedsResolving());
    std::vector<DkSourceUle> expanded;
    // No statements: the plain form alone.
    EXPECT_EQ(DkExpandSourceLocation(DkSourcePosition("prog.c", 2, 1), expanded), 1u);
    EXPECT_EQ(expanded.at(0).GetText(), "{prog.c}.2.1");
}

}  // namespace

namespace {

TEST_F(KernelUle, TheKitsContextsValuesAndExpressions) {
    DkExpression expression;
    DkValue value;
    ASSERT_NE(value.GetHandle(), nullptr);
    // Not compiled: nothing evaluated, the value untouched.
    const DkValueHandle* before = value.GetHandle();
    // The failure is reported by the return code, and the handle comparison that follows shows the
    // value object was not exchanged.
    EXPECT_EQ(expression.Evaluate(value, false), 0xffffu);
    EXPECT_EQ(value.GetHandle(), before);
    std::string error;
    // A failed compile fills the error text and leaves the expression uncompiled, but the object
    // stays usable: the next Compile on it succeeds.
    EXPECT_NE(expression.Compile("1 +", false, &error), 0u);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(expression.IsCompiled());
    ASSERT_EQ(expression.Compile("2 * 21", false, &error), 0u) << error;
    // The copy is evaluated, not the original, which shows that copying a compiled expression
    // keeps it compiled.
    const DkExpression shared = expression;
    ASSERT_EQ(shared.Evaluate(value, false), 0u);
    std::uint64_t number = 0;
    ASSERT_TRUE(value.GetInteger(&number));
    EXPECT_EQ(number, 42u);
    std::string text;
    EXPECT_EQ(value.Format(text, 3, false), 0u);
    EXPECT_EQ(text, "42");
    // An unknown display mode is no error. The number is shown as in mode 3.
    EXPECT_EQ(value.Format(text, 99, false), 0u);
    EXPECT_EQ(text, "42");
    // The result of a calculation lies nowhere in the target, so it has no location, unlike the
    // value of counter used further down.
    EXPECT_FALSE(value.HasLocation());
    DkValue same;
    same.SetSigned(42);
    EXPECT_TRUE(value.Equals(same));
    same.SetText("words");
    EXPECT_EQ(same.Format(text, 0, false), 0u);
    EXPECT_EQ(text, "words");
    // A pointer dereferenced is an lvalue at the place it points to.
    ASSERT_EQ(expression.Compile("&counter", false), 0u);
    DkValue pointer, target;
    ASSERT_EQ(expression.Evaluate(pointer, false), 0u);
    DcLocation pointed;
    // For a pointer value, GetLocation gives the address it points to. The dereferenced target
    // must then report that same address as its own place.
    ASSERT_TRUE(pointer.GetLocation(&pointed));
    ASSERT_EQ(pointer.Dereference(target), 0u);
    DcLocation at;
    ASSERT_TRUE(target.GetLvalueLocation(at));
    EXPECT_EQ(at.GetAddress(), pointed.GetAddress());
    // Formatted as another kind, the value's place is read as that integer type (the fake
    // target's memory reads as 0xFF bytes).
    ASSERT_EQ(expression.Compile("counter", false, &error), 0u) << error;
    ASSERT_EQ(expression.Evaluate(value, false, &error), 0u) << error;
    // Kind 6 reads the whole word, from which the expected results for the narrower kinds are
    // derived.
    ASSERT_EQ(value.FormatAs(text, 3, 6, 0), 0u);
    const std::uint64_t word = std::stoull(text);
    // Parses with stoll because the signed kinds can print negative numbers.
    const auto as = [&](std::uint32_t kind) {
        std::string shown;
        EXPECT_EQ(value.FormatAs(shown, 3, kind, 0), 0u);
        return std::stoll(shown);
    };
    // With every byte 0xFF, kind 1 gives -1, kind 2 gives 255, kind 3 gives -1 and kind 4 gives
    // 65535.
    EXPECT_EQ(as(1), static_cast<std::int8_t>(word));
    EXPECT_EQ(as(2), static_cast<std::uint8_t>(word));
    EXPECT_EQ(as(3), static_cast<std::int16_t>(word));
    EXPECT_EQ(as(4), static_cast<std::uint16_t>(word));
    EXPECT_NE(static_cast<std::uint8_t>(word), word) << "the bytes tell the kinds apart";
    EXPECT_EQ(same.FormatAs(text, 0, 4, 0), 0u);
    EXPECT_EQ(text, "words") << "a value without a place keeps its type";
    // The kernel's own contexts are lent: copies come and go without freeing them.
    {
        // The inner block destroys both objects before the global context is asked for again, so
        // an owner that wrongly freed it would be noticed below.
        const DkContext global = DkContext::GetGlobalContext();
        const DkContext copy = global;
        EXPECT_TRUE(copy == global);
        EXPECT_NE(global.GetHandle(), nullptr);
    }
    EXPECT_NE(DkContext::GetGlobalContext().GetHandle(), nullptr);
    // Two separate requests give the same handle, so the global context is one shared object and
    // not made anew for each call.
    EXPECT_EQ(DkContext::GetGlobalContext().GetHandle(), DkContext::GetGlobalContext().GetHandle());
}

}  // namespace
