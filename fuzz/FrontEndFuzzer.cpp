// Feeds arbitrary bytes to the whole C front end as one translation unit read from memory:
// the preprocessor, the parser and semantic analysis, and the IL records they build. Every
// input must end without a fault within the front end's own bounds, every diagnostic must
// name a message the front end's or the adaptor's table knows, and the IL dump of the unit must be writable. The first
// byte picks the dialect switches, so the extended language is reached too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeIlDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const bool initialized = [] {
        fe::InitializeOnce();
        return true;
    }();
    (void)initialized;
    const std::uint8_t switches = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    fe::ResetConfiguration();
    fe::Configuration& config = fe::Config();
    // The target's sizes: char 8 bits, short and int 16, long 32, floats 32, pointers 16.
    const fe::TypeLayout sizes[11] = {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1},
                                      {2, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
    for (int k = 0; k < 11; ++k) config.integers[k] = sizes[k];
    for (fe::TypeLayout& f : config.floats) f = {4, 1};
    config.dataPointer = {2, 1};
    config.extendedLanguage = (switches & 0x01) != 0;
    config.strictAnsi = (switches & 0x02) != 0;
    config.plainCharSigned = (switches & 0x04) != 0;
    config.restrictKeyword = (switches & 0x08) != 0;
    config.macroNestingLimit = 64;

    fe::FeDiagnosticRecorder recorder(fe::SourceFileForSeq);
    fe::HookTable hooks;
    hooks.diagnostics = &recorder;
    fe::InstallHooks(hooks);
    fe::StartCompilationFromText("main.c", text);
    fe::TranslateUnit();
    const std::string dump = fe::DumpUnit(fe::Unit());
    for (const auto& entry : recorder.Entries()) {
        // Numbers from 1038 on are the adaptor's, whose table the compiler registers beside this one.
        if (entry.number < 1038 && fe::MessageText(entry.number) == nullptr) std::abort();
    }
    fe::ReleaseSourceFiles();
    (void)dump;
    return 0;
}
