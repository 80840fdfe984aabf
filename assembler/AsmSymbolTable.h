#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/AsmNameIndex.h"
#include "assembler/AsmTypes.h"

// symb_tree: the one identifier table of the assembler. Every spelling ever named has one Name
// that keeps all of its entries (keywords of every kind, user symbols, macros); a lookup mode
// chooses among the entries of a word and of its capitals by an order of kinds. The case rule
// decides whether user symbols and macros match only as written.
namespace quilla {

class AsmSymbolTable {
public:
    static constexpr int kLookupModes = 14;  // lookup modes are 0 to 13

    Name* Find(std::string_view text) const { return index_.Find(text); }
    // The name of a spelling, made when new.
    Name* Slot(const std::string& key);
    size_t NameCount() const { return names_.size(); }
    // Every name in spelling order, as listings need them.
    const std::vector<Name*>& Sorted();

    // The entry a lookup mode chooses for a spelling (null: none); `exists` tells whether the
    // spelling or its capitals is a name at all. `token` identifies the scanner's current token
    // when `text` is its text (0 otherwise): the answers for one token are kept until the next
    // one, or until a name or an entry is added or removed or the case rule changes.
    Entry* Lookup(const std::string& text, int mode, bool* exists, uint64_t token) {
        // The usual case, a mode asked again for the same token, is answered here.
        const LookupMemo& m = memo_;
        if (token != 0 && !exists && mode >= 0 && mode < kLookupModes && m.token == token &&
            (m.resolvedModes >> mode & 1u) && m.nameCount == names_.size() && m.entriesVersion == entriesVersion_ &&
            m.caseSensitive == caseSensitive_)
            return m.byMode[mode];
        return LookupAndKeep(text, mode, exists, token);
    }
    Entry* ChooseByMode(Name* exact, Name* upper, int mode) const;
    // Registers a keyword under its capitals; null when the name already has an entry of the kind.
    Entry* Register(const std::string& name, int kind);
    // After adding or removing an entry of a name.
    void NoteEntriesChanged() { ++entriesVersion_; }

    // -1: not decided yet; 0: user symbols without case; 1: as written.
    int CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(int rule) { caseSensitive_ = rule; }
    // The spelling a user symbol is kept under.
    std::string Key(const std::string& text) const;

private:
    Entry* LookupAndKeep(const std::string& text, int mode, bool* exists, uint64_t token);

    std::deque<Name> names_;  // in creation order; they never move
    AsmNameIndex index_;
    std::vector<Name*> sorted_;
    int caseSensitive_ = -1;
    uint64_t entriesVersion_ = 0;
    struct LookupMemo {
        uint64_t token = 0;
        size_t nameCount = 0;
        uint64_t entriesVersion = 0;
        int caseSensitive = 0;
        Name* exact = nullptr;
        Name* upper = nullptr;
        uint16_t resolvedModes = 0;  // bit m: byMode[m] holds the answer of mode m
        Entry* byMode[kLookupModes] = {};
    } memo_;
};

}  // namespace quilla
