#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgBase.h"

// An option with at most one parameter. The parameter stands in the option's own word
// ("-xvalue", "--name=value"), or, when the option allows a separate parameter and its word
// carried none, it is the following word.
class ClArgSinglePara : public ClArgBase {
public:
    ClArgSinglePara(const char* longName, char letter, bool takesPara, bool separateAllowed)
        : ClArgBase(longName, letter), takesPara_(takesPara), separateAllowed_(separateAllowed) {}

    bool TakesPara() const { return takesPara_; }
    bool SeparateAllowed() const { return separateAllowed_; }
    // Also takes the parameter from the following word when the option's own word carries none,
    // while the usage listing keeps showing the joined form ("--name=value").
    void AcceptSeparateToo() { separateToo_ = true; }

    ClArgPara Match(const ClArgText& word, ClArgText& para) const override;
    // Hands the parameter text to SetPara.
    void Value(const ClArgPair& match) override;
    std::string Usage() const override;

protected:
    // Converts and stores the parameter text of one match; refuses it with std::invalid_argument.
    virtual void SetPara(const std::string& text) = 0;

private:
    bool takesPara_;
    bool separateAllowed_;
    bool separateToo_ = false;
};
