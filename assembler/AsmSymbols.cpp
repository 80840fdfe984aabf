#include <algorithm>
#include <cctype>
#include <span>

#include "assembler/AsmEngine.h"

// The identifier table: keywords of every kind and the user's symbols, all entries of one
// spelling kept together, and the lookup that chooses an entry by the lookup mode.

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

}  // namespace

Name* AsmEngine::FindName(std::string_view text) const {
    return nameIndex_.Find(text);
}

Name* AsmEngine::NameSlot(const std::string& key) {
    if (Name* n = FindName(key)) return n;
    auto& slot = names.emplace_back(std::make_unique<Name>());
    slot->text = key;
    nameIndex_.Insert(slot->text, slot.get());
    return slot.get();
}

// Names are never removed: the ones added since the last call are sorted and merged in.
const std::vector<Name*>& AsmEngine::SortedNames() {
    const size_t sorted = sortedNames_.size();
    for (size_t i = sorted; i < names.size(); ++i) sortedNames_.push_back(names[i].get());
    auto bySpelling = [](const Name* a, const Name* b) { return a->text < b->text; };
    std::sort(sortedNames_.begin() + static_cast<std::ptrdiff_t>(sorted), sortedNames_.end(), bySpelling);
    std::inplace_merge(sortedNames_.begin(), sortedNames_.begin() + static_cast<std::ptrdiff_t>(sorted),
                       sortedNames_.end(), bySpelling);
    return sortedNames_;
}

std::string AsmEngine::SymbolKey(const std::string& text) const {
    return caseSensitive == 0 ? Upper(text) : text;
}

Entry* AsmEngine::Lookup(const std::string& text, int mode, bool* exists) {
    // A word is looked up several times while its statement is read (register? condition?
    // operator? symbol?). The names of a spelling and of its capitals only change when a name
    // is added (names are never removed), so they are kept from the last lookup of the word.
    if (text != lookupMemo_.text || names.size() != lookupMemo_.nameCount) {
        lookupMemo_.text = text;
        lookupMemo_.nameCount = names.size();
        lookupMemo_.exact = FindName(text);
        // A spelling without small letters is its own capitals: no second name to look for.
        const bool hasSmall = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        lookupMemo_.upper = hasSmall ? FindName(Upper(text)) : nullptr;
    }
    Name* ex = lookupMemo_.exact;
    Name* upn = lookupMemo_.upper;
    if (exists) *exists = ex || upn;
    if (!ex && !upn) return nullptr;
    // With case sensitivity on, user symbols and macros only match as written.
    auto userKind = [](int k) { return k == K_SYMBOL || k == K_MACRO; };
    bool foldUser = caseSensitive == 0;
    for (int kind : ModeKinds(mode)) {
        for (int pass = 0; pass < 2; ++pass) {
            Name* n = pass == 0 ? ex : upn;
            if (!n) continue;
            for (auto& e : n->entries) {
                bool match = kind == kOthers ? (e->kind != 71 && e->kind != 72 && e->kind != 84) : e->kind == kind;
                if (!match) continue;
                if (pass == 1 && userKind(e->kind) && !foldUser) continue;
                return e.get();
            }
        }
    }
    return nullptr;
}

Entry* AsmEngine::Register(const std::string& name, int kind) {
    std::string key = Upper(name);
    Name* slot = NameSlot(key);
    for (auto& e : slot->entries)
        if (e->kind == kind) {
            char buf[200];
            snprintf(buf, sizeof buf, "ID '%.80s' duplicated ", key.c_str());
            InternalError("init_A07", buf);
        }
    auto e = std::make_unique<Entry>();
    e->kind = kind;
    e->name = slot;
    Entry* raw = e.get();
    slot->entries.push_back(std::move(e));
    return raw;
}

Label* AsmEngine::NewLabel(Name* name) {
    labelPool.emplace_back();
    Label* l = &labelPool.back();
    l->name = name;
    l->seg = curSeg;
    l->segType = curSeg < static_cast<int>(segments.size()) ? segments[curSeg].type : 1;
    l->value = NewExpr();
    l->value->owner = l;
    return l;
}

Label* AsmEngine::UserSymbol(const std::string& text, bool create, bool reference) {
    std::string key = SymbolKey(text);
    Name* n = FindName(key);
    if (n)
        for (auto& e : n->entries)
            if (e->kind == K_SYMBOL) {
                if (reference) ++e->label->refs;
                return e->label;
            }
    if (!create) return nullptr;
    Name* slot = n ? n : NameSlot(key);
    auto e = std::make_unique<Entry>();
    e->kind = K_SYMBOL;
    e->name = slot;
    Label* l = NewLabel(slot);
    l->entry = e.get();
    e->label = l;
    if (reference) {
        l->attrs |= A_UNDEFINED;
        ++l->refs;
    }
    slot->entries.push_back(std::move(e));
    moduleLabels.push_back(l);
    return l;
}

void AsmEngine::DeleteUserSymbol(Label* l) {
    if (!l || !l->name) return;
    auto& v = l->name->entries;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Entry>& e) { return e->label == l; }),
            v.end());
    l->entry = nullptr;
}

}  // namespace quilla
