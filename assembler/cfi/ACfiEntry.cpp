#include <memory>

#include "assembler/cfi/AcfiAfe.h"
#include "assembler/cfi/ACfiDirectiveParser.h"

namespace {

// The one parser of the run, made on the first CFI line around the program's AcfiAfe object.
std::unique_ptr<ACfiDirectiveParser>& Parser() {
    static std::unique_ptr<ACfiDirectiveParser> parser;
    return parser;
}

}  // namespace

int AcfiParseDirective(AcfiAfe& afe) {
    if (!Parser())
        Parser() = std::make_unique<ACfiDirectiveParser>(afe);
    return Parser()->Parse() ? 1 : 0;
}

void AcfiModuleStart(AcfiAfe&) {}

void AcfiModuleEnd(AcfiAfe&) {
    if (Parser())
        Parser()->ModuleEnd();
}

void AcfiRunEnd() {
    if (Parser()) {
        Parser()->RunEnd();
        Parser().reset();
    }
}

void AcfiRunAbandon() { Parser().reset(); }
