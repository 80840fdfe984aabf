/*
 * Enforces the length limit by throwing std::invalid_argument after the base class has been given
 * the text; exactly the maximum is still accepted.
 */
#include "core/compiler_core/src/output/OgMaxStringArg.h"

#include <cstdio>
#include <stdexcept>

void OgMaxStringArg::SetPara(const std::string& text) {
    ClStringArg::SetPara(text);
    if (text.size() > maximum_) {
        char message[80];
        std::snprintf(message, sizeof message, "Parameter cannot have more than %lu characters",
                      static_cast<unsigned long>(maximum_));
        throw std::invalid_argument(message);
    }
}
