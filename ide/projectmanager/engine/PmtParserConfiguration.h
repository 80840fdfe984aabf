#pragma once
#include <string>
#include <utility>
#include <vector>

// What a compiler descriptor tells the source browser's preprocessor: predefined symbols as
// (name, value) pairs in order; a name ending in "()" is a function-like macro without
// parameters. Descriptors only append.
class PmtParserConfiguration {
public:
    void Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};
