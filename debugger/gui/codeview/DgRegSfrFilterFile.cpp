/*
 * Reads and writes the text form of a register filter and holds the filter settings that the
 * session shares. Load cuts the bytes into lines, finds each section header and gives the lines
 * below it to a parse method; Save writes the records back so that Load can read them. The
 * settings functions work on one static Settings object: the first Acquire fills it from the
 * session's storage and the last Release drops the parsed file. Apply stores new values, reads the
 * file again from disk and only then notifies, so edits must be saved before it is called.
 */
#include "debugger/gui/codeview/DgRegSfrFilterFile.h"

#include <algorithm>

#include "common/shellkit/IfPersistentStorage.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kOverrideSection = "[SfrOverride]";
constexpr const char* kGroupSection = "[SfrGroupInfo]";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A small reader of one line's tokens.
struct Cursor {
    const std::string& text;
    std::size_t at = 0;
    void SkipBlanks() {
        while (at < text.size() && IsBlank(text[at])) ++at;
    }
    bool AtEnd() {
        SkipBlanks();
        return at >= text.size();
    }
    // Moves past the word only on a match, so after a failure the caller can try something else at
    // the same place. There is no check for a word's end: "sfrx" passes for "sfr" and fails at the
    // "=" that has to follow.
    bool Expect(const std::string& word) {
        SkipBlanks();
        if (text.compare(at, word.size(), word) != 0) return false;
        at += word.size();
        return true;
    }
    // The text between two quotes is taken as it stands, without escapes, so a name cannot hold a
    // quote itself. On failure out is untouched.
    bool Quoted(std::string& out) {
        SkipBlanks();
        if (at >= text.size() || text[at] != '"') return false;
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string::npos) return false;
        out = text.substr(at + 1, close - at - 1);
        at = close + 1;
        return true;
    }
    bool Number(unsigned long& out) {
        SkipBlanks();
        const std::size_t from = at;
        out = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            out = out * 10 + static_cast<unsigned long>(text[at] - '0');
            // Clamping after each digit keeps the next multiplication in range however long the
            // number is: 70000 goes 7, 70, 700, 7000 and ends as 65535.
            if (out > 0xffff) out = 0xffff;
            ++at;
        }
        return at > from;
    }
};

// The file's lines with leading blanks removed and empty lines left out; CR LF or LF ends a line.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        // The CR goes before the search for a first non-blank character; otherwise a line of only
        // CR LF would count as text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) lines.push_back(line.substr(first));
        // For a last line without LF, end is the size of the text, so from passes it and the loop
        // ends.
        from = end + 1;
    }
    return lines;
}

// The file pointer is null while the filter is off, has no path or could not be loaded, and the
// lookups then find nothing.
struct Settings {
    bool useFilter = false;
    std::string path;
    int users = 0;
    std::unique_ptr<DgRegSfrFilterFile> file;
};

Settings& State() {
    static Settings settings;
    return settings;
}

constexpr const char* kSection = "RegisterFilter";

// The session's settings file ("Debug"), while a session has one.
IfPersistentStorage* SessionStorage() { return IfPersistentStorage::GetStorage("Debug"); }

}  // namespace

void DgRegSfrFilterFile::Clear() {
    groups_.clear();
    overrides_.clear();
}

bool DgRegSfrFilterFile::ParseOverride(const std::string& line) {
    Cursor cursor{line};
    std::string name;
    if (!cursor.Expect("sfr") || !cursor.Expect("=") || !cursor.Quoted(name)) return false;
    // A line with only a name is valid and leaves hasBase false, which is why users of a record
    // check hasBase before they read base.
    Override record{name, false, 16};
    while (!cursor.AtEnd()) {
        if (!cursor.Expect(",")) return false;
        if (cursor.AtEnd()) break;
        unsigned long base = 0;
        if (!cursor.Expect("base") || !cursor.Expect("=") || !cursor.Number(base)) return false;
        record.hasBase = true;
        record.base = static_cast<std::int16_t>(base);
    }
    overrides_.push_back(record);
    return true;
}

// The group is made on its first member, so a line with a group name alone adds nothing, and
// several lines with the same group name add to one group.
bool DgRegSfrFilterFile::ParseGroup(const std::string& line) {
    Cursor cursor{line};
    std::string group;
    if (!cursor.Expect("group") || !cursor.Expect("=") || !cursor.Quoted(group)) return false;
    while (!cursor.AtEnd()) {
        // The result is ignored on purpose of the loop: a comma between names may be left out, and
        // Quoted decides whether the line is valid.
        cursor.Expect(",");
        std::string member;
        if (!cursor.Quoted(member)) return false;
        const std::size_t index = FindOrAddGroup(group);
        groups_[index].members.push_back(member);
    }
    return true;
}

bool DgRegSfrFilterFile::Load() {
    Clear();
    if (path_.empty()) return false;
    std::string bytes, reason;
    if (!platform::ReadInputFile(platform::ToPosixPath(path_), bytes, reason)) return false;
    const std::vector<std::string> lines = Lines(bytes);
    const auto section = [&](const char* header, bool (DgRegSfrFilterFile::*parse)(const std::string&)) {
        auto it =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(header, 0) == 0; });
        // A missing section is no error, so an empty file loads as an empty filter.
        if (it == lines.end()) return true;
        // Calling front() needs a non-empty line, which Lines guarantees. The next line that
        // begins with a bracket ends the section.
        for (++it; it != lines.end() && it->front() != '['; ++it)
            if (!(this->*parse)(*it)) return false;
        return true;
    };
    if (!section(kOverrideSection, &DgRegSfrFilterFile::ParseOverride) ||
        !section(kGroupSection, &DgRegSfrFilterFile::ParseGroup)) {
        // One bad line rejects the whole file; the records read before it must not stay behind as
        // half a filter.
        Clear();
        return false;
    }
    return true;
}

// Overrides without a base and groups without members are not written, so a group that is still
// empty is gone after the next Load.
bool DgRegSfrFilterFile::Save() const {
    std::string text;
    if (!overrides_.empty()) {
        text += std::string(kOverrideSection) + "\r\n";
        for (const Override& o : overrides_)
            if (o.hasBase) text += "sfr = \"" + o.name + "\", base=" + std::to_string(o.base) + "\r\n";
    }
    text += "\r\n";
    if (!groups_.empty()) {
        text += std::string(kGroupSection) + "\r\n";
        for (const Group& g : groups_) {
            if (g.members.empty()) continue;
            text += "group = \"" + g.name + "\"";
            for (const std::string& member : g.members) text += ", \"" + member + "\"";
            text += "\r\n";
        }
    }
    std::string reason;
    std::unique_ptr<platform::OutputFile> out =
        platform::OutputFile::Create(platform::ToPosixPath(path_), nullptr, reason);
    return out && out->Write(text) && out->Commit(reason);
}

// The pointer leads into the vector and is valid only until the overrides are next added to,
// removed from or loaded.
const DgRegSfrFilterFile::Override* DgRegSfrFilterFile::FindOverride(const std::string& name) const {
    for (const Override& o : overrides_)
        if (o.name == name) return &o;
    return nullptr;
}

void DgRegSfrFilterFile::SetOverride(const std::string& name, std::int16_t base) {
    for (Override& o : overrides_)
        if (o.name == name) {
            o.hasBase = true;
            o.base = base;
            return;
        }
    overrides_.push_back({name, true, base});
}

void DgRegSfrFilterFile::RemoveOverride(const std::string& name) {
    const auto found =
        std::find_if(overrides_.begin(), overrides_.end(), [&](const Override& o) { return o.name == name; });
    if (found != overrides_.end()) overrides_.erase(found);
}

// Appends to out, so a position in out equals the group's index only if out was empty before.
void DgRegSfrFilterFile::GetGroupNames(std::vector<std::string>& out) const {
    for (const Group& g : groups_) out.push_back(g.name);
}

void DgRegSfrFilterFile::GetGroupMembers(std::size_t index, std::vector<std::string>& out) const {
    if (index < groups_.size()) out.insert(out.end(), groups_[index].members.begin(), groups_[index].members.end());
}

// The group itself stays, so the indexes of the other groups do not shift.
void DgRegSfrFilterFile::ClearGroup(std::size_t index) {
    if (index < groups_.size()) groups_[index].members.clear();
}

void DgRegSfrFilterFile::AddMemberIfAbsent(std::size_t index, const std::string& name) {
    if (index >= groups_.size()) return;
    std::vector<std::string>& members = groups_[index].members;
    if (std::find(members.begin(), members.end(), name) == members.end()) members.push_back(name);
}

std::size_t DgRegSfrFilterFile::FindOrAddGroup(const std::string& name) {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return i;
    groups_.push_back({name, {}});
    return groups_.size() - 1;
}

void DgRegSfrFilterSettings::Acquire() {
    if (State().users++ == 0) Load();
}

// Only the parsed file is dropped; path and useFilter stay until the next Load. The test for a
// positive count keeps an extra Release from making it negative.
void DgRegSfrFilterSettings::Release() {
    if (State().users > 0 && --State().users == 0) State().file.reset();
}

void DgRegSfrFilterSettings::Load() {
    Settings& state = State();
    unsigned long use = 0;
    IfPersistentStorage* storage = SessionStorage();
    // The filter is on only if there is storage, it has the value and the value is not zero.
    state.useFilter = storage && storage->Load(kSection, "UseFilter", use) && use != 0;
    if (!storage || !storage->Load(kSection, "FilePath", state.path)) state.path.clear();
    ReloadFile();
}

// Frees the old file first, which ends the life of pointers obtained from FindOverride. If the new
// file fails to load, useFilter stays set but no groups or overrides are found.
void DgRegSfrFilterSettings::ReloadFile() {
    Settings& state = State();
    state.file.reset();
    if (!state.useFilter || state.path.empty()) return;
    auto file = std::make_unique<DgRegSfrFilterFile>(state.path);
    if (file->Load()) state.file = std::move(file);
}

void DgRegSfrFilterSettings::Apply(const std::string& path, bool useFilter) {
    Settings& state = State();
    state.path = path;
    state.useFilter = useFilter;
    if (IfPersistentStorage* storage = SessionStorage()) {
        storage->Store(kSection, "UseFilter", useFilter ? 1ul : 0ul);
        storage->Store(kSection, "FilePath", path);
    }
    ReloadFile();
    // Handlers read the groups back through these functions, so the notification has to follow the
    // reload.
    GeEvent<DgRegSfrFilterEvent>::Notify({0});
}

bool DgRegSfrFilterSettings::UseFilter() { return State().useFilter; }
const std::string& DgRegSfrFilterSettings::FilePath() { return State().path; }

void DgRegSfrFilterSettings::GetGroupNames(std::vector<std::string>& out) {
    if (State().file) State().file->GetGroupNames(out);
}

void DgRegSfrFilterSettings::GetGroupMembers(std::size_t index, std::vector<std::string>& out) {
    if (State().file) State().file->GetGroupMembers(index, out);
}

const DgRegSfrFilterFile::Override* DgRegSfrFilterSettings::FindOverride(const std::string& name) {
    return State().file ? State().file->FindOverride(name) : nullptr;
}
