/*
 * Stores the parameter text of an option unchanged; a later parameter replaces an earlier one.
 */
#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgSinglePara.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// An option whose value is its parameter text (empty until given).
class ClStringArg : public ClArgSinglePara, public ClSimpleHelp {
public:
    // Null texts become empty ones, since a std::string must not be built from a null pointer.
    ClStringArg(const char* longName, char letter, bool separateAllowed, const char* syntax, const char* help)
        : ClArgSinglePara(longName, letter, true, separateAllowed),
          ClSimpleHelp(syntax ? syntax : "", help ? help : "") {}

    const std::string& GetValue() const { return value_; }

protected:
    void SetPara(const std::string& text) override { value_ = text; }

private:
    std::string value_;
};
