/*
 * Decides whether an option's parameter is in its own word or the next, and forwards it to
 * SetPara.
 */
#include "ToolUtil/cmdline/ClArgSinglePara.h"

ClArgPara ClArgSinglePara::Match(const ClArgText& word, ClArgText& para) const {
    bool present = false;
    if (!MatchForms(word, para, present)) return ClArgPara::kNoMatch;
    // "--name=" counts as present, so an explicitly empty parameter does not consume the following
    // word.
    if (takesPara_ && (separateAllowed_ || separateToo_) && !present) return ClArgPara::kMatchedParaNext;
    return ClArgPara::kMatched;
}

void ClArgSinglePara::Value(const ClArgPair& match) { SetPara(match.para.text); }

std::string ClArgSinglePara::Usage() const { return UsageEntry(separateAllowed_ ? ' ' : '=', separateAllowed_); }
