#pragma once
#include <string>
#include <vector>

// The arguments of a command line as the option library builds them.
using COHArgList = std::vector<std::string>;

// How a switch and a parameter become arguments: kind 0 emits nothing; kind 1 one argument,
// the text joined to the parameter; kind 2 two arguments, the text and then the second text
// joined to the parameter ("-o" and a file name, "-d" and "sim").
struct COHSwitch {
    std::string text;
    std::string argument;
    int kind = 0;

    COHSwitch() = default;
    // Kind 1; a null text gives an empty switch of kind 0.
    COHSwitch(const char* switchText) : text(switchText ? switchText : ""), kind(switchText ? 1 : 0) {}
    COHSwitch(const char* switchText, const char* argumentText)
        : text(switchText ? switchText : ""), argument(argumentText ? argumentText : ""), kind(2)
    {
    }

    void AppendArgs(COHArgList& args, const std::string& parameter) const;
};
