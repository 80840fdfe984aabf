/*
 * Turns the characters of an option's parameter into switched-on flags and renders the flag table
 * as syntax and help text. The constructor enters the table's characters into a map as off;
 * SetPara looks characters up there and switches them on, and IsFlagSet goes from a table index to
 * its character and reads the same map. Table entries with the same character therefore share one
 * state.
 */
#include "debugger/batch/ClFlagSetArg.h"

#include <stdexcept>

ClFlagSetArg::ClFlagSetArg(const char* longName, char letter, const ClFlagSetEntry* table, const char* help,
                           bool requireFlags)
    : ClArgSinglePara(longName, letter, true, false), table_(table), help_(help ? help : ""), requireFlags_(requireFlags) {
    for (const ClFlagSetEntry* entry = table_; entry && entry->flag; ++entry) flags_[entry->flag] = false;
}

bool ClFlagSetArg::IsFlagSet(std::size_t index) const {
    auto it = flags_.find(table_[index].flag);
    return it != flags_.end() && it->second;
}

std::string ClFlagSetArg::Syntax() const {
    std::string text = "{";
    for (const auto& [flag, set] : flags_) text += flag;
    return text + "}";
}

std::string ClFlagSetArg::Help() const {
    std::string text = help_;
    // Length of the help text's last line: "Set flags." gives 10, so the first flag starts a new
    // line, while an empty text gives 0 and needs none.
    std::size_t column = text.size() - (text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    for (const ClFlagSetEntry* entry = table_; entry && entry->flag; ++entry) {
        if (column > 2) text += '\n', column = 0;
        text += std::string(2 - column, ' ') + entry->flag + ": ";
        for (const char* c = entry->description ? entry->description : ""; *c; ++c) {
            text += *c;
            if (*c == '\n') text += "     ";
        }
        column = text.size() - text.rfind('\n') - 1;
    }
    return text;
}

void ClFlagSetArg::SetPara(const std::string& text) {
    if (requireFlags_ && text.empty()) throw std::invalid_argument("Missing characters");
    for (char c : text) {
        auto it = flags_.find(c);
        if (it == flags_.end()) throw std::invalid_argument(std::string("Unknown flag: '") + c + "'");
        it->second = true;
    }
}
