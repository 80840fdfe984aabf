/*
 * Inverts a flag on each occurrence, so giving it twice restores false.
 */
#include "ToolUtil/cmdline/ClFlagArg.h"

#include <stdexcept>

void ClFlagArg::SetPara(const std::string& text) {
    if (!text.empty()) throw std::invalid_argument("Illegal characters");
    value_ = !value_;
}
