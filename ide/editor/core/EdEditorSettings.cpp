/*
 * Keeps the editor's integer and string options in two arrays indexed by key, with tables that
 * supply the storage names and, for integers, the default and stored width. Loading starts from
 * the defaults and replaces a value only when its own read succeeds, so one unreadable key does
 * not disturb the others. The tables are tied to the key enumerations by position alone.
 */
#include "ide/editor/core/EdEditorSettings.h"

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "scribepad";

struct IntEntry {
    const char* name;
    int value;
    // Chooses the type used on the stream; Load and Store both consult it, so the two stay in
    // step.
    bool sixteenBits;
};
// In the order the keys are written.
constexpr IntEntry kInts[] = {
    {"IndentSize", 2, true},        {"TabSize", 8, true},          {"AutoIndent", 1, false},
    {"BraceIndent", 0, false},      {"BodyIndent", 2, false},      {"LabelIndent", 0, false},
    {"RealTabs", 0, false},         {"SyntaxHLight", 1, false},    {"ShowBookmarks", 1, false},
    {"ShowLineNumbers", 0, false},  {"ScanForChangedFiles", 1, false}, {"VirtualSpace", 0, false},
    {"FindFlags", 6, false},        {"LineBreakUsage", 0, false},  {"TrimTrailingBlanks", 0, false},
    {"UseUserKeyWordFile", 0, false}, {"UseCodeTemplates", 1, false}, {"ShowRightMargin", 1, false},
    {"UsePrinterMargin", 0, false}, {"RightMarginPos", 80, false},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kInts) == EdEditorSettings::kIntKeys);

constexpr const char* kStrings[] = {"CmdLineApp", "CmdLineArgs", "DdeApp", "DdeServiceName", "UserKeyWordFile", "CodeTemplateFile"};
static_assert(std::size(kStrings) == EdEditorSettings::kStringKeys);

}  // namespace

EdEditorSettings::EdEditorSettings() { SetDefaults(); }

void EdEditorSettings::SetDefaults()
{
    for (int k = 0; k < kIntKeys; ++k)
        ints_[k] = kInts[k].value;
    for (auto& s : strings_)
        s.clear();
}

const char* EdEditorSettings::Name(IntKey key) { return kInts[key].name; }
const char* EdEditorSettings::Name(StringKey key) { return kStrings[key]; }

void EdEditorSettings::Load(IfPersistentStorage& storage)
{
    SetDefaults();
    for (int k = 0; k < kIntKeys; ++k) {
        IfPerIStream in(storage, kSection, kInts[k].name);
        if (kInts[k].sixteenBits) {
            // Unsigned, so the loaded value lies between 0 and 65535.
            unsigned short value = static_cast<unsigned short>(ints_[k]);
            in >> value;
            if (!in.Fail())
                ints_[k] = value;
        } else {
            int value = ints_[k];
            in >> value;
            if (!in.Fail())
                ints_[k] = value;
        }
    }
    for (int k = 0; k < kStringKeys; ++k) {
        IfPerIStream in(storage, kSection, kStrings[k]);
        // A separate string, so a failed read leaves the empty default in place.
        std::string value;
        in >> value;
        if (!in.Fail())
            strings_[k] = value;
    }
}

// Rereads this one option without resetting to defaults first, so on failure the value currently
// in memory stays.
void EdEditorSettings::LoadFindFlags(IfPersistentStorage& storage)
{
    IfPerIStream in(storage, kSection, kInts[FindFlags].name);
    int value = ints_[FindFlags];
    in >> value;
    if (!in.Fail())
        ints_[FindFlags] = value;
}

void EdEditorSettings::Store(IfPersistentStorage& storage) const
{
    for (int k = 0; k < kIntKeys; ++k) {
        IfPerOStream out(storage, kSection, kInts[k].name);
        // The cast keeps the low sixteen bits: 65544 would be stored as 8.
        if (kInts[k].sixteenBits)
            out << static_cast<unsigned short>(ints_[k]);
        else
            out << ints_[k];
    }
    for (int k = 0; k < kStringKeys; ++k) {
        IfPerOStream out(storage, kSection, kStrings[k]);
        out << strings_[k];
    }
}

EdEditorSettings& EdGetEditorSettings()
{
    // Starts with the defaults; stored values arrive only through a call to Load.
    static EdEditorSettings settings;
    return settings;
}
