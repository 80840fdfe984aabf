#include "core/compiler_core/src/driver/SuDriver.h"

#include "core/compiler_core/src/backend/BeSetup.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/message/MsSubSystem.h"
#include "core/compiler_core/src/optimizer/GoSetup.h"
#include "core/compiler_core/src/output/OgSubSystem.h"
#include "core/compiler_core/src/message/MsZentrioHandler.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndWrapUp.h"
#include "core/compiler_core/src/parser/edg_specific/PaDiagnosticFormatter.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndEntry.h"
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"
#include "core/compiler_core/src/irgen/Il2cvm.h"
#include "core/compiler_core/src/lower/GoEmit.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/setup/SuEndHandle.h"
#include "core/compiler_core/src/setup/SuReport.h"
#include "core/compiler_core/src/setup/SuRunSetup.h"
#include "ToolUtil/check/GeAssert.h"
#include "platform/TemporaryFiles.h"
#include "ToolUtil/console/MsConsole.h"

#include <new>
#include <sstream>

namespace {

SuBackEndEntry backEndEntry = nullptr;

[[noreturn]] void SuThrowBadAlloc() { throw MsConsole::BadAlloc(); }

constexpr int kFactoryCount = 5;

// An internal error seen by the console decides the exit code even when the set-up failed:
// it must not pass for a mistake of the user's.
bool InternalErrorSeen(MsConsole& console) {
    std::ostringstream discard;
    return console.WriteSummary(discard) == 3;
}

}  // namespace

void SuSetBackEndEntry(SuBackEndEntry entry) { backEndEntry = entry; }

void SuInstallNewHandler() {
    std::set_new_handler(SuThrowBadAlloc);
    // An interrupted or crashing compilation leaves no temporary output behind.
    platform::RemoveTemporaryFilesOnSignals();
    platform::RemoveTemporaryFilesOnFaults();
}

void SuReportUnexpectedException() { MsConsole::Instance().InternalError("any", "Unexpected exception"); }

void SuReportOutOfMemory() { MsConsole::Instance().ReportOutOfMemory(); }

int SuCompile() {
    PaInitializeFrontEnd();
    PaStartCompilation();
    const bool preprocessOnly = PaPreprocessOnly();
    if (preprocessOnly)
        PaPreprocessUnit();
    else
        PaTranslateUnit();
    PaFrontEndWrapUp();
    if (!preprocessOnly && backEndEntry != nullptr)
        backEndEntry();
    PaReleaseSourceFiles();
    return 0;
}

// Renames the run's outputs into place, or reports why they were not: an output that could not
// be written or is an input of the compilation is an error, and then no output of the run
// replaces or removes a file.
void FinishOutputs(bool keep) {
    for (const PaOutputFailure& failure : PaFinishOutputFiles(keep))
        SuReportOutputFailure(failure.path, failure.reason);
}

int SuDriver(int argc, char** argv, SuTargetSetupFactory targetFactory, SuDeferredReporter& reporter) {
    int result = 3;
    SuSubSystemFactory factories[kFactoryCount] = {MsCreateSubSystem, PaCreateSubSystem, GoCreateSetup,
                                                   BeCreateSetup, OgCreateSubSystem};
    try {
        // The IDE switch stands where the program name stood once the vector is advanced; the
        // set-up skips that element as it skips the program name.
        if (argc > 1 && MsInstallZentrioHandler(argv[1])) {
            --argc;
            ++argv;
        }
        MsConsole& console = MsConsole::Instance();
        if (!SuRunSetup(argc, argv, targetFactory, factories, kFactoryCount)) {
            FinishOutputs(true);
            return InternalErrorSeen(console) ? 3 : 2;
        }
        // The unit's IL becomes the optimizer's trees once the front end has read it.
        SuSetBackEndEntry(Il2cvmBackEndEntry);
        GoMain::Instance().SetModuleLowering(GoLowerModule);
        try {
            SuCompile();
        } catch (const MsConsoleException&) {
            // The console has printed and counted the error; the summary gives the exit code.
        }
        // The end handles (the dependency file) and the outputs come before the summary, so
        // that a file that cannot be written counts as the error it is.
        std::ostringstream discard;
        if (console.WriteSummary(discard) == 0)
            SuRunEndHandles();
        FinishOutputs(true);
        std::ostringstream summary;
        result = console.WriteSummary(summary);
        console.SendInformation(summary.str());
    } catch (const MsConsole::BadAlloc&) {
        reporter = SuReportOutOfMemory;
        result = 3;
    }
    return result;
}

int SuMain(int argc, char** argv, SuTargetSetupFactory targetFactory) {
    SuInstallNewHandler();
    MsInstallConsoleFactory();
    PaInstallDiagnosticFormatter();
    MsConsole::Instance();
    GeSetInternalErrorHandler(MsGeInternalError);
    int result = 3;
    SuDeferredReporter reporter = nullptr;
    try {
        result = SuDriver(argc, argv, targetFactory, reporter);
    } catch (...) {
        reporter = SuReportUnexpectedException;
        result = 3;
    }
    if (reporter != nullptr) {
        try {
            reporter();
        } catch (...) {
        }
    }
    return result;
}
