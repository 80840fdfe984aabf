#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArg.h"

// The help part of the option kinds that describe themselves with two fixed texts: the
// parameter syntax and the help text.
class ClSimpleHelp : public virtual ClArg {
public:
    ClSimpleHelp(std::string syntax, std::string help) : syntax_(std::move(syntax)), help_(std::move(help)) {}

    std::string Syntax() const override { return syntax_; }
    std::string Help() const override { return help_; }

private:
    std::string syntax_;
    std::string help_;
};
