/*
 * Keeps the process-wide identity record, created at the first call of Instance; its texts are
 * empty until Set fills them.
 */
#include "core/compiler_core/src/optimizer/GoCompilerIdentification.h"

GoCompilerIdentification& GoCompilerIdentification::Instance() {
    static GoCompilerIdentification identification;
    return identification;
}

void GoCompilerIdentification::Set(std::string language, std::string targetName, std::string version,
                                   std::string years) {
    language_ = std::move(language);
    targetName_ = std::move(targetName);
    version_ = std::move(version);
    years_ = std::move(years);
}

// Target "T1", language "C" and version "2.0" give "T1 C Compiler V2.0".
std::string GoCompilerIdentification::Banner() const {
    return targetName_ + " " + language_ + " Compiler V" + version_;
}
