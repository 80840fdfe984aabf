#pragma once
#include <string>

#include "common/shellkit/IfArgVarExpander.h"

// The argument variables of the file in the active editor window: "$FILE_PATH$",
// "$FILE_FNAME$", "$FILE_DIR$" and "$CUR_LINE$" (the line, from 1, of the selection's end).
// Without an active editor window, or for an untitled document, none of them expands.
class EdArgVarExpander : public IfArgVarExpander {
public:
    // What the expander needs of the active window: its path and the selection's end line.
    struct Active {
        std::string path;
        unsigned selectionEndLine = 0;  // from 0
    };
    // Expands from ACTIVE (null: no active editor window).
    static bool ExpandFor(const Active* active, std::string& text);
    bool Expand(std::string& text) override;
};
