#pragma once
#include <string>
#include <utility>

// The place of a macro call, shared by its expansion and by every statement of the expansion's
// lines, and the store that recycles these places. A macro call makes one, and a source heavy
// with macros makes as many as it has calls: a place is counted without atomic operations (a
// call site belongs to one engine and is touched only by the thread that runs it) and, made by
// the store, goes back to it with its strings' buffers when its last reference goes, so that
// once the first module's calls have come and gone a call makes no allocation for its place.
namespace quilla {

// The macro call that made the lines of an expansion (the outermost call of nested ones).
struct MacroCallSite {
    int line = 0;  // line number of the call
    std::string file;
    std::string text;  // the source line of the call
    int column = 1;    // column of the macro name in it
};

class MacroCallSites;

// A counted reference to a call site, null when default-made.
class MacroCallRef {
public:
    MacroCallRef() = default;
    // A site of its own, freed (not recycled) with its last reference.
    static MacroCallRef Make(MacroCallSite site);

    MacroCallRef(const MacroCallRef& other) noexcept : node_(other.node_) {
        if (node_) ++node_->refs;
    }
    MacroCallRef(MacroCallRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    MacroCallRef& operator=(const MacroCallRef& other) noexcept {
        MacroCallRef(other).Swap(*this);
        return *this;
    }
    MacroCallRef& operator=(MacroCallRef&& other) noexcept {
        MacroCallRef(std::move(other)).Swap(*this);
        return *this;
    }
    ~MacroCallRef() { Release(); }

    void reset() noexcept { MacroCallRef().Swap(*this); }
    const MacroCallSite* get() const { return node_ ? &node_->site : nullptr; }
    const MacroCallSite& operator*() const { return node_->site; }
    const MacroCallSite* operator->() const { return &node_->site; }
    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(const MacroCallRef& a, const MacroCallRef& b) { return a.node_ == b.node_; }

private:
    friend class MacroCallSites;
    struct Home;
    struct Node {
        MacroCallSite site;
        long refs = 1;
        Home* home = nullptr;  // the store that recycles it; null for a site of its own
        Node* nextFree = nullptr;
    };
    explicit MacroCallRef(Node* node) : node_(node) {}
    void Swap(MacroCallRef& other) noexcept { std::swap(node_, other.node_); }
    void Release() noexcept {
        if (node_ && --node_->refs == 0) Recycle(node_);
    }
    static void Recycle(Node* node) noexcept;

    Node* node_ = nullptr;
};

// The engine's store of call sites. References may outlive it (a statement or a line source
// destroyed after the engine's store): its free places go with it, and the bookkeeping of the
// places still referenced stays until the last of them goes.
class MacroCallSites {
public:
    MacroCallSites();
    ~MacroCallSites();
    MacroCallSites(const MacroCallSites&) = delete;
    MacroCallSites& operator=(const MacroCallSites&) = delete;

    MacroCallRef Make(int line, const std::string& file, const std::string& text, int column);

private:
    MacroCallRef::Home* home_;
};

}  // namespace quilla
