#include <algorithm>
#include <cctype>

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

std::vector<int> ModeKinds(int mode) {
    switch (mode) {
    case 1: return {72, 71, 81, 75, 73, 74};
    case 3: return {81, 75, 73, 74};
    case 4: return {80, 73, 75, 74, kOthers};
    case 5: return {79, 82, 72, 71, 81, 75, 73, 74};
    case 6: return {82, 72, 71, 81, 75, 73, 74};
    case 10: return {75};
    case 11: return {80, 75, 73, 74, kOthers};
    case 13: return {76};
    default: return {};
    }
}

}  // namespace

Name* AsmEngine::FindName(const std::string& text) const {
    auto it = names.find(text);
    return it == names.end() ? nullptr : it->second.get();
}

std::string AsmEngine::SymbolKey(const std::string& text) const {
    return caseSensitive == 0 ? Upper(text) : text;
}

Entry* AsmEngine::Lookup(const std::string& text, int mode, bool* exists) {
    Name* ex = FindName(text);
    std::string up = Upper(text);
    Name* upn = up != text ? FindName(up) : nullptr;
    if (exists) *exists = ex || upn;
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
    auto& slot = names[key];
    if (!slot) {
        slot = std::make_unique<Name>();
        slot->text = key;
    }
    for (auto& e : slot->entries)
        if (e->kind == kind) {
            char buf[200];
            snprintf(buf, sizeof buf, "ID '%.80s' duplicated ", key.c_str());
            InternalError("init_A07", buf);
        }
    auto e = std::make_unique<Entry>();
    e->kind = kind;
    e->name = slot.get();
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
    auto& slot = names[key];
    if (!slot) {
        slot = std::make_unique<Name>();
        slot->text = key;
    }
    auto e = std::make_unique<Entry>();
    e->kind = K_SYMBOL;
    e->name = slot.get();
    Label* l = NewLabel(slot.get());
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
