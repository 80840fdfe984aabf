#include "ToolUtil/cmdline/ClPrintHelp.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClParser.h"

namespace {

// Character by character after conversion to upper case; a prefix sorts first.
bool NameLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

void ClPrintHelp(std::ostream& stream, const ClParser& parser) {
    stream << "Available command line options:\n";
    std::vector<const ClArg*> options;
    parser.CollectOptions(options);
    std::vector<std::pair<std::string, const ClArg*>> named;
    for (const ClArg* option : options) named.emplace_back(option->Name(), option);
    // Stable, so that options whose names differ only in case keep the order they were added in.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return NameLess(a.first, b.first); });
    for (const auto& [name, option] : named) stream << option->Usage() << '\n';
    stream << '\n';
}
