#pragma once
#include <span>
#include <vector>

#include "common/resources/ResInstance.h"

// One entry of a module's compiled-in string table.
struct ResStringEntry {
    unsigned id;
    const char* text;  // UTF-8, static storage
};

// A module's compiled-in English texts. Every module keeps one as a static object and passes
// it as its instance handle (DbuCheckFrameworkVersion), so that the module answers in English
// when no language resource file is found beside it. When the table lists an id twice, the
// first entry holds.
class ResStringTable : public ResInstance {
public:
    explicit ResStringTable(std::span<const ResStringEntry> entries);

    std::optional<std::string_view> FindString(unsigned id) const override;

private:
    std::vector<ResStringEntry> byId_;  // sorted by id, stable
};
