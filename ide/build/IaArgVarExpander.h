#pragma once
#include <string>

#include "common/shellkit/IfArgVarExpander.h"

// The argument variables only the running program can answer: "$CUR_DIR$", the process's
// current folder, and "$ZT_DIR$", the installation -- the folder above "common/bin" of the
// executable's long path. The IDE program keeps one registered for its whole run; the
// command-line build utility answers the same two through its own expander.
class IaArgVarExpander : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override;

    // Replaces `text` when it is one of the two variables and its value is known; the
    // installation folder is found once and kept.
    static bool ExpandProgramVariable(std::string& text);
};
