/*
 * Makes, finds and drops user symbols, each a label tied to a K_SYMBOL entry that its name owns. A
 * lookup that may create runs from UserSymbol through NewSymbol to NewLabel, and the new label
 * joins moduleLabels. Entry and label point at each other, so both links must change together.
 */
#include <cstdio>

#include "assembler/AsmEngine.h"

// User symbols: the labels behind the identifier table's symbol entries.

namespace quilla {

Entry* AsmEngine::Register(const std::string& name, int kind) {
    Entry* e = symbols_.Register(name, kind);
    if (!e) {
        std::string key = name;
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        char buf[200];
        snprintf(buf, sizeof buf, "ID '%.80s' duplicated ", key.c_str());
        InternalError("init_A07", buf);
    }
    return e;
}

Label* AsmEngine::NewLabel(Name* name) {
    Label* l = &labelPool.Make();
    l->name = name;
    const int seg = segs_.Current();
    l->seg = seg;
    // A segment number with no part yet gets type 1, the default of Segment.
    l->segType = seg < static_cast<int>(segs_.Parts().size()) ? segs_.Part(seg).type : 1;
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
    Label* l = NewSymbol(n ? n : NameSlot(key));
    if (reference) {
        // A symbol first met in a reference starts undefined, with refs at 1.
        l->attrs |= A_UNDEFINED;
        ++l->refs;
        if (lineMode_) ResolveLineName(l);
    }
    return l;
}

Label* AsmEngine::NewSymbol(Name* slot) {
    auto e = std::make_unique<Entry>();
    e->kind = K_SYMBOL;
    e->name = slot;
    Label* l = NewLabel(slot);
    l->entry = e.get();
    e->label = l;
    slot->entries.push_back(std::move(e));
    // An existing name leaves the name count unchanged, so only this makes the table drop answers
    // kept for the current token.
    NoteEntriesChanged();
    moduleLabels.push_back(l);
    return l;
}

void AsmEngine::DeleteUserSymbol(Label* l) {
    if (!l || !l->name) return;
    auto& v = l->name->entries;
    // Erasing destroys the entry but not the label or name, hence the pointer cleared below.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Entry>& e) { return e->label == l; }),
            v.end());
    NoteEntriesChanged();
    l->entry = nullptr;
}

void AsmEngine::ForgetModuleLabel(Label* l) { std::erase(moduleLabels, l); }

void AsmEngine::KeepPastModule(Label* l) {
    if (!l) return;
    ForgetModuleLabel(l);
    lastingLabels.push_back(l);
}

}  // namespace quilla
