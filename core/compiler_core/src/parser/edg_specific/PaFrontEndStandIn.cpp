// The front end as the driver sees it until the C front end is connected: the entry points,
// the front end's error routine and the message table with the texts that the adaptor's own
// services report. A translation or preprocessing request ends with a fatal error that says
// compilation is not available.

#include "core/compiler_core/src/parser/edg_specific/PaFrontEndEntry.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndError.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndWrapUp.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "ToolUtil/console/MsConsole.h"

#include <array>

namespace {

// The console shows the front end's numbers below 1055 under "Pe" and the numbers from 1055 on
// under "Pa" (1055 is Pa001).
constexpr std::uint16_t kPeHighest = 1055;
constexpr std::uint16_t kPaHighest = 73;
using MessageTable = std::array<const char*, kPeHighest + kPaHighest + 1>;

MessageTable MakeTable() {
    MessageTable table{};
    table[5] = "could not open source file %sq";
    table[189] = "error while writing %s file";
    table[219] = "error while deleting file %sq";
    return table;
}

const MessageTable kTable = MakeTable();

void ReportNotAvailable() {
    MsConsole::Instance().Report(MsConsole::Level::Fatal, MsMessageId("Su", SuText), DiSourceRange(),
                                 "compilation is not available yet (no C front end)",
                                 nullptr);
}

}  // namespace

void PaRegisterFrontEndMessages() {
    MsConsole& console = MsConsole::Instance();
    console.AddSubSystem("Pe", kTable.data(), kPeHighest, "Pe");
    console.AddSubSystem("Pa", kTable.data() + (kPeHighest - 1), kPaHighest, "Pa");
}

void PaReportFrontEndError(int number, const std::string& argument) {
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Pe", static_cast<std::uint16_t>(number)),
                                 DiSourceRange(), argument.c_str(), nullptr);
}

// Nothing to initialise, wrap up or release: the stand-in reads no source.
void PaInitializeFrontEnd() {}
void PaStartCompilation() {}
bool PaPreprocessOnly() { return false; }
void PaPreprocessUnit() { ReportNotAvailable(); }
void PaTranslateUnit() { ReportNotAvailable(); }
void PaFrontEndWrapUp() {}
void PaReleaseSourceFiles() {}
