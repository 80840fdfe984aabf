#pragma once
#include <span>
#include <vector>

#include "common/resources/ResDialog.h"
#include "common/resources/ResInstance.h"

// One entry of a module's compiled-in string table.
struct ResStringEntry {
    unsigned id;
    const char* text;  // UTF-8, static storage
};

// A module's compiled-in English texts. Every module keeps one as a static object and passes
// it as its instance handle (DbuCheckFrameworkVersion), so that the module answers in English
// when no language resource file is found beside it. When the table lists an id twice, the
// first entry holds. A module whose option pages are dialog templates hands them in beside its
// texts.
class ResStringTable : public ResInstance {
public:
    explicit ResStringTable(std::span<const ResStringEntry> entries) : ResStringTable(entries, {}) {}
    ResStringTable(std::span<const ResStringEntry> entries, std::span<const ResDialog> dialogs);

    std::optional<std::string_view> FindString(unsigned id) const override;
    const ResDialog* FindDialog(std::string_view name) const override { return FindResDialog(dialogs_, name); }

private:
    std::vector<ResStringEntry> byId_;  // sorted by id, stable
    std::span<const ResDialog> dialogs_;
};
