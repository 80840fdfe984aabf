// The driver's entry points into the C front end: the hook table the front end calls back
// through, the run of one compilation, and the clean-up afterwards.

#include "core/compiler_core/src/parser/edg_specific/PaFrontEndEntry.h"

#include "core/compiler_core/src/message/MsMessageFormatter.h"

#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaEDGHooks.h"
#include "core/compiler_core/src/ir/PaFloatOperations.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndError.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndWrapUp.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/output/PaRawLines.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "ToolUtil/console/MsConsole.h"

#include <iostream>
#include <iterator>
#include <ostream>
#include <set>

namespace {

// Every file the unit read is a dependency of the compilation, each reported once, in the
// order they were first read.
void ReportDependencies() {
    std::set<std::string> reported;
    struct Walker {
        std::set<std::string>& reported;
        void Visit(const fe::FileRecord* record) {
            if (record == nullptr)
                return;
            if (!record->fullName.empty() && !record->notListed && record->fullName != "-") {
                const std::string path = PaFullPath(record->fullName);
                if (!path.empty() && reported.insert(path).second)
                    MsConsole::Instance().ReportDependency(path);
            }
            for (const fe::FileRecord* child : record->children)
                Visit(child);
        }
    };
    Walker{reported}.Visit(fe::PrimaryFileRecord());
}

// The front end reads and writes through the compilation's record of its files: every file it
// reads is an input no output may replace, and the preprocessing output is written beside its
// target and renamed into place when the run ends.
class RunFileSystem final : public fe::FileSystem {
public:
    bool Read(const std::string& path, std::string& contents) override {
        if (path == "-") {
            // The source name "-" is standard input.
            contents.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
            return !std::cin.bad();
        }
        std::string reason;
        return PaReadInputFile(path, contents, reason);
    }
    bool Write(const std::string& path, const std::string& contents, std::string& reason) override {
        return PaWriteOutputFile(path, contents, reason);
    }
};

// The excerpt of a message shows the line as the front end read it, so that a source read from
// standard input and a file changed since shows what was compiled.
bool PrintExcerpt(const DiSourcePosition& start, std::ostream& stream) {
    if (start.Sequence() != &PaSourceLineSequenceEDG::Instance() || start.Line() == 0)
        return false;
    const fe::Position where = PaFrontEndPosition(start);
    const fe::SequenceInfo info = fe::SourceFileForSeq(where.sequence);
    if (info.file == nullptr || info.atEndOfSource)
        return false;
    stream << fe::LineText(where.sequence) << '\n';
    if (start.Column() > 1)
        stream << std::string(start.Column() - 1, ' ');
    stream << "^\n";
    return true;
}

}  // namespace

void PaRegisterFrontEndMessages() { PaEDG::RegisterMessages(); }

void PaReportFrontEndError(int number, const std::string& argument) {
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Pe", static_cast<std::uint16_t>(number)),
                                 DiSourceRange(), argument.c_str(), nullptr);
}

void PaInitializeFrontEnd() {
    static bool once = false;
    if (!once) {
        fe::InitializeOnce();
        PaRegisterPragmas();
        once = true;
    }
    PaSourceLineSequenceEDG::Instance().Reset();
    PaResetRawLines();
    MsConsole& console = MsConsole::Instance();
    console.SetSystemFileTest(PaIsSystemFilePosition);
    console.SetFrontEndErrorCounter(fe::CountError);
    if (MsMessageFormatter* formatter = console.GetFormatter())
        formatter->SetExcerptPrinter(PrintExcerpt);

    fe::HookTable hooks;
    hooks.diagnostics = &PaDiagnosticsBridge::Instance();
    hooks.initialize = PaCompleteCurrentSetup;
    PaSetupAll* setup = PaCurrentSetup();
    if (setup != nullptr && setup->State().preIncludeText != nullptr) {
        hooks.readPreIncludeChar = [] {
            // The lines of the built-in text lie below every position of the user's source.
            PaSourceLineSequenceEDG::Instance().SetBase(fe::CurrentSequenceCount());
            return PaEDG::ReadPreIncludeChar();
        };
        hooks.endOfPreInclude = [] {};
    }
    hooks.rawListingLine = PaRawListingLine;
    hooks.includeDepthTracker = PaTrackIncludeDepth;
    hooks.messagePragmaText = PaMessagePragmaText;
    PaEDG::InstallDeclarationHooks(hooks);
    hooks.floats = PaFloatOperationTable();
    PaEDG::ResetUnitState();
    static RunFileSystem files;
    hooks.files = &files;
    fe::InstallHooks(hooks);
}

void PaStartCompilation() { fe::StartCompilation(); }

bool PaPreprocessOnly() {
    const fe::Configuration& config = fe::Config();
    return config.hasPreprocessOutput && config.preprocessOutput.preprocessOnly;
}

void PaPreprocessUnit() { fe::PreprocessToOutput(); }

// A preprocessing output beside the compilation takes the unit's tokens, so the parser then
// reads the unit a second time.
void PaTranslateUnit() {
    if (fe::Config().hasPreprocessOutput) {
        fe::PreprocessToOutput();
        fe::StartCompilation();
    }
    fe::TranslateUnit();
}

void PaFrontEndWrapUp() {
    ReportDependencies();
    fe::WrapUp();
}

void PaReleaseSourceFiles() {
    for (std::uint32_t region = fe::HighestRegion() + 1; region-- > 0;)
        fe::ReleaseRegion(region);
    fe::ReleaseSourceFiles();
}
