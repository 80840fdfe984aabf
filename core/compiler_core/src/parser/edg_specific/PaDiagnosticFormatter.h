#pragma once
#include "ToolUtil/console/MsDiagnosticFormatter.h"

// The diagnostic writer of the compiler's messages: fills a message format's placeholders (through the
// process's plain formatter, which knows the string placeholders) and writes the text wrapped
// at the line width. Lines break at the last blank that fits, counted from the stream's current
// column; continuation lines are indented ten columns further than the part.
class PaDiagnosticFormatter final : public MsDiagnosticFormatter {
public:
    explicit PaDiagnosticFormatter(const MsDiagnosticFormatter& placeholders) : placeholders_(placeholders) {}

    std::shared_ptr<const MsDiagnosticText> Format(const char* format, const DiSourcePosition& start,
                                                   const MsMessageArguments& arguments) const override;

private:
    const MsDiagnosticFormatter& placeholders_;
};

// Makes the front end's writer the formatter of every message of the process.
void PaInstallDiagnosticFormatter();
