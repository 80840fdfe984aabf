/*
 * Keeps the display formats chosen for expression rows, together with the set of expanded paths,
 * in one process-wide group of dictionaries. The free functions pick a dictionary and build its
 * key: type name and member, array type name, or row path. Only the member and watch dictionaries
 * are stored in the desktop's settings; the others live in memory. A load has to precede a save,
 * and the loaded flag makes a repeated load or an unpaired save do nothing.
 */
#include "debugger/gui/inspect/DgFormatDict.h"

#include <set>

#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkType.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

struct Dictionaries {
    DgStructFormatDict members;
    DgFormatDict elements;
    DgFormatDict watch;
    DgFormatDict paths;
    std::set<std::string> expanded;
    // True between a load and the following save; it guards the stored formats against being
    // overwritten by dictionaries that were never read.
    bool loaded = false;
};

// Created on first use, so callers need no set-up and all share the same object.
Dictionaries& Dicts() {
    static Dictionaries dictionaries;
    return dictionaries;
}

std::string TypeName(const DkType& type) {
    std::string name;
    type.GetName(name);
    return name;
}

// The key holds the type and not the variable, so all objects of one structure share a member's
// format. Member x of "struct Point" gives "struct Point-x".
std::string MemberKey(const DkType& structure, const std::string& member) { return TypeName(structure) + "-" + member; }

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Creates the entry if needed and leaves its showAs alone, so the two settings of one key can be
// set in either order.
void DgFormatDict::SetFormat(const std::string& key, std::int32_t format) { entries_[key].format = format; }

// Looks up without inserting; 0 stands for a key that has no format, the same as an entry set back
// to 0.
std::int32_t DgFormatDict::GetFormat(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? 0 : found->second.format;
}

void DgFormatDict::SetShowAs(const std::string& key, std::int32_t showAs) { entries_[key].showAs = showAs; }

std::int32_t DgFormatDict::GetShowAs(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? 0 : found->second.showAs;
}

void DgFormatDict::Save(const PxXmlNode& section, const std::string& name, const Filter& filter) const {
    PxXmlNode watch = section.FirstChild("Watch");
    if (!watch) watch = section.NewChild("Watch");
    const PxXmlNode node = watch.GetChild("Format").GetChild(name);
    // The old list is emptied first, so entries that were reset to 0 or are refused by the filter
    // disappear from the settings.
    node.RemoveChildren();
    for (const auto& [key, entry] : entries_) {
        // An entry with both values 0 equals a missing one, so it is not written. With format 3
        // and showAs 0, only "Value" is written.
        if ((filter && !filter(key)) || (entry.format == 0 && entry.showAs == 0)) continue;
        const PxXmlNode fmt = node.NewChild("Fmt");
        fmt.SetValue("Key", key);
        if (entry.format != 0) fmt.SetValue("Value", entry.format);
        if (entry.showAs != 0) fmt.SetValue("ShowAs", entry.showAs);
    }
}

// Merges into the existing entries: a stored key replaces the entry in memory, and keys absent
// from the section stay as they are.
void DgFormatDict::Load(const PxXmlNode& section, const std::string& name, const Filter& filter) {
    const PxXmlNode node = section.GetChild("Watch").GetChild("Format").GetChild(name);
    for (PxXmlNode fmt = node.FirstChild(); fmt; fmt = fmt.NextSibling()) {
        std::string key;
        fmt.GetValue("Key", key);
        if (filter && !filter(key)) continue;
        Entry entry;
        // Save omits zero values, so a missing attribute is read back as 0.
        if (!fmt.GetValue("Value", entry.format)) entry.format = 0;
        if (!fmt.GetValue("ShowAs", entry.showAs)) entry.showAs = 0;
        entries_[key] = entry;
    }
}

void DgFormatDict::LoadAllFrom(const PxXmlNode& section) {
    Dictionaries& d = Dicts();
    if (d.loaded) return;
    // The filter looks members up in the symbols, so these must be available by now. A key refused
    // here is not in memory and is therefore gone from the settings after the next save.
    d.members.Load(section, "struct_types", DgIsKnownStructMember);
    d.watch.Load(section, "watch_formats", nullptr);
    d.loaded = true;
}

void DgFormatDict::SaveAllTo(const PxXmlNode& section) {
    Dictionaries& d = Dicts();
    if (!d.loaded) return;
    d.members.Save(section, "struct_types", nullptr);
    // Watch keys are filtered on saving, not on loading, so paths of other windows can have
    // formats during the session without being stored.
    d.watch.Save(section, "watch_formats", DgIsWatchWindowKey);
    // Entries stay in memory; only the flag is cleared, which lets the next load merge the stored
    // values over them.
    d.loaded = false;
}

void DgFormatDict::LoadAll() { LoadAllFrom(IfDesktop::Instance().GetCurrentStaticSection()); }
void DgFormatDict::SaveAll() { SaveAllTo(IfDesktop::Instance().GetCurrentStaticSection()); }

std::int32_t DgStructFormatDict::GetMemberFormat(const DkType& structure, const std::string& member) const {
    return GetFormat(MemberKey(structure, member));
}

void DgStructFormatDict::SetMemberFormat(const DkType& structure, const std::string& member, std::int32_t format) {
    SetFormat(MemberKey(structure, member), format);
}

std::int32_t DgGetMemberFormat(const DkType& structure, const std::string& member) {
    return Dicts().members.GetMemberFormat(structure, member);
}
void DgSetMemberFormat(const DkType& structure, const std::string& member, std::int32_t format) {
    Dicts().members.SetMemberFormat(structure, member, format);
}
// Keyed by the array's type name, so arrays of the same type share one element format.
std::int32_t DgGetElementFormat(const DkType& array) { return Dicts().elements.GetFormat(TypeName(array)); }
void DgSetElementFormat(const DkType& array, std::int32_t format) {
    Dicts().elements.SetFormat(TypeName(array), format);
}
std::int32_t DgGetWatchFormat(const std::string& path) { return Dicts().watch.GetFormat(path); }
void DgSetWatchFormat(const std::string& path, std::int32_t format) { Dicts().watch.SetFormat(path, format); }
std::int32_t DgGetWatchShowAs(const std::string& path) { return Dicts().watch.GetShowAs(path); }
void DgSetWatchShowAs(const std::string& path, std::int32_t showAs) { Dicts().watch.SetShowAs(path, showAs); }
std::int32_t DgGetPathFormat(const std::string& path) { return Dicts().paths.GetFormat(path); }
void DgSetPathFormat(const std::string& path, std::int32_t format) { Dicts().paths.SetFormat(path, format); }

bool DgIsPathExpanded(const std::string& path) { return Dicts().expanded.count(path) != 0; }
void DgRememberExpandedPath(const std::string& path) { Dicts().expanded.insert(path); }
void DgForgetExpandedPath(const std::string& path) { Dicts().expanded.erase(path); }

// Accepts the root paths of Watch windows, which begin "{W}" plus the window name. Live Watch
// paths begin "{Wstatic}:" and fail at the third character.
bool DgIsWatchWindowKey(const std::string& key) { return StartsWith(key, "{W}"); }

// Tells whether a stored key still names a scalar member of a structure in the program. "struct
// Point-x" is split into type "struct Point" and member "x", and the symbols are then searched for
// "Point".
bool DgIsKnownStructMember(const std::string& key) {
    // A key without "-" names its type and its member alike.
    const std::size_t dash = key.find('-');
    std::string type = dash == std::string::npos ? key : key.substr(0, dash);
    const std::string member = dash == std::string::npos ? key : key.substr(dash + 1);
    if (StartsWith(type, "struct "))
        type.erase(0, 7);
    else if (StartsWith(type, "union "))
        type.erase(0, 6);
    std::vector<DkSymbol> symbols;
    DkSymbol::FindByName(type, symbols);
    for (const DkSymbol& symbol : symbols) {
        const DkStructureType structure = symbol.GetType().AsStructureType();
        // Several symbols can share the name; those whose type is not a structure are passed over.
        if (!structure.GetHandle()) continue;
        for (std::uint32_t i = 0; i < structure.GetMemberCount(); ++i) {
            std::string name;
            structure.GetMemberName(name, i);
            // A member that is itself a structure or array does not count, and the search goes on
            // to the next symbol.
            if (name == member && structure.GetMemberType(i).AsScalarType().GetHandle()) return true;
        }
    }
    return false;
}

void DgResetFormatDictionaries() {
    Dictionaries& d = Dicts();
    d.members.Clear();
    d.elements.Clear();
    d.watch.Clear();
    d.paths.Clear();
    d.expanded.clear();
    // With the flag cleared, a save right after the reset writes nothing, so the emptied
    // dictionaries cannot wipe the stored formats.
    d.loaded = false;
}

// Both accessors hand out the shared dictionaries themselves, so changes made through them are
// seen by the functions above.
DgStructFormatDict& DgStructMemberFormats() { return Dicts().members; }
DgFormatDict& DgWatchFormats() { return Dicts().watch; }
