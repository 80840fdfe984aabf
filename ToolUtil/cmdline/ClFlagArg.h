#pragma once

#include "ToolUtil/cmdline/ClArgSinglePara.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// A truth value, false until the option is given; every occurrence inverts it. The option
// takes no parameter: an attached one is refused with "Illegal characters".
class ClFlagArg : public ClArgSinglePara, public ClSimpleHelp {
public:
    ClFlagArg(const char* longName, char letter, const char* help)
        : ClArgSinglePara(longName, letter, false, false), ClSimpleHelp("", help ? help : "") {}

    bool GetValue() const { return value_; }

protected:
    void SetPara(const std::string& text) override;

private:
    bool value_ = false;
};
