#include "core/compiler_core/src/target/support/TSuTargetSetup.h"

#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/optimizer/GoLoopIdiomDescriptor.h"
#include "core/compiler_core/src/optimizer/GoLoopIdiomReplacement.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "platform/Environment.h"

#include "core/compiler_core/src/optimizer/GoCompilerIdentification.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TGoTargetControl.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"
#include "core/compiler_core/src/target/support/TaPredefinedMacros.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"
#include "core/compiler_core/src/target/support/TargetOptions.h"

namespace {

// The object format this compiler writes needs both of the two lowest level marks.
constexpr int kObjectFormatLevel = 2;
constexpr int kCDialect = 0;
constexpr std::uint32_t kTargetIdentifier = 0x0800;
constexpr std::uint32_t kVersionNumber = 230;
constexpr const char* kRuntimeModelSymbol = "?CLSAM8_2_30_L00";
// Optimizer transformations the target switches.
constexpr int kTransformLoopUnrolling = 3;
constexpr int kTransformInlining = 4;
constexpr int kTransformRegisterVariables = 7;
constexpr int kTransform11 = 11;
constexpr std::int32_t kInlineLimit = 100;

const char* CoreName(const TaGlobalState& state) {
    switch (state.coreFamily) {
        case 0: return "SAM8";
        case 1: return state.rcVariant ? "SAM8XRC" : "SAM8X";
        default: return state.rcVariant ? "SAM8XRCRI" : "SAM8XRI";
    }
}

}  // namespace

void TaAnnounceCDialect(SuTargetSetup& setup, int level) {
    if (PaSetupAll* frontEnd = setup.FrontEnd())
        frontEnd->InitCDialectAllowed(level);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        output->SetObjectFormatLevel(kObjectFormatLevel);
}

namespace {

// The SAM8's loop idioms: a loop that copies one object into another element by element is
// the code generator's block move (the runtime's move routines between every pair of
// memories), for objects the move's one-byte count covers. The target has no routine that
// fills or searches memory, so a fill or search loop stays a loop.
void TaRegisterLoopIdioms(GoSetupAccessor& optimizer) {
    constexpr std::uint16_t kStoreOperation = 49, kAddOffsetOperation = 56, kLoadOperation = 48;
    constexpr std::int32_t kLargestMove = 255;
    GoLoopIdiomDescriptor copy(kLoopIdiomCopy, kLoopIdiomBlockMove, kStoreOperation, kAddOffsetOperation,
                               kLoadOperation, 0, 0);
    copy.SetBound(kLargestMove);
    optimizer.AddLoopIdiom(copy);
}

}  // namespace

void TaSetupOptimizer(GoSetupAccessor& optimizer, bool regvarDisabled) {
    optimizer.SetTargetControl(std::make_unique<TGoTargetControl>());
    optimizer.SetSizeParameter3(kInlineLimit);
    optimizer.DisableSwitch(kTransform11);
    optimizer.DisableSwitch(kTransformLoopUnrolling);
    optimizer.EnableSwitch(kTransformInlining);
    if (regvarDisabled)
        optimizer.DisableSwitch(kTransformRegisterVariables);
    TaRegisterLoopIdioms(optimizer);
}

void TaRegisterOptimizerOperations(GoSetupAccessor& optimizer, std::uint32_t coreFamily) {
    // Back-end operation numbers and parse-tree type codes: 55 bool, 1 to 6 the signed and
    // unsigned chars, ints and longs, 10 to 13 the pointers into the register file, its second
    // half, external data and code. Memories: 2 and 3 the register file's halves, 4 and 5 and
    // the even numbers 6 to 34 their paged forms, 36 and 37 the register banks. The bit loads
    // and stores (40, 41) of one-bit fields of the chars are registered for the register file
    // reached without a page or a bank (__tiny, __tiny2): the bit rules take a byte there
    // directly or through a register. The pointer steps (49, 50 and 54 on the pointer types)
    // stay unregistered: the front end makes none, and the
    // instruction selection takes no post-increment of a frame variable ("Illegal CVM 42") and
    // gives a pointer stepped in place in the large data model of the reduced cores an address
    // in a single register (LDE R12,@R15).
    constexpr int kCompounds[] = {18, 19, 31, 32, 30};
    std::vector<std::uint8_t> registerFile{2, 3};
    for (std::uint8_t paged = 6; paged <= 34; paged += 2) registerFile.push_back(paged);
    // The reduced cores reach the register banks only through loads and stores: the
    // instruction selection has no update in place of a bank register there.
    if (coreFamily != 2) registerFile.insert(registerFile.end(), {36, 37});
    registerFile.insert(registerFile.end(), {4, 5});
    for (int operation : kCompounds) {
        optimizer.SetOperationTypes(operation, {55, 1, 2, 3, 4, 5, 6});
        optimizer.SetOperationMemories(operation, registerFile);
    }
    for (int operation : {40, 41}) {
        optimizer.SetOperationTypes(operation, {1, 2});
        optimizer.SetOperationMemories(operation, {2, 3});
    }
}

std::vector<std::pair<std::string, std::string>> TaHeaderLines(const TaGlobalState& state) {
    return {{"Core", CoreName(state)},
            {"Code model", state.codeModel != 0 ? "Large" : "Small"},
            {"Data model", state.dataModel != 0 ? "Large" : "Small"},
            {"EEPROM", state.eepromSupport ? "Enabled" : "Disabled"},
            {" ", " "}};
}

void TaSetupOutput(OgSetupAccessor& output, const TaGlobalState& state) {
    output.SetProcessorNumber(TaProcessorVariant(state));
    output.SetModuleFlagBit1(1);
    for (const auto& [name, value] : TaRuntimeModel(state))
        output.SetRuntimeModelAttribute(name, value);
    for (const auto& [name, value] : TaHeaderLines(state))
        output.AddHeaderEntry(name, value);
    output.SetRuntimeOption(1, 0, 0);
    // A segment that a segment pragma declares and no object fills lies in its memory's space.
    for (std::uint32_t memory = TaMemoryCode::kCode; memory <= TaMemoryCode::kConst; ++memory)
        output.SetSegmentTypeOfAttribute(static_cast<std::uint16_t>(memory), TaSegmentTypeOfMemory(memory));
}

std::int32_t TaProcessorVariant(const TaGlobalState& state) {
    return state.coreFamily == 0 ? 0 : state.coreFamily == 1 ? 1 : 3;
}

std::vector<std::pair<std::string, std::string>> TaRuntimeModel(const TaGlobalState& state) {
    const char* core = state.coreFamily == 0 ? "sam8" : state.coreFamily == 1 ? "sam8x" : "sam8xri";
    return {{"__rt_version", "2"},
            {"__core", core},
            {"__code_model", state.codeModel != 0 ? "large" : "small"},
            {"__data_model", state.dataModel != 0 ? "large" : "small"}};
}

void TSuTargetSetup::Setup(SuTargetSetup& setup, SuContinuation& continuation) {
    GoCompilerIdentification& identification = GoCompilerIdentification::Instance();
    identification.Set("C", "Samsung SAM8", "2.30A/W32", "1996-2026");
    identification.SetDialect(kCDialect);
    identification.SetMode(0);
    // Announced before the parse: the language options that the dialect allows (or refuses)
    // must be registered with all the others.
    TaAnnounceCDialect(setup, kCDialect);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor()) {
        output->SetObjectExtension("r18");
        output->SetAssemblerExtension("s18");
    }
    TargetOptions options(setup);

    continuation.Run();

    TaGlobalState& state = TaGlobalState::Instance();
    state.Reset();
    state.LoadOptions(options);
    // The large code model keeps every frame, and the stack, in external data; the reduced cores
    // keep their stack in the register file and cannot run such code. The build tools offer no
    // large code model for them, and the compiler refuses the pair whatever order it came in.
    if (state.codeModel != 0 && state.coreFamily == 2) {
        const std::string text = std::string("The large code model is not available for the core ") + CoreName(state) +
                                 ", which has no stack in external data";
        MsConsole::Instance().CommandLineError(MsMessageId("Su", SuText), text.c_str());
    }
    RegisterTargetMessages();

    PaSetupAll* frontEnd = setup.FrontEnd();
    if (frontEnd != nullptr)
        TaInitFrontEndTypes(*frontEnd);
    if (GoSetupAccessor* optimizer = setup.GetGoSetupAccessor()) {
        TaSetupOptimizer(*optimizer, platform::GetEnvironmentValue("TR_REGVAR_DISABLE").has_value());
        TaRegisterOptimizerOperations(*optimizer, state.coreFamily);
    }
    if (frontEnd != nullptr) {
        frontEnd->SetLittleEndian(false);
        frontEnd->SetTid(kTargetIdentifier);
        frontEnd->SetVer(kVersionNumber);
        frontEnd->UseSingleFieldStructRule();
        for (const auto& [name, value] : TaPredefinedMacros(state))
            frontEnd->InitPredefinedMacros(name.c_str(), value.c_str());
    }
    TaGlobalState::SetRuntimeModelSymbol(kRuntimeModelSymbol);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        TaSetupOutput(*output, state);
    if (codeGeneration_ != nullptr)
        codeGeneration_(setup);
}

SuTargetSetupSystem* CreateTargetSetup() { return new TSuTargetSetup(); }
