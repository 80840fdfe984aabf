/*
 * Reads a device description file in ini form and answers lookups of single values, register reset
 * values, interrupts and memory areas. Open comes first: it records the path, settles which file
 * holds the reset values and loads those into a numbered map. Other lookups read the file anew
 * each time, so they follow later edits, while reset values stay as loaded. The include mode must
 * be set before Open, which reads it once. The free functions at the end forward to one shared
 * handler.
 */
#include "debugger/driverlib/DbuDdfHandler.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "debugger/driverlib/DbuMessages.h"
#include "platform/IniFile.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"

namespace {

// The resource string wins; the built-in English text serves when it cannot be loaded. The default
// case covers the missing register file, the one message with two places to fill.
std::string Text(unsigned id) {
    std::string text;
    if (LoadResourceString(id, text)) return text;
    switch (id) {
    case kDbuDdfMissingId: return "The device description file: %1% \ndefined on the Project->Options->Debugger page does not exist.";
    case kDbuDdfUnableToContinueId: return "Unable to continue.";
    default: return "The I/O register description file: %1% \ndefined in the selected device description file: %2% \ndoes not exist.";
    }
}

// Only a regular file is read: a FIFO would block the session and a device never end.
bool Readable(const std::string& path) {
    std::string reason;
    // Opening is itself the test: the descriptor is closed at once, and the reason is dropped
    // because callers word their own warnings.
    const int fd = platform::OpenInputFile(platform::ToPosixPath(path), reason);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Splits on runs of white space; a blank text gives an empty list.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A whole word as a number of `base` (hexadecimal may carry "0x"); false on any other text or
// a value that does not fit 32 bits.
bool Number(std::string word, int base, std::uint32_t& value) {
    // "0xFF80" becomes "FF80". A bare "0x" is left whole and then refused, since parsing stops at
    // the x.
    if (base == 16 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word = word.substr(2);
    if (word.empty()) return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The end check refuses trailing text: "12k" parses as 12 but stops before the k. Signs are
    // refused as well, as from_chars takes no minus for an unsigned type.
    return error == std::errc() && end == word.data() + word.size();
}

// Takes spaces and tabs off both ends. The early return matters because a text of blanks has no
// first character to cut from.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

DbuDdfHandler& DbuDdfHandler::Instance() {
    static DbuDdfHandler handler;
    return handler;
}

// The result is 0 on every path, so a caller must ask for the state to learn of a missing file. An
// empty path is recorded and nothing more is done.
std::int16_t DbuDdfHandler::Open(const std::string& path, bool report) {
    path_ = path;
    if (path.empty()) return 0;
    if (!Readable(path)) {
        exists_ = false;
        if (report) DbuShowWarning(ResFormatStr(ResFormat(Text(kDbuDdfMissingId).c_str()) % path));
        return 0;
    }
    loaded_ = true;
    // In include mode the main file names a second one under [SfrInclude], and reset values come
    // from there; otherwise the main file holds them itself.
    if (includeMode_) {
        std::string file;
        if (GetValue("SfrInclude", "File", file)) {
            // The included name is taken relative to the main file's directory, with either kind
            // of slash: "cfg\dev.ddf" naming "io.inc" gives "cfg\io.inc". Without a slash the name
            // is used alone.
            const auto slash = path.find_last_of("\\/");
            sfrPath_ = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + file;
            sfrAvailable_ = Readable(sfrPath_);
            if (!sfrAvailable_ && report)
                DbuShowWarning(ResFormatStr(ResFormat(Text(kDbuDdfSfrMissingId).c_str()) % sfrPath_ % path));
        }
    } else {
        sfrPath_ = path;
        sfrAvailable_ = true;
    }
    // Must come last, since it relies on the path and availability settled above.
    LoadSfrReset(report);
    return 0;
}

// Warns at each call while the file is missing; there is no report flag to silence it.
bool DbuDdfHandler::CheckFileExists() const {
    if (exists_) return true;
    DbuShowWarning(ResFormatStr(ResFormat(Text(kDbuDdfMissingId).c_str()) % path_) + " " + Text(kDbuDdfUnableToContinueId));
    return false;
}

// Reads the first [SfrReset] section and stops at the next section or at a line that is not a
// Reset entry. Entries are numbered by their order, not by the digits after "Reset", and numbering
// continues after those already in the map.
void DbuDdfHandler::LoadSfrReset(bool report) {
    if (!sfrAvailable_) return;
    std::string text, reason;
    if (!platform::ReadInputFile(platform::ToPosixPath(sfrPath_), text, reason)) return;
    std::istringstream in(text);
    std::string line;
    bool inSection = false, formDecided = false, named = false;
    // Kept in 32 bits so that it can pass 0xFFFF and be caught below; a 16-bit counter would wrap
    // to 0 first.
    std::uint32_t number = static_cast<std::uint32_t>(resets_.size());
    while (std::getline(in, line)) {
        // Files with Windows line ends leave a carriage return, which would spoil the section
        // match and make blank lines look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.size() > kDbuDdfMaxLine) {
            // Longer than any register line can be: the rest of the section is not trusted.
            if (inSection && report)
                DbuShowWarning("A line of the [SfrReset] section of " + sfrPath_ + " is too long; the section is read up to it.");
            if (inSection) return;
            continue;
        }
        if (!inSection) {
            // The whole line must match, so a heading with trailing blanks does not open the
            // section.
            inSection = line == "[SfrReset]";
            continue;
        }
        if (line[0] == '[') return;
        if (line[0] == ';') continue;
        const auto equals = line.find('=');
        if (line.compare(0, 5, "Reset") != 0 || equals == std::string::npos) return;
        const std::vector<std::string> words = Words(Trimmed(line.substr(equals + 1)));
        // The first entry settles the form for the whole section. "P1 0x90 8 0xFF" starts with a
        // name, "0x90 8 0xFF" does not. A first address written without a leading 0 or x would be
        // taken for a name.
        if (!formDecided) {
            formDecided = true;
            named = !words.empty() && words[0][0] != '0' && words[0][0] != 'x';
        }
        if (number > 0xFFFF) {
            if (report) DbuShowWarning("Too many register reset values in " + sfrPath_ + "; the rest are ignored.");
            return;
        }
        DbuDdfResetEntry entry;
        std::size_t w = 0;
        // Words are consumed in order, so the optional name shifts the rest. "P1 0x90 8 0xFF"
        // gives address 0x90, size 8 and value 0xFF; the size is decimal, the other two
        // hexadecimal. Missing words leave the entry's initial values.
        if (named) entry.name = w < words.size() ? words[w++] : "";
        // A word that is no number leaves its field 0: the reset values are not reported.
        if (w < words.size()) Number(words[w++], 16, entry.address);
        if (w < words.size()) Number(words[w++], 10, entry.size);
        if (w < words.size()) Number(words[w++], 16, entry.value);
        resets_.emplace(static_cast<std::uint16_t>(number++), entry);
    }
}

// An absent key and an empty value both give false and leave the output untouched. Longer values
// are cut to kDbuDdfMaxValue characters.
bool DbuDdfHandler::GetValue(const std::string& section, const std::string& key, std::string& value) const {
    platform::IniFile file(path_);
    if (path_.empty() || !file.Load()) return false;
    std::optional<std::string> text = file.Get(section, key);
    if (!text || text->empty()) return false;
    value = text->substr(0, kDbuDdfMaxValue);
    return true;
}

// Answers from the map alone, without touching the file; the report flag has no effect here.
bool DbuDdfHandler::GetSfrReset(std::uint16_t number, DbuDdfResetEntry& entry, bool) const {
    if (!sfrAvailable_) return false;
    auto it = resets_.find(number);
    if (it == resets_.end()) return false;
    entry = it->second;
    return true;
}

// Number 3 looks up the key "Interrupt3" in the section chosen beforehand.
bool DbuDdfHandler::GetInterrupt(std::uint16_t number, std::string& value) const {
    return GetValue(interruptSection_, "Interrupt" + std::to_string(number), value);
}

// An absent key gives false without a warning, while a malformed one can warn, so running past the
// last definition stays silent.
bool DbuDdfHandler::GetMemory(std::int32_t number, DbuDdfMemoryEntry& entry, bool report) const {
    std::string value;
    if (!GetValue(memorySection_, "Memory" + std::to_string(number), value)) return false;
    const std::vector<std::string> words = Words(value);
    // Parsing fills a copy, so a bad line leaves the caller's entry unchanged. On success, costs
    // and bus width the line does not give keep the caller's values; costForm tells which costs
    // were read.
    DbuDdfMemoryEntry read = entry;
    read.costForm = DbuDdfMemoryEntry::NoCosts;
    // Five words are the area alone, seven add two costs, ten add two more costs and the bus
    // width.
    bool ok = words.size() == 5 || words.size() == 7 || words.size() == 10;
    if (ok) {
        read.name = words[0];
        read.zone = words[1];
        ok = Number(words[2], 16, read.start) && Number(words[3], 16, read.end);
        if (words[4] == "RW") read.access = DbuDdfMemoryEntry::ReadWrite;
        else if (words[4] == "R") read.access = DbuDdfMemoryEntry::ReadOnly;
        else if (words[4] == "W") read.access = DbuDdfMemoryEntry::WriteOnly;
        else ok = false;
    }
    // Both longer forms pass here: "ROM CODE 0 FFFF R 2 3" gives costs 2 and 3. With ten words the
    // next step then raises the cost form.
    if (ok && words.size() >= 7) {
        read.costForm = DbuDdfMemoryEntry::ReadWriteCosts;
        ok = Number(words[5], 10, read.costs[0]) && Number(words[6], 10, read.costs[1]);
    }
    if (ok && words.size() == 10) {
        read.costForm = DbuDdfMemoryEntry::SequentialCosts;
        std::uint32_t width = 0;
        ok = Number(words[7], 10, read.costs[2]) && Number(words[8], 10, read.costs[3]) && Number(words[9], 10, width);
        // Only 8, 16 and 32 are accepted; a width of 24 makes the whole line illegal. An earlier
        // failure is kept, as no branch sets ok back to true.
        if (width == 8) read.busWidth = DbuDdfMemoryEntry::Bus8;
        else if (width == 16) read.busWidth = DbuDdfMemoryEntry::Bus16;
        else if (width == 32) read.busWidth = DbuDdfMemoryEntry::Bus32;
        else ok = false;
    }
    if (!ok) {
        if (report)
            DbuShowWarning("The memory information:   '" + value + "'\ndefined in the selected device description file: " + path_ +
                           "\nis illegal and will be ignored together with the remaining definitions.\nPlease correct the syntax, see definition in the file.");
        return false;
    }
    entry = read;
    return true;
}

std::int16_t DbuDdfOpen(const std::string& path, bool report) { return DbuDdfHandler::Instance().Open(path, report); }
bool DbuDdfIsLoaded() { return DbuDdfHandler::Instance().IsLoaded(); }
bool DbuDdfFileExists() { return DbuDdfHandler::Instance().FileExists(); }
std::string DbuDdfGetPath() { return DbuDdfHandler::Instance().GetPath(); }
void DbuDdfSetUseSfrInclude(bool on) { DbuDdfHandler::Instance().SetUseSfrInclude(on); }
bool DbuDdfHasSfrFile() { return DbuDdfHandler::Instance().HasSfrFile(); }
std::string DbuDdfGetSfrFilePath() { return DbuDdfHandler::Instance().GetSfrFilePath(); }
bool DbuDdfGetValue(const std::string& section, const std::string& key, std::string& value) {
    return DbuDdfHandler::Instance().GetValue(section, key, value);
}
bool DbuDdfGetSfrReset(std::uint16_t number, DbuDdfResetEntry& entry, bool report) {
    return DbuDdfHandler::Instance().GetSfrReset(number, entry, report);
}
bool DbuDdfGetInterrupt(std::uint16_t number, std::string& value) {
    return DbuDdfHandler::Instance().GetInterrupt(number, value);
}
bool DbuDdfGetMemory(std::int32_t number, DbuDdfMemoryEntry& entry, bool report) {
    return DbuDdfHandler::Instance().GetMemory(number, entry, report);
}
// Section names take effect at the next lookup, since nothing read from these sections is kept.
void DbuDdfSetInterruptSection(const std::string& name) { DbuDdfHandler::Instance().SetInterruptSection(name); }
void DbuDdfSetMemorySection(const std::string& name) { DbuDdfHandler::Instance().SetMemorySection(name); }
bool DbuDdfCheckFileExists() { return DbuDdfHandler::Instance().CheckFileExists(); }
