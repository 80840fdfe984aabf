#pragma once
#include <string>

#include "core/compiler_core/src/parser/edg_specific/PaDependFileArg.h"
#include "core/compiler_core/src/setup/SuEndHandle.h"
#include "ToolUtil/console/MsMessageHandler.h"

// Writes the files a compilation read (the console's dependency messages) into a dependency
// file, one per line, in Makefile style preceded by the object file's name. The file is
// written only by the end handle, that is after a compilation that ended with exit code 0; until
// then the lines are kept, so a failed compilation leaves no file and the set-up can still
// refuse an output that names an input before anything is touched.
class PaDependHandler final : public MsMessageHandler, public PaMainInternal::Handle {
public:
    PaDependHandler(const PaDependFileArg::Settings& settings, std::string path, std::string target);

    void Handle(const MsMessage& message) override;
    void Finish() override;
    const std::string& Text() const { return text_; }

private:
    bool makefileStyle_;
    std::string path_;
    std::string target_;
    std::string text_;
};
