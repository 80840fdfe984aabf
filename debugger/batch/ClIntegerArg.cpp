/*
 * Parses the parameter within the option's bounds; of several base bits, decimal wins, then octal.
 */
#include "debugger/batch/ClIntegerArg.h"

#include "ToolUtil/cmdline/ClParseInteger.h"

void ClIntegerArg::SetPara(const std::string& text) {
    const int base = (baseFlags_ & kClBaseDecimal) ? 10 : (baseFlags_ & kClBaseOctal) ? 8 : (baseFlags_ & kClBaseHexadecimal) ? 16 : 0;
    value_ = ClParseInteger(text, minimum_, maximum_, base);
}
