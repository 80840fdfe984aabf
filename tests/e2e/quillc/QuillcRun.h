#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"

// Runs the installed quillc in a fresh folder of its own and collects what it did.
struct QuillcResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuillcSandbox : public e2e::Folder {
public:
    QuillcSandbox() : e2e::Folder("quillc-e2e") {}

    // The arguments after the program name. "ZEDOZE8" is removed from the environment unless
    // `environment` sets it.
    QuillcResult Run(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {}) const;
};

// Splits text into lines (without their line feeds).
std::vector<std::string> Lines(const std::string& text);
