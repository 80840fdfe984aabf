#pragma once

#include "ToolUtil/cmdline/ClArgBase.h"

// An option with an optional first parameter in its own word and a mandatory second parameter
// in the following word ("-Dname value" style).
class ClArgTwoParas : public ClArgBase {
public:
    using ClArgBase::ClArgBase;

    // Every match takes the following word.
    ClArgPara Match(const ClArgText& word, ClArgText& para) const override;
    // Re-reads the attached parameter from the option word and hands both to SetParas.
    void Value(const ClArgPair& match) override;
    std::string Usage() const override;

protected:
    virtual void SetParas(const ClArgText& attached, const ClArgText& separate) = 0;
};
