#pragma once
#include <functional>
#include <string>

#include "ToolUtil/cmdline/ClStringArg.h"

// An option that hands its parameter text to a function. The function refuses a text by
// throwing std::invalid_argument, whose text becomes the error message.
class ClFuncArg : public ClStringArg {
public:
    using Function = std::function<void(const std::string& para)>;

    ClFuncArg(const char* longName, char letter, bool separateAllowed, const char* syntax, const char* help,
              Function function)
        : ClStringArg(longName, letter, separateAllowed, syntax, help), function_(std::move(function)) {}

protected:
    void SetPara(const std::string& text) override {
        if (function_) function_(text);
    }

private:
    Function function_;
};
