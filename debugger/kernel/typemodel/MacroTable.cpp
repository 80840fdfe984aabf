/*
 * Keeps macro definitions in three layers: a pool of texts, a pool of pairs pointing at those
 * texts, and for each module a set of pointers to pairs. Define fills the layers in that order,
 * and Lookup finds the name in the text pool before searching the module's set. The pointers are
 * valid only within one Impl, so tables are copied by defining everything anew and exchanged by
 * swapping whole Impls.
 */
#include "debugger/kernel/typemodel/MacroTable.h"

#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

using Definition = std::pair<const std::string*, const std::string*>;

// Definitions order by name text, then by replacement text.
struct DefinitionLess {
    bool operator()(const Definition& a, const Definition& b) const {
        if (int c = a.first->compare(*b.first)) return c < 0;
        return *a.second < *b.second;
    }
    // Lets a module's set of pointers sort by the definitions pointed at rather than by address,
    // which Lookup's search relies on.
    bool operator()(const Definition* a, const Definition* b) const { return (*this)(*a, *b); }
};

using ModuleSet = std::set<const Definition*, DefinitionLess>;

}  // namespace

struct MacroTable::Impl {
    // Elements of std::set keep their addresses, so the definitions and module sets point into
    // the pools directly.
    std::set<std::string> strings;
    std::set<Definition, DefinitionLess> definitions;
    std::vector<std::unique_ptr<ModuleSet>> modules;
};

MacroTable::MacroTable() : impl_(std::make_unique<Impl>()) {}

// The pooled pointers of `other` cannot be taken over, so each definition is interned again in
// this table's own pools.
MacroTable::MacroTable(const MacroTable& other) : MacroTable() {
    for (std::size_t module = 0; module < other.impl_->modules.size(); ++module) {
        if (!other.impl_->modules[module]) continue;
        for (const Definition* d : *other.impl_->modules[module])
            Define(*d->first, *d->second, static_cast<std::uint32_t>(module));
    }
}

// The parameter is already a full copy, so a failure while copying leaves this table unchanged,
// and self-assignment works.
MacroTable& MacroTable::operator=(MacroTable other) {
    swap(other);
    return *this;
}

// Defaulted here, where Impl is a complete type, as unique_ptr needs for deleting it.
MacroTable::~MacroTable() = default;

void MacroTable::Define(const std::string& name, const std::string& text, std::uint32_t module) {
    const std::string* internedName = &*impl_->strings.insert(name).first;
    const std::string* internedText = &*impl_->strings.insert(text).first;
    const Definition* definition = &*impl_->definitions.insert({internedName, internedText}).first;
    // Module numbers index the vector directly: defining in module 5 of an empty table makes six
    // slots, of which 0 to 4 stay null.
    if (impl_->modules.size() <= module) impl_->modules.resize(std::size_t(module) + 1);
    std::unique_ptr<ModuleSet>& set = impl_->modules[module];
    if (!set) set = std::make_unique<ModuleSet>();
    set->insert(definition);
}

const std::string* MacroTable::Lookup(const std::string& name, std::uint32_t module) const {
    if (module >= impl_->modules.size() || !impl_->modules[module]) return nullptr;
    const std::string* internedName = FindString(name);
    if (!internedName) return nullptr;
    static const std::string empty;
    // No text sorts before a default-constructed string, so lower_bound lands on the name's
    // smallest text, if the module has the name. Each name is stored once, so comparing pointers
    // then settles whether it does.
    const Definition key{internedName, &empty};
    const ModuleSet& set = *impl_->modules[module];
    auto it = set.lower_bound(&key);
    if (it == set.end() || (*it)->first != internedName) return nullptr;
    return (*it)->second;
}

const std::string* MacroTable::FindString(const std::string& text) const {
    auto it = impl_->strings.find(text);
    return it == impl_->strings.end() ? nullptr : &*it;
}

std::size_t MacroTable::StringCount() const { return impl_->strings.size(); }

std::size_t MacroTable::DefinitionCount() const { return impl_->definitions.size(); }

void MacroTable::Dump(std::ostream& stream) const {
    std::size_t lines = 0;
    for (std::size_t module = 0; module < impl_->modules.size(); ++module) {
        if (!impl_->modules[module]) continue;
        stream << "Module " << module << ":\n";
        for (const Definition* d : *impl_->modules[module]) {
            stream << "  #define " << *d->first << ' ' << *d->second << '\n';
            ++lines;
        }
    }
    // Lines count per module, the other totals per table: X defined as 1 in two modules gives 2
    // total, 2 strings, 1 defs.
    stream << lines << " total, " << StringCount() << " strings, " << DefinitionCount() << " defs\n";
}
