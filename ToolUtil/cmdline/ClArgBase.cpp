/*
 * Recognises an option by its letter or long name and renders those names for messages and the
 * usage list. Derived options call MatchForms to split a command-line word into name and attached
 * parameter, and UsageEntry to lay out their help from Syntax and Help.
 */
#include "ToolUtil/cmdline/ClArgBase.h"

#include "ToolUtil/general/GeFresh_ostrstream.h"

namespace {

constexpr int kHelpColumn = 16;
constexpr const char* kHiddenMark = "*** ONLY VISIBLE IN DEBUG VERSION ***\n";

}  // namespace

std::string ClArgBase::Name() const {
    std::string name;
    if (!longName_.empty()) name = "--" + longName_;
    if (letter_) {
        if (!name.empty()) name += '/';
        name += '-';
        name += letter_;
    }
    return name;
}

bool ClArgBase::MatchForms(const ClArgText& word, ClArgText& para, bool& present) const {
    const std::string& text = word.text;
    // The letter form is tried first and takes the rest of the word as it stands, so "-x=5" gives
    // "=5" while "--name=5" gives "5".
    if (letter_ && text.size() >= 2 && text[0] == '-' && text[1] == letter_) {
        para = word.Substr(2);
        present = !para.text.empty();
        return true;
    }
    // The test for "--" must come first: it guarantees two characters, without which comparing
    // from offset 2 could throw std::out_of_range.
    if (longName_.empty() || text.compare(0, 2, "--") != 0 || text.compare(2, longName_.size(), longName_) != 0) {
        return false;
    }
    const std::size_t end = 2 + longName_.size();
    if (text.size() == end) {
        para = ClArgText();
        present = false;
        return true;
    }
    if (text[end] == '=' || text[end] == '#') {
        para = word.Substr(end + 1);
        present = true;
        return true;
    }
    // A longer word that merely starts with the name, such as "--names" for "--name", is no match.
    return false;
}

std::string ClArgBase::UsageEntry(char longSeparator, bool letterBlank) const {
    const std::string syntax = Syntax();
    GeFresh_ostrstream out;
    if (!longName_.empty()) {
        out << "--" << longName_;
        if (!syntax.empty()) out << longSeparator << syntax;
    }
    if (letter_) {
        if (!longName_.empty()) out << '\n';
        out << '-' << letter_;
        if (!syntax.empty()) out << (letterBlank ? " " : "") << syntax;
    }
    out << ' ' << GeIndentedText{kHelpColumn, (IsHidden() ? kHiddenMark : "") + Help()};
    return out.str();
}
