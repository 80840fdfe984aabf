#pragma once
#include <string>
#include <vector>

#include "assembler/AsmOptions.h"

// quilla's command line: the option table, option files (-f) and the VOZOZA8 variable, the
// checks between options, the usage text. It fills an AsmOptions value; the options that name
// files or symbols (-o, -O, -l, -L, -D, -U, -I, -G and the source) are handed to the engine at
// the moment the command line reaches them, so that their errors come in the system's order.
namespace quilla {

class AsmEngine;

class AsmCommandLine {
public:
    // `options` is the value being filled; the engine reads it while the command line is parsed.
    AsmCommandLine(AsmEngine& engine, AsmOptions& options);

    // Parses the words after the program name (argv[0] is the program).
    void Parse(int argc, char** argv);
    // The options that act after the whole line is read, with the checks of their relations.
    void RunDeferredOptions();
    void PrintUsage();

    // For the option handlers.
    AsmEngine& Engine() { return engine_; }
    AsmOptions& Options() { return options_; }
    bool ParseWarningOption(const std::string& text);
    void AddSource(const std::string* name);  // null: standard input
    void ReadOptionFile(const std::string* name);

    struct Option {
        enum Form { NoArg, OptAttached, ReqAttached, NextWord };
        enum Rel { None, Exclusive, Requires };
        char letter = 0;
        std::string help;
        bool AsmOptions::*flag = nullptr;  // an option without argument that only sets a flag
        int (*handler)(AsmCommandLine&, const std::string* text) = nullptr;
        Form form = NoArg;
        bool once = true;
        bool afterParse = false;
        bool leader = false;
        Rel rel = None;
        bool seen = false;
        std::string text;
        bool hasText = false;
    };

private:
    struct Word {
        CommandWord shown;
        int optionFile = -1;  // the option file the word came from (index in optionFiles_), -1: none
    };
    // An option file being expanded, and the one whose words named it: the chain detects recursion.
    struct OptionFileLevel {
        std::string name;
        int parent;
    };

    void RegisterOptions();
    void ExpandArguments(const std::string& text, size_t after, bool fromFile);
    void RunOption(Option& e);
    [[noreturn]] void Error(const std::string& word, const std::string& text);
    void SetWarningRange(bool enable, int low, int high);

    AsmEngine& engine_;
    AsmOptions& options_;
    std::vector<Option> table_;
    std::vector<Word> words_;
    size_t parseIndex_ = 0;  // the word being parsed: option files insert after it
    std::vector<OptionFileLevel> optionFiles_;
    int sourceCount_ = 0;
};

}  // namespace quilla
