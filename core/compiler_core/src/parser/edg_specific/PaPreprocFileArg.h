#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgTwoParas.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// "--preprocess[=flags] file|directory": the preprocessor output. Flags: "c" include comments,
// "n" preprocess only, "l" include #line directives, in any order and number.
class PaPreprocFileArg : public ClArgTwoParas, public ClSimpleHelp {
public:
    struct Settings {
        bool includeComments = false;
        bool preprocessOnly = false;
        bool lineDirectives = false;
        bool outputForm1 = false;  // set by no option letter
        bool outputForm2 = false;  // set by no option letter
        std::string name;
    };

    PaPreprocFileArg();
    const Settings& GetValue() const { return value_; }

protected:
    void SetParas(const ClArgText& attached, const ClArgText& separate) override;

private:
    Settings value_;
};
