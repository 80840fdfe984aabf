#pragma once
#include <map>
#include <string>

#include "ToolUtil/cmdline/ClArgSinglePara.h"

struct ClFlagSetEntry {
    char flag;  // 0 ends a table
    const char* description;
};

// An option whose parameter is a set of flag characters from a table, given in the option's
// own argument ("--name=abc", "-xab"). Flags are only ever set.
class ClFlagSetArg : public ClArgSinglePara {
public:
    // The table must outlive the option.
    ClFlagSetArg(const char* longName, char letter, const ClFlagSetEntry* table, const char* help, bool requireFlags);
    // The state of the flag of table entry `index`.
    bool IsFlagSet(std::size_t index) const;
    // "{" and the flag characters in ascending order, "}".
    std::string Syntax() const override;
    // The help text, then one line per flag in table order.
    std::string Help() const override;

protected:
    void SetPara(const std::string& text) override;

private:
    const ClFlagSetEntry* table_;
    std::map<char, bool> flags_;
    std::string help_;
    bool requireFlags_;
};
