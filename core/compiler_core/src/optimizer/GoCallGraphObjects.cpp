/*
 * Holds a module's function and data objects in one owning list, with symbol-keyed maps beside it
 * for lookup, and drives the optimizer phases over them. Process sets the order: trees are
 * prepared, direct calls are recorded as caller-to-callee edges with their sites, and inlining
 * then runs over the functions with callees ahead of callers. The recorded edges serve the
 * ordering and the inlining, while removal of objects follows the symbols named in trees,
 * initializers and extra-reference lists. The maps hold raw pointers into the list, so an entry
 * has to go before its object is destroyed.
 */
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoInliner.h"
#include "core/compiler_core/src/optimizer/GoMain.h"

namespace {

// One counter for the whole process: it is not restarted for a new module, so sequence numbers
// rise in creation order across modules. The increment is a plain one, so objects must not be
// created on several threads at once.
std::uint32_t nextSequence = 0;

// Calls `visit` for every root of the function: through its blocks when it has a graph, else
// through its statement list.
template <class Visit>
void ForEachRoot(GoFunctionOptimizer& function, const Visit& visit) {
    // The step to the next root is taken after the visit, so a visitor must leave the visited root
    // linked in its list.
    auto walk = [&](GoCvmList& list) {
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
            visit(root);
    };
    if (GoCtrlFlow* flow = function.Flow()) {
        for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext())
            walk(block->Statements());
    }
    walk(function.Roots());
}

// Every node of an expression in evaluation order.
template <class Visit>
void ForEachNode(GoExprCvm* expression, const Visit& visit) {
    // A root may have no expression; callers pass its first operand straight in.
    if (expression == nullptr)
        return;
    // The top node is evaluated last, so reaching it ends the walk. Without that test the walk
    // would ask for a successor of the top node and could leave the expression. The successor is
    // read after the visit, so a visitor must not detach the node.
    for (GoExprCvm* node = static_cast<GoExprCvm*>(expression->FirstLeaf()); node != nullptr;
         node = node == expression ? nullptr : node->NextInEvaluationOrder())
        visit(node);
}

// Converts to the base pointer that keys the maps, here where the class is complete. Going through
// one conversion keeps an object's symbol and a recorded caller comparable as the same key.
quillc::PaSymbol* Base(quillc::PaFunctionSymbol* function) { return function; }

}  // namespace

GoCodeObject::GoCodeObject(quillc::PaSymbol* symbol, std::vector<quillc::PaSymbol*> references)
    : symbol_(symbol), sequence_(nextSequence++), references_(std::move(references)) {}

// Appends without looking for duplicates, which cost only time: marking stops at an object already
// marked, and searches ask only whether a symbol is present. The argument must not be this
// object's own vector, since the insertion may reallocate it; References() returns a copy, so its
// result can be passed.
void GoCodeObject::AddReferences(const std::vector<quillc::PaSymbol*>& symbols) {
    references_.insert(references_.end(), symbols.begin(), symbols.end());
}

// Takes ownership of the optimizer, which must already have its function symbol because the base
// is built from it.
GoFunctionObject::GoFunctionObject(GoFunctionOptimizer* function, std::vector<quillc::PaSymbol*> references)
    : GoCodeObject(Base(function->Function()), std::move(references)), function_(function) {}

// Destroying the object ends the life of the optimizer too, so pointers to it, and into anything
// it owns, must not be used after the object leaves the list.
GoFunctionObject::~GoFunctionObject() { delete function_; }

GoDataObject::GoDataObject(quillc::PaSymbol* symbol, const void* pragmaState, std::vector<quillc::PaSymbol*> references)
    : GoCodeObject(symbol, std::move(references)), pragmaState_(pragmaState) {}

GoCallGraphObjects::~GoCallGraphObjects() = default;

// The result counts functions as well as data: after two functions, the first data object returns
// 3. If a symbol is added twice, both objects stay in the list but the map leads only to the later
// one.
std::size_t GoCallGraphObjects::AddData(quillc::PaSymbol* symbol, const void* pragmaState,
                                        const std::vector<quillc::PaSymbol*>& extra) {
    objects_.push_back(std::make_unique<GoDataObject>(symbol, pragmaState, extra));
    data_[symbol] = objects_.back().get();
    return objects_.size();
}

void GoCallGraphObjects::AddFunction(GoFunctionOptimizer* function, const std::vector<quillc::PaSymbol*>& extra) {
    auto object = std::make_unique<GoFunctionObject>(function, extra);
    // The map entry is filled while `object` still owns the pointer; after the move below it would
    // be null.
    functions_[object->Symbol()] = {function, object.get()};
    objects_.push_back(std::move(object));
}

void GoCallGraphObjects::ForEachFunction(const std::function<void(GoFunctionOptimizer&)>& step) {
    for (const auto& object : objects_) {
        // Data objects answer null here and are skipped. The step must not remove the current
        // object, because the loop still needs its list node.
        if (GoFunctionOptimizer* function = object->Function())
            step(*function);
    }
}

// A phase finishes for all functions before the next one starts, so inlining can rely on every
// function having its control flow built, whichever side of a call it is on.
void GoCallGraphObjects::Process(const GoTargetControlRecord& settings) {
    ForEachFunction([&](GoFunctionOptimizer& f) { f.Canonicalize(settings); });
    ForEachFunction([&](GoFunctionOptimizer& f) { f.RewriteMisaligned(settings); });
    ForEachFunction([&](GoFunctionOptimizer& f) { f.BuildControlFlow(); });
    // With the switch off no edges or sites exist. InlineFunctions still has to run, since it is
    // also where each function gets its Optimize call.
    if (settings.switches[4] != 0)
        ForEachFunction([&](GoFunctionOptimizer& f) { RecordCalls(f); });
    InlineFunctions(settings);
    ForEachFunction([&](GoFunctionOptimizer& f) { f.LoopPhase(); });
    // Done after inlining, which can take away the last use of a function, and before the late
    // phases, so that these spend no work on objects that are dropped.
    RemoveUnreferenced();
    ForEachFunction([&](GoFunctionOptimizer& f) { f.LatePhase(); });
    ForEachFunction([&](GoFunctionOptimizer& f) { f.Finalize(settings); });
}

void GoCallGraphObjects::RecordCalls(GoFunctionOptimizer& function) {
    if (function.Level() < 1)
        return;
    // Stays null until the first sync is met, so a call ahead of it is recorded with a null
    // statement.
    DiStatement* statement = nullptr;
    ForEachRoot(function, [&](GoRootCvm* root) {
        if (GoRootExprCvm* expr = root->AsRootExpr(GoCvmConstants::kExpressionStatement)) {
            GoExprCvm* e = expr->Expression();
            // Looks through one store, so both `f(a);` and `x = f(a);` are recorded. In `x = f(a)
            // + 1` the stored value is the addition, so that call is not.
            if (e != nullptr && e->Operation() == GoCvmConstants::kStore)
                e = e->Op2();
            GoCallCvm* call = e != nullptr ? e->AsCall(GoCvmConstants::kCall) : nullptr;
            // Only a call whose target is a symbol has a known callee; a call through a computed
            // address is passed over.
            GoSymbolCvm* callee = call != nullptr && call->Op1() != nullptr ? call->Op1()->AsSymbol() : nullptr;
            if (callee != nullptr)
                RecordCall(function, callee->Symbol(), call, statement);
        } else if (GoSyncCvm* sync = root->AsSync()) {
            // Remembered for the calls that follow, up to the next sync, so the roots have to be
            // visited in order.
            statement = sync->Statement();
        }
    });
}

void GoCallGraphObjects::RecordCall(GoFunctionOptimizer& caller, quillc::PaSymbol* callee, GoCallCvm* call,
                                    DiStatement* statement) {
    quillc::PaFunctionSymbol* function = callee != nullptr ? callee->AsFunctionSymbol() : nullptr;
    // A callee that is only declared has no body to inline, so no edge is made for it.
    if (function == nullptr || !callee->IsDefinition())
        return;
    quillc::PaSymbol* from = Base(caller.Function());
    std::vector<quillc::PaSymbol*>& list = callees_[from];
    // Both edge lists get a pair once, while the site list gets every call: three calls from f to
    // g give one edge and three sites. A repeated edge would make the inliner go through the same
    // three sites twice and count six.
    if (std::find(list.begin(), list.end(), callee) == list.end()) {
        list.push_back(callee);
        callers_[callee].push_back(from);
    }
    callSites_[{from, callee}].push_back({call, statement});
}

const std::vector<quillc::PaSymbol*>& GoCallGraphObjects::Callees(quillc::PaSymbol* caller) const {
    // The shared empty vector lets a reference be returned for an unknown caller, and the lookup
    // adds no map entry.
    static const std::vector<quillc::PaSymbol*> none;
    auto it = callees_.find(caller);
    return it != callees_.end() ? it->second : none;
}

const std::vector<GoCallGraphObjects::CallSite>& GoCallGraphObjects::CallSites(quillc::PaSymbol* caller,
                                                                               quillc::PaSymbol* callee) const {
    static const std::vector<CallSite> none;
    auto it = callSites_.find({caller, callee});
    return it != callSites_.end() ? it->second : none;
}

// Depth first from the last function not yet placed, callees before their callers. A placed
// function is only flagged, so a module of thousands of functions is ordered in linear time.
void GoCallGraphObjects::CallGraphOrder(std::vector<GoFunctionObject*>& out) {
    std::vector<GoFunctionObject*> work;
    std::unordered_map<const GoFunctionOptimizer*, std::size_t> position;
    for (const auto& object : objects_) {
        if (object->Function() != nullptr) {
            position.emplace(object->Function(), work.size());
            work.push_back(static_cast<GoFunctionObject*>(object.get()));
        }
    }
    std::vector<bool> placed(work.size(), false);
    // Appends a function after its callees. With f, g, h delivered in that order and f calling g,
    // the loop below starts at h and the result is h, g, f.
    std::function<void(quillc::PaSymbol*)> visit = [&](quillc::PaSymbol* symbol) {
        auto entry = functions_.find(symbol);
        if (entry == functions_.end())
            return;
        auto at = position.find(entry->second.first);
        if (at == position.end() || placed[at->second])
            return;
        // Flagged before the callees are visited, which ends recursion on call cycles. If a and b
        // call each other and a is reached first, b finds a already placed, so the order is b, a.
        placed[at->second] = true;
        GoFunctionObject* object = work[at->second];
        for (quillc::PaSymbol* callee : Callees(symbol))
            visit(callee);
        out.push_back(object);
    };
    for (std::size_t last = work.size(); last > 0; --last) {
        if (!placed[last - 1])
            visit(work[last - 1]->Symbol());
    }
}

void GoCallGraphObjects::MarkSymbol(const quillc::PaSymbol* symbolConst) {
    // The maps are keyed by non-const pointers; the cast serves the lookup and the symbol is not
    // changed. A symbol without an object in this module is ignored.
    auto* symbol = const_cast<quillc::PaSymbol*>(symbolConst);
    if (symbol == nullptr)
        return;
    if (symbol->AsFunctionSymbol() != nullptr) {
        auto it = functions_.find(symbol);
        if (it != functions_.end())
            Mark(it->second.second);
        return;
    }
    auto it = data_.find(symbol);
    if (it != data_.end())
        Mark(it->second);
}

// Appends to `out` without clearing it or dropping duplicates. For a data object only the extra
// references are added; its initializer is walked separately by the callers that need it.
void GoCallGraphObjects::ReferencedSymbols(GoCodeObject* object, std::vector<quillc::PaSymbol*>& out) {
    if (GoFunctionOptimizer* function = object->Function()) {
        ForEachRoot(*function, [&](GoRootCvm* root) {
            ForEachNode(root->Op1(), [&](GoExprCvm* node) {
                if (GoSymbolCvm* s = node->AsSymbol()) {
                    if (s->Symbol() != nullptr && s->Symbol()->AsFunctionSymbol() != nullptr)
                        out.push_back(s->Symbol());
                } else if (GoVarAddrCvm* v = node->AsVarAddr(GoCvmConstants::kSymbol)) {
                    if (v->Variable() != nullptr && v->Variable()->Symbol() != nullptr)
                        out.push_back(v->Variable()->Symbol());
                }
            });
        });
    }
    for (quillc::PaSymbol* symbol : object->References())
        out.push_back(symbol);
}

void GoCallGraphObjects::Mark(GoCodeObject* object) {
    if (object == nullptr || object->Marked())
        return;
    // Set before any reference is followed, so that objects referring to each other in a circle do
    // not recurse forever.
    object->SetMarked();
    std::vector<quillc::PaSymbol*> code;
    if (object->Function() != nullptr)
        ReferencedSymbols(object, code);
    for (quillc::PaSymbol* symbol : code)
        MarkSymbol(symbol);
    if (object->Function() == nullptr && object->Symbol() != nullptr) {
        quillc::PaVariableSymbol* variable = object->Symbol()->AsVariableSymbol();
        // Addresses in a static initializer keep their targets: a static table holding the address
        // of f marks f even when no code calls it.
        if (variable != nullptr && variable->HasInitializer() && variable->HasStaticStorage()) {
            if (quillc::PaInitializer* initializer = variable->Initializer()) {
                InitializerExplorer explorer(*this);
                initializer->TraverseBasicTypes(explorer);
            }
        }
    }
    // Functions are left out because ReferencedSymbols has already delivered their extra
    // references.
    if (object->Function() == nullptr) {
        for (quillc::PaSymbol* symbol : object->References())
            MarkSymbol(symbol);
    }
}

void GoCallGraphObjects::Remove(GoCodeObject* object) {
    // The entries go first, since the last statement destroys the object whose symbol they are
    // found by. Edges and sites of a removed caller stay recorded, so users must check that the
    // caller is still in `functions_` before touching its calls.
    knownReferences_.erase(object);
    functions_.erase(object->Symbol());
    data_.erase(object->Symbol());
    objects_.remove_if([&](const std::unique_ptr<GoCodeObject>& o) { return o.get() == object; });
}

void GoCallGraphObjects::RemoveUnreferenced() {
    for (const auto& object : objects_) {
        // A single function below level 1 keeps every object of the module.
        if (object->Function() != nullptr && object->Function()->Level() < 1)
            return;
    }
    for (const auto& object : objects_) {
        quillc::PaSymbol* symbol = object->Symbol();
        // An object with no symbol, or one that is neither function nor variable, stays a root and
        // is kept.
        bool root = true;
        if (symbol != nullptr && symbol->AsFunctionSymbol() != nullptr)
            root = !symbol->AsFunctionSymbol()->IsOkToDelete();
        else if (symbol != nullptr && symbol->AsVariableSymbol() != nullptr)
            root = !symbol->AsVariableSymbol()->IsOkToDelete();
        if (root)
            Mark(object.get());
    }
    // Collected only after all roots are marked, because a root late in the list can mark an
    // object near its start.
    std::vector<GoCodeObject*> unmarked;
    for (const auto& object : objects_) {
        if (!object->Marked())
            unmarked.push_back(object.get());
    }
    if (unmarked.empty())
        return;
    for (GoCodeObject* object : unmarked) {
        functions_.erase(object->Symbol());
        data_.erase(object->Symbol());
    }
    // The set allows one sweep over the list for all removals instead of one sweep per object.
    std::unordered_set<const GoCodeObject*> doomed(unmarked.begin(), unmarked.end());
    objects_.remove_if([&](const std::unique_ptr<GoCodeObject>& o) { return doomed.count(o.get()) != 0; });
}

bool GoCallGraphObjects::IsReferenced(const quillc::PaSymbol* symbol) const {
    // Covers only the extra-reference lists, and includes the object's own, so a function listed
    // there by itself counts as referenced.
    for (const auto& object : objects_) {
        for (quillc::PaSymbol* s : object->References()) {
            if (s == symbol)
                return true;
        }
    }
    return false;
}

// A function inlined at its recorded call sites may still be named elsewhere: in a call that
// was not recorded (nested in an expression, or recorded with the inlining switch off), by its
// address, in an initializer or an extra-symbol list. It may go only when none of the
// references that the removal of unreferenced objects follows names it.
bool GoCallGraphObjects::ReferencedByOthers(const quillc::PaSymbol* symbol, const GoCodeObject* except) {
    for (const auto& object : objects_) {
        // A recursive function names itself in its own code, which must not keep it.
        if (object.get() == except)
            continue;
        const std::vector<quillc::PaSymbol*>& symbols = KnownReferences(object.get());
        if (std::find(symbols.begin(), symbols.end(), symbol) != symbols.end())
            return true;
        if (object->Function() == nullptr && object->Symbol() != nullptr) {
            quillc::PaVariableSymbol* variable = object->Symbol()->AsVariableSymbol();
            if (variable == nullptr || !variable->HasInitializer() || !variable->HasStaticStorage())
                continue;
            struct Finder final : quillc::PaInitializerBasicType {
                const quillc::PaSymbol* wanted;
                bool found = false;
                void Begin() override {}
                bool End() override { return true; }
                void Zero(std::uint64_t) override {}
                void Skip(std::uint64_t) override {}
                void String(std::uint64_t, const char*, std::uint16_t) override {}
                void WideString(std::uint64_t, const char*, std::uint16_t, std::uint16_t) override {}
                void AddressAsInteger(const quillc::PaType&, int, const quillc::PaSymbol* s, const SsValue&) override {
                    // Accumulates, so a later address of some other symbol cannot undo a match.
                    found |= s == wanted;
                }
                void Integer(const quillc::PaType&, const SsValue&) override {}
                void Float(const quillc::PaType&, const SsValue&) override {}
                void FixedPoint(const quillc::PaType&, const SsValue&) override {}
                void Address(const quillc::PaType&, int, const quillc::PaSymbol* s, const SsValue&) override {
                    found |= s == wanted;
                }
                void IntegerAsPointer(const quillc::PaType&, const SsValue&) override {}
            } finder;
            finder.wanted = symbol;
            if (quillc::PaInitializer* initializer = variable->Initializer())
                initializer->TraverseBasicTypes(finder);
            if (finder.found)
                return true;
        }
    }
    return false;
}

const std::vector<quillc::PaSymbol*>& GoCallGraphObjects::KnownReferences(GoCodeObject* object) {
    auto found = knownReferences_.find(object);
    if (found != knownReferences_.end()) return found->second;
    // References to map elements survive later insertions, so the result stays usable until its
    // entry is erased. Whoever changes a function's trees must erase the entry, or a stale list
    // could decide a removal.
    std::vector<quillc::PaSymbol*>& symbols = knownReferences_[object];
    ReferencedSymbols(object, symbols);
    return symbols;
}

void GoCallGraphObjects::InlineFunctions(const GoTargetControlRecord& settings) {
    std::vector<GoFunctionObject*> order;
    CallGraphOrder(order);
    std::set<GoFunctionOptimizer*> processed;
    for (GoFunctionObject* object : order) {
        GoFunctionOptimizer& c = *object->Function();
        quillc::PaSymbol* s = object->Symbol();
        quillc::PaFunctionSymbol* function = c.Function();
        // Optimized before it is offered to its callers, so the copies they receive are of the
        // optimized body. From here on the calls recorded inside this function are no longer used
        // as inline sites.
        c.Optimize(settings);
        knownReferences_.erase(object);
        processed.insert(&c);
        // Functions at level 2 or below are optimized but not inlined; a remark is issued if
        // inlining was asked for.
        if (c.Level() <= 2) {
            if (function->IsInline() || function->IsForcedInline())
                MsConsole::Instance().Report(MsConsole::Level::Remark, MsMessageId("Go", 5),
                                             function->SourceRange(), s, static_cast<const quillc::PaSymbol*>(nullptr));
            continue;
        }
        // Starts from the symbol's own permission and is lost as soon as one caller or site would
        // still need the body.
        bool removable = function->IsOkToDelete();
        int count = 0;
        std::set<DiStatement*> candidates;
        for (quillc::PaSymbol* r : callers_[s]) {
            GoFunctionOptimizer* d = functions_.count(r) != 0 ? functions_[r].first : nullptr;
            if (d == nullptr)
                continue;
            // The function itself was entered just above, so a directly recursive one finds itself
            // here and cannot be removable.
            if (processed.count(d) != 0) {
                removable = false;
                continue;
            }
            int counted = 0;
            for (const CallSite& site : CallSites(r, s)) {
                if (GoInlineSiteTest(c, *d, site.call, site.statement)) {
                    // Sites are counted singly but statements only once: two accepted calls under
                    // one statement give a count of 2 and one candidate.
                    candidates.insert(site.statement);
                    ++counted;
                } else {
                    removable = false;
                }
            }
            count += counted;
            if (!function->IsOkToInline(0)) {
                removable = false;
                // Takes back what this caller added, so its sites do not weigh in the decision.
                count -= counted;
            }
        }
        // Tells the decision whether the body could disappear once all sites are inlined.
        const double weight = removable ? 1.0 : 0.0;
        if (!GoInlineDecision(c, count, weight, candidates))
            continue;
        bool all = true;
        for (quillc::PaSymbol* r : callers_[s]) {
            GoFunctionOptimizer* d = functions_.count(r) != 0 ? functions_[r].first : nullptr;
            // A caller that is gone or already optimized gets no copy, so the function's body has
            // to stay.
            if (d == nullptr || processed.count(d) != 0) {
                all = false;
                continue;
            }
            for (const CallSite& site : CallSites(r, s)) {
                if (function->IsOkToInline(0) && GoInlineCallSite(c, *d, site.call, site.statement)) {
                    // The copied body still needs what the callee listed, and the callee may be
                    // removed below; without this, those symbols could later be dropped as
                    // unreferenced.
                    functions_[r].second->AddReferences(object->References());
                    // The caller's trees now hold the callee's body.
                    knownReferences_.erase(functions_[r].second);
                } else
                    all = false;
            }
        }
        // With no recorded callers `all` is still true, so the reference searches are what protect
        // the function. The costlier search comes last. Removal also deletes `c`, so nothing may
        // use it or `object` afterwards.
        if (all && function->IsOkToDelete() && !IsReferenced(s) && !ReferencedByOthers(s, object))
            Remove(object);
    }
    // The phases that follow may change the trees, and objects may be destroyed, so neither the
    // lists nor their keys may outlive this step.
    knownReferences_.clear();
}

// Callee comes before caller; both have the same type, so swapped arguments would still compile.
bool GoInlineSiteTest(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                      DiStatement* statement) {
    return GoCanInlineSite(callee, caller, call, statement);
}
bool GoInlineDecision(GoFunctionOptimizer& callee, int count, double weight, const std::set<DiStatement*>& candidates) {
    return GoShouldInline(callee, count, weight, candidates);
}
