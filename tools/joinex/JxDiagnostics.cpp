/*
 * Turns numbered messages into printed lines, counts them as errors or warnings and hands each
 * line to the sink.
 */
#include "tools/joinex/JxDiagnostics.h"

namespace joinex {

void Diagnostics::Report(char kind, Diag id, const std::string& text) {
    const int number = static_cast<int>(id);
    // The key keeps the kind from before a -w level replaces it, so error 13 lowered to 'w' prints
    // as "Warning[e13]" and is dropped when noWarnings_ is set.
    const std::string key = std::string(1, kind) + std::to_string(number);
    const auto level = levels_.find(key);
    if (level != levels_.end()) kind = level->second;
    if (kind == 'i') return;
    if (kind == 'w') {
        if (noWarnings_) return;
        ++warnings_;
        sink_('w', number, "Warning[" + key + "]: " + text);
    } else {
        ++errors_;
        sink_('e', number, "Error[" + key + "]: " + text);
    }
}

void Diagnostics::Error(Diag id, const std::string& text) { Report('e', id, text); }

void Diagnostics::Warning(Diag id, const std::string& text) { Report('w', id, text); }

void Diagnostics::Fatal(Diag id, const std::string& text) {
    const std::string key = "e" + std::to_string(static_cast<int>(id));
    ++errors_;
    sink_('f', static_cast<int>(id), "Fatal error[" + key + "]: " + text);
    throw FatalStop(text);
}

}  // namespace joinex
