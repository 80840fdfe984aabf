/*
 * Matches options that take an attached and a separate parameter. The recorded pair holds only the
 * separate one, so Value matches the option word again to recover the other.
 */
#include "ToolUtil/cmdline/ClArgTwoParas.h"

ClArgPara ClArgTwoParas::Match(const ClArgText& word, ClArgText& para) const {
    bool present = false;
    return MatchForms(word, para, present) ? ClArgPara::kMatchedParaNext : ClArgPara::kNoMatch;
}

void ClArgTwoParas::Value(const ClArgPair& match) {
    ClArgText attached;
    bool present = false;
    MatchForms(match.option, attached, present);
    SetParas(attached, match.para);
}

std::string ClArgTwoParas::Usage() const { return UsageEntry('=', false); }
