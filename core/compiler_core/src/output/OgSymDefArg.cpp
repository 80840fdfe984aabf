/*
 * Splits the option text at its first "="; without one, substr takes the whole text as the symbol.
 */
#include "core/compiler_core/src/output/OgSymDefArg.h"

#include "ToolUtil/cmdline/ClParseInteger.h"

#include <climits>

void OgSymDefArg::SetPara(const std::string& text) {
    const std::size_t equals = text.find('=');
    value_.first = text.substr(0, equals);
    value_.second = equals == std::string::npos ? 0 : ClParseInteger(text.substr(equals + 1), INT_MIN, INT_MAX, 0);
}
