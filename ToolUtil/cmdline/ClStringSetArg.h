#pragma once
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClStringArg.h"

// A string option whose value is a list of pieces separated by one character.
class ClStringSetArg : public ClStringArg {
public:
    ClStringSetArg(const char* longName, char letter, const char* syntax, const char* help, char separator)
        : ClStringArg(longName, letter, true, syntax, help), separator_(separator) {}

    char Separator() const { return separator_; }

    // Appends the pieces of the value: empty pieces before a separator are skipped, the text
    // after the last separator is always taken (so an empty value gives one empty piece).
    void Split(std::vector<std::string>& pieces) const;

private:
    char separator_;
};
