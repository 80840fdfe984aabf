#include "core/compiler_core/src/parser/edg_specific/PaDependHandler.h"

#include "core/compiler_core/src/parser/edg_specific/PaFrontEndError.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsMessage.h"

#include <sstream>

// The "i" flag (file names only) is the default form and changes nothing here.
PaDependHandler::PaDependHandler(const PaDependFileArg::Settings& settings, std::string path, std::string target)
    : makefileStyle_(settings.makefileStyle), path_(std::move(path)), target_(std::move(target)) {}

void PaDependHandler::Handle(const MsMessage& message) {
    if (message.GetKind() != MsMessage::Dependency)
        return;
    if (makefileStyle_)
        text_ += target_ + ": ";
    std::ostringstream line;
    message.WriteText(line, 0, false);
    text_ += line.str();
    if (text_.empty() || text_.back() != '\n')
        text_ += '\n';
}

void PaDependHandler::Finish() {
    std::string reason;
    if (!PaWriteOutputFile(path_, text_, reason)) {
        // The reason is reported with the run's other outputs.
        PaReportFrontEndError(189, "dependency");
        return;
    }
    MsConsole::Instance().ReportOutput(path_);
}
