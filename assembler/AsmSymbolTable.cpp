#include "assembler/AsmSymbolTable.h"

#include <algorithm>
#include <array>
#include <span>

// The identifier table's lookup: an order of kinds per lookup mode, ranked once.

namespace quilla {
namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

constexpr int kOthers = -1;

std::span<const int> ModeKinds(int mode) {
    static constexpr int k1[] = {72, 71, 81, 75, 73, 74};
    static constexpr int k3[] = {81, 75, 73, 74};
    static constexpr int k4[] = {80, 73, 75, 74, kOthers};
    static constexpr int k5[] = {79, 82, 72, 71, 81, 75, 73, 74};
    static constexpr int k6[] = {82, 72, 71, 81, 75, 73, 74};
    static constexpr int k10[] = {75};
    static constexpr int k11[] = {80, 75, 73, 74, kOthers};
    static constexpr int k13[] = {76};
    switch (mode) {
    case 1: return k1;
    case 3: return k3;
    case 4: return k4;
    case 5: return k5;
    case 6: return k6;
    case 10: return k10;
    case 11: return k11;
    case 13: return k13;
    default: return {};
    }
}

// A mode's order of kinds as a rank per kind code: lower ranks are chosen first.
struct ModeRank {
    static constexpr int kNone = 255;
    std::array<uint8_t, 256> byKind;
    uint8_t others = kNone;  // the rank of kinds the order names only as "any other"
    int Of(int kind) const { return kind >= 0 && kind < 256 ? byKind[static_cast<size_t>(kind)] : others; }
};

const ModeRank& ModeRanks(int mode) {
    static const std::array<ModeRank, AsmSymbolTable::kLookupModes> ranks = [] {
        std::array<ModeRank, AsmSymbolTable::kLookupModes> all{};
        for (int m = 0; m < AsmSymbolTable::kLookupModes; ++m) {
            ModeRank& r = all[static_cast<size_t>(m)];
            r.byKind.fill(ModeRank::kNone);
            const std::span<const int> kinds = ModeKinds(m);
            for (size_t i = 0; i < kinds.size(); ++i) {
                const auto rank = static_cast<uint8_t>(i);
                if (kinds[i] != kOthers) {
                    uint8_t& slot = r.byKind[static_cast<size_t>(kinds[i])];
                    slot = std::min(slot, rank);
                    continue;
                }
                r.others = std::min(r.others, rank);
                for (size_t k = 0; k < 256; ++k)
                    if (k != K_MNEMONIC && k != K_DIRECTIVE && k != 84) r.byKind[k] = std::min(r.byKind[k], rank);
            }
        }
        return all;
    }();
    return ranks[static_cast<size_t>(mode)];
}

}  // namespace

Name* AsmSymbolTable::Slot(const std::string& key) {
    if (Name* n = Find(key)) return n;
    Name& slot = names_.emplace_back();
    slot.text = key;
    index_.Insert(&slot);
    return &slot;
}

// Names are never removed: the ones added since the last call are sorted and merged in.
const std::vector<Name*>& AsmSymbolTable::Sorted() {
    const size_t sorted = sorted_.size();
    for (size_t i = sorted; i < names_.size(); ++i) sorted_.push_back(&names_[i]);
    auto bySpelling = [](const Name* a, const Name* b) { return a->text < b->text; };
    std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(sorted), sorted_.end(), bySpelling);
    std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(sorted), sorted_.end(),
                       bySpelling);
    return sorted_;
}

std::string AsmSymbolTable::Key(const std::string& text) const {
    return caseSensitive_ == 0 ? Upper(text) : text;
}

Entry* AsmSymbolTable::LookupAndKeep(const std::string& text, int mode, bool* exists, uint64_t token) {
    // The current token is looked up several times while its statement is read (register?
    // condition? operator? symbol?): its names and the answer of each mode are kept.
    LookupMemo& memo = memo_;
    const bool currentToken = token != 0;
    const bool known = currentToken && memo.token == token && memo.nameCount == names_.size() &&
                       memo.entriesVersion == entriesVersion_ && memo.caseSensitive == caseSensitive_;
    if (!known) {
        Name* exact = Find(text);
        // A spelling without small letters is its own capitals: no second name to look for.
        const bool hasSmall = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        Name* upper = hasSmall ? Find(Upper(text)) : nullptr;
        if (exists) *exists = exact || upper;
        if (!currentToken || mode < 0 || mode >= kLookupModes) return ChooseByMode(exact, upper, mode);
        memo.token = token;
        memo.nameCount = names_.size();
        memo.entriesVersion = entriesVersion_;
        memo.caseSensitive = caseSensitive_;
        memo.exact = exact;
        memo.upper = upper;
        memo.resolvedModes = 0;
    } else if (exists) {
        *exists = memo.exact || memo.upper;
    }
    if (mode < 0 || mode >= kLookupModes) return ChooseByMode(memo.exact, memo.upper, mode);
    const uint16_t bit = static_cast<uint16_t>(1u << mode);
    if (!(memo.resolvedModes & bit)) {
        memo.byMode[mode] = ChooseByMode(memo.exact, memo.upper, mode);
        memo.resolvedModes |= bit;
    }
    return memo.byMode[mode];
}

// The entry a lookup mode chooses among the entries of a spelling (ex) and of its capitals (upn):
// the first kind of the mode's order that either has, the spelling as written before its
// capitals, the first entry of a name before later ones.
Entry* AsmSymbolTable::ChooseByMode(Name* ex, Name* upn, int mode) const {
    if ((!ex && !upn) || mode < 0 || mode >= kLookupModes) return nullptr;  // other modes choose nothing
    const ModeRank& rank = ModeRanks(mode);
    // With case sensitivity on, user symbols and macros only match as written.
    const bool foldUser = caseSensitive_ == 0;
    Entry* best = nullptr;
    int bestRank = ModeRank::kNone;
    if (ex)
        for (const auto& e : ex->entries) {
            const int r = rank.Of(e->kind);
            if (r < bestRank) best = e.get(), bestRank = r;
        }
    if (upn)
        for (const auto& e : upn->entries) {
            const int r = rank.Of(e->kind);
            if (r < bestRank && (foldUser || (e->kind != K_SYMBOL && e->kind != K_MACRO))) best = e.get(), bestRank = r;
        }
    return best;
}

Entry* AsmSymbolTable::Register(const std::string& name, int kind) {
    Name* slot = Slot(Upper(name));
    for (auto& e : slot->entries)
        if (e->kind == kind) return nullptr;
    auto e = std::make_unique<Entry>();
    e->kind = kind;
    e->name = slot;
    Entry* raw = e.get();
    slot->entries.push_back(std::move(e));
    NoteEntriesChanged();
    return raw;
}

}  // namespace quilla
