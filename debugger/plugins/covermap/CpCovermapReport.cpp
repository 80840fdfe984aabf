/*
 * Turns the coverage model into report text and writes it to a file. The text is built in one pass
 * from the application down to the statements, from the counts as they stand, so the caller
 * decides when the model is brought up to date.
 */
#include "debugger/plugins/covermap/CpCovermapReport.h"

#include <cstdio>

#include "common/resources/ResFormat.h"
#include "debugger/plugins/covermap/CpTexts.h"
#include "platform/OutputFile.h"

double CpCoveragePercent(std::uint32_t executed, std::uint32_t total) {
    if (executed == total) return 100.0;
    if (executed == 0) return 0.0;
    const double percent = 100.0 * executed / total;
    // Keeps a partial result from rounding to a finished or untouched one: 1 of 30000 is 0.0033
    // and becomes 0.01, while 29999 of 30000 is 99.9967, which two decimals would print as 100.00,
    // and becomes 99.99.
    return percent < 0.01 ? 0.01 : percent > 99.99 ? 99.99 : percent;
}

std::string CpFormatPercent(std::uint32_t executed, std::uint32_t total) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", CpCoveragePercent(executed, total));
    return text;
}

namespace {

std::string Line(const char* format, const CpCoverageRecord& record) {
    return ResFormatStr(ResFormat(format) % record.name) + CpFormatPercent(record.executed, record.total) + "%\n\n";
}

}  // namespace

std::string CpCovermapReport(const CpCovermapData& data) {
    std::string text = kCpReportHeading;
    text += Line(kCpReportApplication, data);
    for (size_t m = 0; m < data.ModuleCount(); ++m) {
        const CpModuleRecord& module = data.GetModule(m);
        text += Line(kCpReportModule, module);
        for (const CpFunctionRecord& function : module.functions) {
            text += Line(kCpReportFunction, function);
            // A complete function ends with its percentage line; the test also makes front() below
            // valid, since the list is not empty.
            if (function.statements.empty() || function.executed >= function.total) continue;
            text += ResFormatStr(ResFormat(kCpReportUnexecuted) % function.statements.front().start.GetFile());
            for (const CpStatementRecord& statement : function.statements)
                if (statement.executed == 0) text += "   " + statement.name + "\n";
            text += "\n";
        }
    }
    text += std::string(32, '-') + "\n";
    return text;
}

bool CpWriteCovermapReport(const CpCovermapData& data, const std::string& path, std::string& error) {
    std::string reason;
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::Create(path, nullptr, reason);
    if (file) {
        file->Write(CpCovermapReport(data));
        if (file->Commit(reason)) return true;
    }
    error = ResFormatStr(ResFormat(kCpReportFailed) % path % reason);
    return false;
}
