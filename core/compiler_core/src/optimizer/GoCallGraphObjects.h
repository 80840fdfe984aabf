#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/compiler_core/src/ir/PaInitializerBasicType.h"

namespace quillc {
class PaSymbol;
class PaFunctionSymbol;
}  // namespace quillc

class DiStatement;
class GoCallCvm;
class GoFunctionOptimizer;
struct GoTargetControlRecord;

// A function or data object of the module on its way to the code generator.
class GoCodeObject {
public:
    explicit GoCodeObject(quillc::PaSymbol* symbol, std::vector<quillc::PaSymbol*> references);
    GoCodeObject(const GoCodeObject&) = delete;
    GoCodeObject& operator=(const GoCodeObject&) = delete;
    virtual ~GoCodeObject() = default;

    quillc::PaSymbol* Symbol() const { return symbol_; }
    std::uint32_t SequenceNumber() const { return sequence_; }
    bool Marked() const { return marked_; }
    void SetMarked() { marked_ = true; }
    virtual GoFunctionOptimizer* Function() const { return nullptr; }
    std::vector<quillc::PaSymbol*> References() const { return references_; }
    void AddReferences(const std::vector<quillc::PaSymbol*>& symbols);

private:
    quillc::PaSymbol* symbol_;
    std::uint32_t sequence_;
    bool marked_ = false;
    std::vector<quillc::PaSymbol*> references_;
};

class GoFunctionObject final : public GoCodeObject {
public:
    GoFunctionObject(GoFunctionOptimizer* function, std::vector<quillc::PaSymbol*> references);
    ~GoFunctionObject() override;
    GoFunctionOptimizer* Function() const override { return function_; }

private:
    GoFunctionOptimizer* function_;
};

class GoDataObject final : public GoCodeObject {
public:
    GoDataObject(quillc::PaSymbol* symbol, const void* pragmaState, std::vector<quillc::PaSymbol*> references);
    const void* PragmaState() const { return pragmaState_; }

private:
    const void* pragmaState_;
    std::int32_t offsetLimit_ = 2147483647;
};

// The module's functions and data objects in the order the front end delivered them, the call
// graph, and the module-wide steps run over them at the end of the module.
class GoCallGraphObjects {
public:
    struct CallSite {
        GoCallCvm* call;
        DiStatement* statement;
    };

    GoCallGraphObjects() = default;
    GoCallGraphObjects(const GoCallGraphObjects&) = delete;
    GoCallGraphObjects& operator=(const GoCallGraphObjects&) = delete;
    ~GoCallGraphObjects();

    std::size_t AddData(quillc::PaSymbol* symbol, const void* pragmaState, const std::vector<quillc::PaSymbol*>& extra);
    void AddFunction(GoFunctionOptimizer* function, const std::vector<quillc::PaSymbol*>& extra);
    void Process(const GoTargetControlRecord& settings);
    void ForEachFunction(const std::function<void(GoFunctionOptimizer&)>& step);

    void RecordCalls(GoFunctionOptimizer& function);
    void RecordCall(GoFunctionOptimizer& caller, quillc::PaSymbol* callee, GoCallCvm* call, DiStatement* statement);
    void CallGraphOrder(std::vector<GoFunctionObject*>& out);
    void RemoveUnreferenced();
    void Mark(GoCodeObject* object);
    bool IsReferenced(const quillc::PaSymbol* symbol) const;
    void InlineFunctions(const GoTargetControlRecord& settings);

    const std::list<std::unique_ptr<GoCodeObject>>& Objects() const { return objects_; }
    const std::vector<quillc::PaSymbol*>& Callees(quillc::PaSymbol* caller) const;
    const std::vector<CallSite>& CallSites(quillc::PaSymbol* caller, quillc::PaSymbol* callee) const;

    // Walks a static initializer and marks the objects whose addresses it holds.
    class InitializerExplorer final : public quillc::PaInitializerBasicType {
    public:
        explicit InitializerExplorer(GoCallGraphObjects& module) : module_(module) {}
        void Begin() override {}
        bool End() override { return true; }
        void Zero(std::uint64_t) override {}
        void Skip(std::uint64_t) override {}
        void String(std::uint64_t, const char*, std::uint16_t) override {}
        void WideString(std::uint64_t, const char*, std::uint16_t, std::uint16_t) override {}
        void AddressAsInteger(const quillc::PaType&, int, const quillc::PaSymbol* symbol, const SsValue&) override {
            module_.MarkSymbol(symbol);
        }
        void Integer(const quillc::PaType&, const SsValue&) override {}
        void Float(const quillc::PaType&, const SsValue&) override {}
        void FixedPoint(const quillc::PaType&, const SsValue&) override {}
        void Address(const quillc::PaType&, int, const quillc::PaSymbol* symbol, const SsValue&) override {
            module_.MarkSymbol(symbol);
        }
        void IntegerAsPointer(const quillc::PaType&, const SsValue&) override {}

    private:
        GoCallGraphObjects& module_;
    };

private:
    void MarkSymbol(const quillc::PaSymbol* symbol);
    // The symbols the code and initializer of an object refer to, as the marking follows them.
    void ReferencedSymbols(GoCodeObject* object, std::vector<quillc::PaSymbol*>& out);
    // Whether any object other than `except` refers to `symbol` in its code, its initializer or
    // its extra-symbol list.
    bool ReferencedByOthers(const quillc::PaSymbol* symbol, const GoCodeObject* except);
    // ReferencedSymbols of a function, kept while its trees stay as they are: the inlining asks
    // for every object once per function it may remove.
    const std::vector<quillc::PaSymbol*>& KnownReferences(GoCodeObject* object);
    void Remove(GoCodeObject* object);

    std::list<std::unique_ptr<GoCodeObject>> objects_;
    std::map<std::pair<quillc::PaSymbol*, quillc::PaSymbol*>, std::vector<CallSite>> callSites_;
    std::map<quillc::PaSymbol*, std::vector<quillc::PaSymbol*>> callees_;
    std::map<quillc::PaSymbol*, std::vector<quillc::PaSymbol*>> callers_;
    std::map<quillc::PaSymbol*, std::pair<GoFunctionOptimizer*, GoFunctionObject*>> functions_;
    std::map<quillc::PaSymbol*, GoCodeObject*> data_;
    // Looked up only, never walked: the order of its keys reaches nothing.
    std::map<const GoCodeObject*, std::vector<quillc::PaSymbol*>> knownReferences_;
};

// The inlining heuristics' entries, filled by the high-level optimizer: whether one call site
// can be inlined, whether to inline a function into its callers, and the inlining of one site.
bool GoInlineSiteTest(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                      DiStatement* statement);
bool GoInlineDecision(GoFunctionOptimizer& callee, int count, double weight,
                      const std::set<DiStatement*>& candidates);
bool GoInlineCallSite(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                      DiStatement* statement);
