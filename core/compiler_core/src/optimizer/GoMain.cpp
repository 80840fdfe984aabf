#include "core/compiler_core/src/optimizer/GoMain.h"

#include "core/compiler_core/src/ir/GoScope.h"

#include <sstream>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMessageTable.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"

GoMain& GoMain::Instance() {
    static GoMain optimizer;
    return optimizer;
}

GoMain::GoMain() : module_(std::make_unique<GoCallGraphObjects>()) {
    MsConsole::Instance().AddSubSystem("Go", GoMessageTable, GoMessageCount, "Go");
}

// Defined here because the header only forward-declares GoCallGraphObjects, and the unique_ptr
// needs the complete type to delete it.
GoMain::~GoMain() = default;

void GoMain::Configure(std::int32_t level, bool forSpeed,
                       const std::array<std::uint8_t, GoTargetControlRecord::SwitchCount>& switches) {
    settings_ = GoSettings(GoSettings::LevelFromScale(level), forSpeed, GoTransformFlags(switches));
}

namespace {

void ReportPragma(int number, const DiSourceRange& range, const char* word) {
    MsConsole::Instance().Report(MsConsole::Level::Warning, MsMessageId("Go", static_cast<std::uint16_t>(number)), range,
                                 word, static_cast<const quillc::PaSymbol*>(nullptr));
}

// Applies the words after the "=" of one optimize pragma.
void ApplyWords(GoSettings& settings, const std::string& words, const DiSourceRange& range, bool report) {
    // Words are split at white space only: "speed low" is two words, while "speed,low" is a single
    // unknown one.
    std::istringstream stream(words);
    std::string word;
    bool raised = false;
    while (stream >> word) {
        // Stays -1 for a word that sets no level; a lone digit such as "7" gives 7, but "12" falls
        // through to the unknown words.
        int scale = -1;
        if (word == "s" || word == "speed") {
            settings.SetForSpeed(true);
        } else if (word == "z" || word == "size") {
            settings.SetForSpeed(false);
        } else if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') {
            scale = word[0] - '0';
        } else if (word == "none") {
            scale = 2;
        } else if (word == "low") {
            scale = 3;
        } else if (word == "medium") {
            scale = 6;
        } else if (word == "high") {
            scale = 9;
        } else if (word == "no_cse") {
            settings.DisablePass(1);
        } else if (word == "no_unroll") {
            settings.DisablePass(3);
        } else if (word == "no_inline") {
            settings.DisablePass(4);
            settings.EnablePass(19);
        } else if (word == "no_code_motion") {
            settings.DisablePass(5);
        } else if (word == "no_loop_opt") {
            settings.DisablePass(9);
        } else if (report) {
            ReportPragma(1, range, word.c_str());
        }
        // LowerLevel has to stand before the test of `report`, so that a silent query ends up with
        // the same level as a reporting one.
        if (scale >= 0 && settings.LowerLevel(scale) != 0 && report && !raised) {
            ReportPragma(3, range, nullptr);
            raised = true;
        }
    }
}

}  // namespace

GoSettings GoMain::SettingsFor(const quillc::PaFunctionSymbol* function, bool report) const {
    GoSettings settings = settings_;
    if (function == nullptr || !function->HasAssociatedPragmas())
        return settings;
    for (quillc::PaPragmaIterator it = function->AssociatedPragmas(); !it.Done(); it.Next()) {
        if (it.Type() != "optimize")
            continue;
        const std::string content = it.Content();
        GeAssert(content.find("optimize") != std::string::npos, "pragma optimize not starting with optimize");
        const std::size_t equals = content.find('=');
        if (equals == std::string::npos) {
            if (report)
                ReportPragma(2, it.SourceRange(), nullptr);
            return settings;
        }
        ApplyWords(settings, content.substr(equals + 1), it.SourceRange(), report);
    }
    return settings;
}

bool GoMain::IsLowOptimization(const quillc::PaFunctionSymbol* function) const {
    return SettingsFor(function, false).Level() <= 2;
}

void GoMain::BeginModule(DiDebugStuffConcrete* debugStuff, const void*) {
    debugStuff_ = debugStuff;
    module_ = std::make_unique<GoCallGraphObjects>();
}

void GoMain::AddVariable(quillc::PaSymbol* symbol, std::uint32_t, const std::vector<quillc::PaSymbol*>& symbols) {
    module_->AddData(symbol, nullptr, symbols);
}

void GoMain::AddFunction(quillc::PaFunctionSymbol* function, GoEnterCvm* entry,
                         const std::vector<quillc::PaVariableSymbol*>& parameters, std::uint32_t attributes,
                         const std::vector<quillc::PaSymbol*>& symbols) {
    GoFunctionOptimizer* driver = entry->Function();
    if (GoScope* scope = entry->BodyScope()) scope->AssignVariableScopes(driver->Variables());
    driver->Configure(entry, parameters, SettingsFor(function, true), attributes);
    module_->AddFunction(driver, symbols);
}

int GoMain::EndModule() {
    // Optimization comes first, so that both the observer and the lowering see the processed
    // objects.
    module_->Process(record_);
    if (observer_)
        observer_(*module_);
    // False when the back end or the lowering is not connected, or when the lowering itself
    // declines the module.
    const bool generates = backEnd_ != nullptr && lowering_ != nullptr && lowering_(*module_, *backEnd_);
    module_ = std::make_unique<GoCallGraphObjects>();
    debugStuff_ = nullptr;
    // With errors already counted the missing code needs no further message; the fatal one is for
    // an otherwise error-free compilation.
    if (!generates && MsConsole::Instance().ErrorCount() == 0)
        MsConsole::Instance().Report(MsConsole::Level::Fatal, MsMessageId("Su", SuText), DiSourceRange(),
                                     "compilation is not available yet (no code generation)", nullptr);
    return 0;
}
