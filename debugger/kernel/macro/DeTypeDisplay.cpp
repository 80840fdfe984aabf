/*
 * Loads type-display files and uses their macros to show values. A Loader gathers the lines of
 * each "type:" section and, at the next section or the end of the file, turns them into generated
 * macro functions and an entry in the shared Registry. Lookups match a type's printed names
 * against the entries in load order and cache the answer. DeFormatWithOneLiner and DeMacroIterator
 * then find the generated functions by name at each use and call them, turning failures into
 * marker texts or an ended walk.
 */
#include "debugger/kernel/macro/DeTypeDisplay.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/expr/DeValueStorage.h"
#include "debugger/kernel/macro/DeMacroFiles.h"
#include "debugger/kernel/typemodel/PaType.h"

using dbginfo::PaType;

namespace {

constexpr std::uint16_t kFailed = 0xffff;

// A loader error: its text is logged as it stands and ends the load.
struct LoadError {
    std::string text;
};

struct Registry {
    // unique_ptr keeps the entries where they are: the cache and clients point at them.
    std::vector<std::unique_ptr<DeTypeDisplayEntry>> entries;
    // A null entry is an answer too: it records that no pattern matched, which saves running the
    // expressions again.
    std::map<const PaType*, const DeTypeDisplayEntry*> cache;
    // Keeps counting when the entries are cleared, so a later load gets new names. Both prefixes
    // share it: a section with a format and iteration macros may get _Fmt0 and _Exp1 to _Exp4.
    std::uint32_t counter = 0;
    std::uint64_t typesGeneration = 0;
    std::uint64_t sessionsEnded = 0;
};

// The generated macros go with the session's macro symbols, so the entries go with them; the
// cache names types by address, so it goes whenever the types may have changed.
Registry& State() {
    static Registry registry;
    // Checked on each access rather than by notification, so callers should reach the registry
    // through State() and not keep the reference across a session's end.
    if (registry.sessionsEnded != DeSessionsEnded()) {
        registry.entries.clear();
        registry.sessionsEnded = DeSessionsEnded();
    }
    // An empty entry list also drops the cache: its pointers would name destroyed entries, and its
    // null answers would hide entries loaded afterwards.
    if (registry.typesGeneration != DeTypesGeneration() || registry.entries.empty()) {
        registry.cache.clear();
        registry.typesGeneration = DeTypesGeneration();
    }
    return registry;
}

void Log(int severity, const std::string& text) {
    if (DeHooks().log) DeHooks().log(severity, text);
}

// The notification hold around a generated macro: released without refreshing the clients.
class Hold {
public:
    Hold() {
        if (DeHooks().hold) DeHooks().hold(true);
    }
    ~Hold() {
        if (DeHooks().hold) DeHooks().hold(false);
    }
    // A copy would release the same hold a second time.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

std::string NextName(const char* prefix) { return prefix + std::to_string(State().counter++); }

// What a file's lines build up before the entry is complete.
class Loader {
public:
    // Feeds one line to a small state machine: state_ is 0 before any "type:", 1 after "type:" or
    // "format:", and 2 to 5 inside the begin, end, deref and inc bodies. Lines that are not
    // keywords continue the current body, and are an error in states 0 and 1.
    void Line(const std::string& line) {
        const std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines whose first visible character is ';' are dropped, inside bodies
        // too.
        if (first == std::string::npos || line[first] == ';') return;
        std::string argument;
        if (Keyword(line, "type:", argument)) {
            // The previous section is completed before the loader is reset, since the reset wipes
            // its pattern and bodies.
            if (state_ != 0) Complete();
            *this = Loader();
            pattern_ = argument;
            state_ = 1;
        } else if (Keyword(line, "format:", argument)) {
            // A format may follow the bodies, but it sets the state back to 1, so no body line can
            // come after it.
            if (state_ == 0 || !format_.empty()) throw LoadError{"illegal 'format:'"};
            format_ = argument;
            state_ = 1;
        } else if (Keyword(line, "begin:", argument)) {
            Body(2, "illegal begin:", argument);
        } else if (Keyword(line, "end:", argument)) {
            Body(3, "duplicate end:", argument);
        } else if (Keyword(line, "deref:", argument)) {
            Body(4, "duplicate deref:", argument);
        } else if (Keyword(line, "inc:", argument)) {
            Body(5, "duplicate inc:", argument);
        } else if (state_ >= 2) {
            bodies_[state_ - 2] += line;
        } else {
            throw LoadError{"non-empty line in wrong state"};
        }
    }

    void Finish() {
        if (state_ != 0) Complete();
    }

private:
    static bool Keyword(const std::string& line, const char* keyword, std::string& argument) {
        const std::string word = keyword;
        // The keyword must stand at the very start of the line; an indented "end:" is taken as
        // body text.
        if (line.compare(0, word.size(), word) != 0) return false;
        argument = line.substr(word.size());
        return true;
    }

    // States 2 to 5 map to bodies_[0] to bodies_[3]. Text after the keyword starts the body, and
    // the following lines are added to it.
    void Body(int state, const char* error, const std::string& argument) {
        std::string& body = bodies_[state - 2];
        if (state_ == 0 || !body.empty()) throw LoadError{error};
        body = argument;
        state_ = state;
    }

    void Complete() {
        // Iteration needs all four macros, so 1 to 3 bodies are an error; none is fine when a
        // format is given.
        const auto given = std::count_if(bodies_, bodies_ + 4, [](const std::string& b) { return !b.empty(); });
        if (given > 0 && given < 4) throw LoadError{"some iteration macro bodies missing"};
        if (format_.empty() && given == 0) throw LoadError{"must specify either one-liner or iteration macros"};
        auto entry = std::make_unique<DeTypeDisplayEntry>();
        entry->pattern = pattern_;
        // An invalid pattern ends the load without a message of its own.
        entry->expression = std::regex(pattern_, std::regex::ECMAScript);
        if (!format_.empty()) {
            const std::string name = NextName("_Fmt");
            // The format's text becomes the item list of a __smessage: for "format:_x" the macro
            // is _Fmt0(_x) { return __smessage _x; } when the counter stands at 0.
            if (DeParseMacroText(name + "(_x) { return __smessage " + format_ + "; }") != 0)
                throw LoadError{"Error when defining macro"};
            entry->oneLiner = name;
        }
        if (given == 4) {
            std::string* names[] = {&entry->begin, &entry->end, &entry->deref, &entry->inc};
            // Begin takes the container alone, the other three also the position. Run looks the
            // functions up with these same counts, so both places must change together.
            for (int i = 0; i < 4; ++i) {
                *names[i] = NextName("_Exp");
                // A body that does not parse is reported by the parser; the load goes on.
                DeParseMacroText(*names[i] + (i == 0 ? "(_x)" : "(_x,_i)") + bodies_[i]);
            }
        }
        State().entries.push_back(std::move(entry));
    }

    int state_ = 0;
    std::string pattern_;
    std::string format_;
    std::string bodies_[4];  // begin, end, deref, inc
};

std::string Printed(const PaType& type, bool alternative) {
    std::ostringstream text;
    if (alternative)
        type.PrintAlternative(text, 0);
    else
        type.Print(text, 0);
    return text.str();
}

bool Matches(const DeTypeDisplayEntry& entry, const PaType& type) {
    // Tries the printed name of the type, then of each type below it, so a pattern may name an
    // alias or what it stands for. The expression must match the whole text. The alternative print
    // is tried last, and only for the innermost type reached.
    const PaType* t = &type;
    for (;;) {
        if (std::regex_match(Printed(*t, false), entry.expression)) return true;
        const PaType* below = t->UnderlyingOnce();
        if (!below || below == t) break;
        t = below;
    }
    return std::regex_match(Printed(*t, true), entry.expression);
}

// The entries whose one-liner runs on this thread: a value shown inside its own one-liner
// is shown the normal way.
thread_local std::vector<const DeTypeDisplayEntry*> showing;

// The generated function of that name, when it takes `parameters` arguments.
enum class Lookup { kFound, kNoSymbol, kNotFunction, kWrongCount };
// Tells the ways a lookup can fail apart, for the marker texts of DeFormatWithOneLiner. `function`
// may already be overwritten when the result is not kFound, so use it only on kFound.
Lookup Function(const std::string& name, std::uint32_t parameters, DeHostValue& function) {
    const auto storage = name.empty() ? nullptr : DeLookupMacroSymbol(name);
    if (!storage) return Lookup::kNoSymbol;
    if (!storage->HoldsHost()) return Lookup::kNotFunction;
    function = storage->Host();
    const DeHostType* type = function.Type();
    if (!type || !type->AsFunctionType()) return Lookup::kNotFunction;
    if (function.Data().AsFunction().ParamCount() != parameters) return Lookup::kWrongCount;
    return Lookup::kFound;
}

}  // namespace

std::uint16_t DeLoadTypeDisplayFile(const std::string& name, bool report) {
    std::ifstream file(name);
    if (!file) {
        if (!report) return 0;
        Log(3, DeFormatText(kDeTypeDisplayNotOpened, {name}));
        return kFailed;
    }
    Loader loader;
    try {
        // Entries are registered one by one as their sections end, so those completed before a bad
        // line stay in force although the load reports failure.
        for (std::string line; std::getline(file, line);) {
            // std::getline removes only the newline; the carriage return of a CRLF file would
            // otherwise end up in patterns and macros.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            loader.Line(line);
        }
        loader.Finish();
    } catch (const LoadError& error) {
        Log(3, error.text);
        return kFailed;
    } catch (const std::regex_error&) {
        return kFailed;
    }
    return 0;
}

const DeTypeDisplayEntry* DeFindTypeDisplayEntry(const PaType& type) {
    Registry& state = State();
    if (const auto cached = state.cache.find(&type); cached != state.cache.end()) return cached->second;
    const DeTypeDisplayEntry* found = nullptr;
    // The first match in load order wins, so a special pattern must be loaded before a general one
    // that also covers its types.
    for (const auto& entry : state.entries)
        if (Matches(*entry, type)) {
            found = entry.get();
            break;
        }
    state.cache.emplace(&type, found);
    return found;
}

std::optional<std::string> DeFormatWithOneLiner(const DeTargetDatum& datum, const DuContext& context) {
    const DeTypeDisplayEntry* entry = DeFindTypeDisplayEntry(datum.Type());
    // The guard goes by entry, not by value: another value that maps to the same entry is also
    // shown the normal way while that one-liner runs.
    if (!entry || std::find(showing.begin(), showing.end(), entry) != showing.end()) return std::nullopt;
    DeHostValue function;
    switch (Function(entry->oneLiner, 1, function)) {
        // The digit in the marker text tells the failure: 3 no such symbol, 2 not a function, 1
        // wrong parameter count, 4 an exception during the call, 0 a result that is not a string.
        case Lookup::kNoSymbol: return "???3";
        case Lookup::kNotFunction: return "???2";
        case Lookup::kWrongCount: return "???1";
        case Lookup::kFound: break;
    }
    Hold hold;
    showing.push_back(entry);
    std::string text = "???4";
    try {
        std::vector<DeValue> arguments{DeValue(datum)};
        DeEvalScope scope = DeEvalScope::ForContext(context);
        DeValue result;
        function.Data().AsFunction().Call(result, arguments, scope);
        const DeTypePair types = result.Types();
        if (types.host && types.host->AsStringType())
            text = result.HostValue().Data().AsString().Text();
        else
            text = "???0";
    } catch (...) {
        // Everything is caught so that control reaches the pop below; an entry left in `showing`
        // would switch its one-liner off for this thread.
        text = "???4";
    }
    showing.pop_back();
    return text;
}

DeMacroIterator::DeMacroIterator(const DeTypeDisplayEntry& entry, const DeValue& container, const DuContext& context)
    : entry_(&entry), container_(container), context_(context) {
    // For an lvalue in target memory the macros get a pointer to the container, so _x is an
    // address there; any other container is passed as the value itself. If taking the address
    // fails, the value is kept and a warning logged.
    if (container.IsLvalue() && container.Location().GetKind() == DeLocation::kTarget &&
        container.Location().Target().HasAddress()) {
        try {
            DeEvalScope scope = DeEvalScope::ForContext(context_);
            DeValue pointer;
            DeAdrOfOp(nullptr).Apply(pointer, container, scope);
            container_ = DeValue(pointer.Contents());
        } catch (const DeExprException&) {
            Log(2, DeText(kDeContainerAddressFailed));
        }
    }
    // When begin fails, the position stays a default value.
    if (auto start = Run(entry_->begin, false)) position_ = DeValue(start->Contents());
}

std::optional<DeValue> DeMacroIterator::Run(const std::string& name, bool withPosition) const {
    DeHostValue function;
    if (Function(name, withPosition ? 2 : 1, function) != Lookup::kFound) return std::nullopt;
    Hold hold;
    try {
        // Both arguments and the result pass through Contents(), so the stored position is a read
        // value and not a reference into the scope that ends with this call.
        std::vector<DeValue> arguments{DeValue(container_.Contents())};
        if (withPosition) arguments.emplace_back(position_.Contents());
        DeEvalScope scope = DeEvalScope::ForContext(context_);
        DeValue result;
        function.Data().AsFunction().Call(result, arguments, scope);
        return DeValue(result.Contents());
    } catch (...) {
        return std::nullopt;
    }
}

bool DeMacroIterator::AtEnd() const {
    const auto result = Run(entry_->end, true);
    // A missing or failing end macro counts as the end, so a client that tests AtEnd() before each
    // step stops instead of walking on blindly.
    if (!result) return true;
    try {
        return result->IsTrue();
    } catch (...) {
        return true;
    }
}

void DeMacroIterator::Next() {
    // A failing inc leaves the position where it was.
    if (auto next = Run(entry_->inc, true)) position_ = std::move(*next);
}

bool DeMacroIterator::Deref(DeValue& out) const {
    const auto pointer = Run(entry_->deref, true);
    if (!pointer) return false;
    try {
        DeEvalScope scope = DeEvalScope::ForContext(context_);
        DeValue element;
        // The deref macro returns a pointer; applying the dereference operator here makes the
        // element from it. `out` is assigned only after that has succeeded.
        DeDerefOp(nullptr).Apply(element, *pointer, scope);
        out = element;
        return true;
    } catch (...) {
        return false;
    }
}

void DeResetTypeDisplay() {
    // The name counter is left alone, so entries loaded after a reset do not reuse earlier macro
    // names.
    State().entries.clear();
    State().cache.clear();
}
