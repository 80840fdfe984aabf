#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgSinglePara.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// Number-base bits of an integer option: decimal, octal, hexadecimal; none: the text's own
// C-style prefix decides.
inline constexpr int kClBaseDecimal = 0x200;
inline constexpr int kClBaseOctal = 0x400;
inline constexpr int kClBaseHexadecimal = 0x800;

// An integer option with inclusive bounds; the smallest and largest int mean no bound.
class ClIntegerArg : public ClArgSinglePara, public ClSimpleHelp {
public:
    ClIntegerArg(const char* longName, char letter, const char* placeholder, const char* help, int minimum, int maximum,
                 int baseFlags)
        : ClArgSinglePara(longName, letter, true, true),
          ClSimpleHelp(placeholder ? placeholder : "", help ? help : ""),
          minimum_(minimum), maximum_(maximum), baseFlags_(baseFlags) {}
    // Meaningful once the option is set.
    int GetValue() const { return value_; }

protected:
    void SetPara(const std::string& text) override;

private:
    int value_ = 0;
    int minimum_;
    int maximum_;
    int baseFlags_;
};
