#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArg.h"

// The name part of an option: a long name (written "--name") and a letter (written "-x"),
// either of which may be absent, and the set and hidden flags.
class ClArgBase : public virtual ClArg {
public:
    // A null long name stands for none; letter 0 for none.
    ClArgBase(const char* longName, char letter) : longName_(longName ? longName : ""), letter_(letter) {}

    const std::string& LongName() const { return longName_; }
    char Letter() const { return letter_; }

    std::string Name() const override;
    bool IsSet() const override { return set_; }
    void MarkSet() override { set_ = true; }
    bool IsHidden() const override { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }

protected:
    // Matches the letter form ("-x" and an attached parameter) or else the long form ("--name",
    // or "--name=" / "--name#" and a parameter). `present` tells whether the word carried a
    // parameter: a non-empty one after the letter, any after "=" or "#".
    bool MatchForms(const ClArgText& word, ClArgText& para, bool& present) const;
    // The option-list entry: the forms with the syntax, then the help indented to column 16.
    // `longSeparator` goes between the long name and the syntax; the letter form gets a blank
    // before the syntax when `letterBlank` is set.
    std::string UsageEntry(char longSeparator, bool letterBlank) const;

private:
    std::string longName_;
    char letter_;
    bool set_ = false;
    bool hidden_ = false;
};
