#include "assembler/AsmCallSites.h"

namespace quilla {

// What the store and its places share: the free places, and how many are referenced. It goes
// when the store has gone and no place is referenced any more, whichever comes last.
struct MacroCallRef::Home {
    Node* free = nullptr;
    long referenced = 0;
    bool storeGone = false;
};

MacroCallRef MacroCallRef::Make(MacroCallSite site) {
    Node* node = new Node;
    node->site = std::move(site);
    return MacroCallRef(node);
}

void MacroCallRef::Recycle(Node* node) noexcept {
    Home* home = node->home;
    if (!home) {
        delete node;
        return;
    }
    --home->referenced;
    if (!home->storeGone) {
        node->nextFree = home->free;
        home->free = node;
        return;
    }
    delete node;
    if (home->referenced == 0) delete home;
}

MacroCallSites::MacroCallSites() : home_(new MacroCallRef::Home) {}

MacroCallSites::~MacroCallSites() {
    while (MacroCallRef::Node* node = home_->free) {
        home_->free = node->nextFree;
        delete node;
    }
    home_->storeGone = true;
    if (home_->referenced == 0) delete home_;
}

MacroCallRef MacroCallSites::Make(int line, const std::string& file, const std::string& text, int column) {
    MacroCallRef::Node* node = home_->free;
    if (node) {
        home_->free = node->nextFree;
        node->nextFree = nullptr;
        node->refs = 1;
    } else {
        node = new MacroCallRef::Node;
        node->home = home_;
    }
    ++home_->referenced;
    MacroCallRef ref(node);
    node->site.line = line;
    node->site.file = file;  // assigned: a recycled place keeps its buffers
    node->site.text = text;
    node->site.column = column;
    return ref;
}

}  // namespace quilla
