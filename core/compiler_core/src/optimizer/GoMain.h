#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/compiler_core/src/optimizer/GoSettings.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

class BeBackend;
class DiDebugStuffConcrete;
class GoCallGraphObjects;
class GoEnterCvm;
namespace quillc {
class PaSymbol;
class PaFunctionSymbol;
class PaVariableSymbol;
}  // namespace quillc

// The optimizer's record of what the target tunes: the 23 pass switches, the six size and
// tuning parameters, the operations it supports and the target-control object.
struct GoTargetControlRecord {
    static constexpr int SwitchCount = GoTransformFlags::Count;
    std::array<std::uint8_t, SwitchCount> switches{};
    // The loop size limit, the largest unroll factor, the three inlining limits and an option
    // word; the first four are what a chip size sets.
    std::array<std::int32_t, 6> parameters{100, 3, 50, 64, 8, 1};
    GoOperationSupport support;
    GoLoopIdioms loopIdioms;
    bool feature4A = false, feature4B = false, feature6 = false;
    std::unique_ptr<GoTargetControl> targetControl = std::make_unique<GoTargetControl>();

    GoTargetControlRecord() { switches.fill(1); }
    void EnableFeature(int feature) {
        if (feature == 4)
            feature4A = feature4B = true;
        else if (feature == 6)
            feature6 = true;
    }
    void EnableFeature4B(int feature) {
        if (feature == 4)
            feature4B = true;
    }
    bool Feature4(bool first) const { return first ? feature4A : feature4B; }

    // The limits as a function optimized for speed, or otherwise, reads them. The third takes
    // the function symbol's two answers that decide it when not for speed.
    std::int32_t LoopSizeLimit(bool forSpeed) const { return forSpeed ? parameters[0] : 35; }
    std::int32_t UnrollFactor(bool forSpeed) const { return forSpeed ? parameters[1] : 1; }
    std::int32_t InlineLimitA(bool forSpeed, bool firstTest, bool secondTest) const {
        return forSpeed || firstTest ? parameters[2] : (secondTest ? 32 : 8);
    }
    std::int32_t InlineLimitB(bool forSpeed) const { return forSpeed ? parameters[3] : 16; }
    std::int32_t InlineLimitC() const { return parameters[4]; }
    // Numbers outside 0 to 22 are ignored.
    void SetSwitch(int number, bool on) {
        if (number >= 0 && number < SwitchCount)
            switches[number] = on ? 1 : 0;
    }
};

// How the IL translation hands a module to the optimizer: begin, the data objects and
// functions in source order (only when the unit has no error), end.
class GoInput {
public:
    virtual ~GoInput() = default;
    virtual void BeginModule(DiDebugStuffConcrete* debugStuff, const void* segments) = 0;
    virtual void AddVariable(quillc::PaSymbol* symbol, std::uint32_t attributes,
                             const std::vector<quillc::PaSymbol*>& symbols) = 0;
    virtual void AddFunction(quillc::PaFunctionSymbol* function, GoEnterCvm* entry,
                             const std::vector<quillc::PaVariableSymbol*>& parameters, std::uint32_t attributes,
                             const std::vector<quillc::PaSymbol*>& symbols) = 0;
    virtual int EndModule() = 0;
};

// The process-wide optimizer. The set-up reads and tunes its target-control record, gives it
// the back end and configures it with the level, goal and switches of the command line; the IL
// translation hands it each module.
class GoMain final : public GoInput {
public:
    static GoMain& Instance();
    ~GoMain() override;

    GoTargetControlRecord& TargetControlRecord() { return record_; }
    void SetBackEnd(BeBackend* backEnd) { backEnd_ = backEnd; }
    BeBackend* BackEnd() const { return backEnd_; }

    // Level 0 to 9 (the external scale), the goal and the switches of the command line.
    void Configure(std::int32_t level, bool forSpeed,
                   const std::array<std::uint8_t, GoTargetControlRecord::SwitchCount>& switches);
    const GoSettings& Settings() const { return settings_; }
    // Whether the module's object carries debug information.
    void SetDebugInformation(bool on) { debugInformation_ = on; }
    bool DebugInformation() const { return debugInformation_; }

    // The compilation's settings with the function's optimize pragmas applied; with `report`
    // the pragmas' diagnostics are issued.
    GoSettings SettingsFor(const quillc::PaFunctionSymbol* function, bool report) const;
    bool IsLowOptimization(const quillc::PaFunctionSymbol* function) const;

    void BeginModule(DiDebugStuffConcrete* debugStuff, const void* segments) override;
    void AddVariable(quillc::PaSymbol* symbol, std::uint32_t attributes,
                     const std::vector<quillc::PaSymbol*>& symbols) override;
    void AddFunction(quillc::PaFunctionSymbol* function, GoEnterCvm* entry,
                     const std::vector<quillc::PaVariableSymbol*>& parameters, std::uint32_t attributes,
                     const std::vector<quillc::PaSymbol*>& symbols) override;
    int EndModule() override;

    // Test interface: called with the module's objects after the module's optimization, before
    // they would be handed to the code generator.
    using ModuleObserver = std::function<void(GoCallGraphObjects&)>;
    void SetModuleObserver(ModuleObserver observer) { observer_ = std::move(observer); }
    // Test interface: called with the text of the loop analysis each time the loop optimizer of
    // a function has scanned it (GoDumpLoopAnalysis).
    using LoopAnalysisObserver = std::function<void(const std::string&)>;
    void SetLoopAnalysisObserver(LoopAnalysisObserver observer) { loopObserver_ = std::move(observer); }
    const LoopAnalysisObserver& LoopObserver() const { return loopObserver_; }

    // Hands an optimized module to the back end and answers whether the back end generates
    // code (nothing is handed to one that does not). The lowering and the back end lie above the
    // optimizer, so the driver connects the lowering here; with none connected nothing is
    // generated.
    using ModuleLowering = bool (*)(GoCallGraphObjects& module, BeBackend& backEnd);
    void SetModuleLowering(ModuleLowering lowering) { lowering_ = lowering; }

private:
    GoMain();

    GoTargetControlRecord record_;
    GoSettings settings_;
    BeBackend* backEnd_ = nullptr;
    std::unique_ptr<GoCallGraphObjects> module_;
    DiDebugStuffConcrete* debugStuff_ = nullptr;
    bool debugInformation_ = false;
    ModuleObserver observer_;
    LoopAnalysisObserver loopObserver_;
    ModuleLowering lowering_ = nullptr;
};
