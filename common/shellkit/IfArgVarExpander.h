#pragma once
#include <string>

#include "common/shellkit/IfExport.h"

// One source of argument-variable values. Construction appends the expander to the process's
// chain and destruction removes it. Expanders are asked from any code that expands variables,
// so an expander answers from state it owns.
class SHELLKIT_API IfArgVarExpander {
public:
    IfArgVarExpander();
    virtual ~IfArgVarExpander();
    IfArgVarExpander(const IfArgVarExpander&) = delete;
    IfArgVarExpander& operator=(const IfArgVarExpander&) = delete;

    // `text` holds the variable with both dollar signs; true when the expander knows it, after
    // replacing `text` by the value.
    virtual bool Expand(std::string& text) = 0;

    // Offers the variable to the chain in registration order; false when no expander knows it.
    static bool ExpandWithChain(std::string& text);
};
