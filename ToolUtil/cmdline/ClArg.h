#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgPair.h"
#include "ToolUtil/cmdline/ClArgPara.h"

// A command-line option. Every option kind derives from it virtually, so that an option is
// reached both as a parser member and as its own kind (a name part, a help part, a value part).
class ClArg {
public:
    virtual ~ClArg() = default;

    // Applies one match to the option's value; a refused parameter throws
    // std::invalid_argument, whose text becomes the error message.
    virtual void Value(const ClArgPair& match) = 0;
    // Whether the word names this option; an attached parameter is returned through `para`.
    virtual ClArgPara Match(const ClArgText& word, ClArgText& para) const = 0;
    // "--name/-x", "--name" or "-x".
    virtual std::string Name() const = 0;
    // The text that describes the parameter.
    virtual std::string Syntax() const { return {}; }
    virtual std::string Help() const { return {}; }
    // The option's entry in the option list.
    virtual std::string Usage() const = 0;
    virtual bool IsSet() const = 0;
    virtual void MarkSet() = 0;
    // Hidden options are accepted but left out of the option list.
    virtual bool IsHidden() const = 0;
};
