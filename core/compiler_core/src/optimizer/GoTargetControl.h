#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/compiler_core/src/optimizer/GoLoopIdiomDescriptor.h"

namespace quillc {
class PaFunctionSymbol;
class PaSymbol;
class PaType;
}  // namespace quillc

class BeSegmentNames;
class GoCvmAdapter;
class GoFunctionOptimizer;
class GoCvmAdapterQuery;
struct BeSegmentPragma;

// What the common-subexpression pass decides itself when the target hands a question back.
class GoCseContext {
public:
    virtual ~GoCseContext() = default;
    virtual bool Decide(const GoCvmAdapter& node) const = 0;
    virtual bool PointerRangesEnabled() const = 0;
    virtual std::int64_t PointerRange() const = 0;
};

// Which operations the target supports on which types and through which memories, as the
// target registers them during the set-up (operation codes in the optimizer's numbering).
class GoOperationSupport {
public:
    void AddOperationType(int operation, std::uint16_t typeId);
    void SetOperationTypes(int operation, const std::vector<bool>& types);
    void SetOperationMemories(int operation, const std::vector<bool>& memories);
    // Type A's type id must be marked for the operation, and the memory type B points into
    // must be marked too when the operation has memories registered.
    bool SupportsOperation(int operation, const quillc::PaType* a, const quillc::PaType* b) const;
    bool RegisteredOther() const { return registeredOther_; }
    bool RegisteredBitPair() const { return registeredBitPair_; }
    void SetTargetMapping(std::uint32_t key, int operation) { targetMap_[key] = operation; }
    bool TargetMapping(std::uint32_t key, int& operation) const;

private:
    void Registered(int operation);

    std::map<int, std::vector<bool>> types_;
    std::map<int, std::vector<bool>> memories_;
    std::map<std::uint32_t, int> targetMap_;
    bool registeredOther_ = false;
    bool registeredBitPair_ = false;
};

// How often a pass has met a value (a node, a variable); the loop passes count candidates with it.
class GoValueCounter {
public:
    virtual ~GoValueCounter() = default;
    virtual std::int64_t CountOf(const void* value) const = 0;
};

// An object that answers a target question for itself, given one value.
class GoTargetQuery {
public:
    virtual ~GoTargetQuery() = default;
    virtual bool Answer(std::int64_t value) const = 0;
};

// The optimizer's questions to the target that need a look at a tree. The base answers with
// the defaults a target without special needs has; a target derives and replaces what differs.
class GoTargetControl {
public:
    virtual ~GoTargetControl() = default;
    // The segment names the cluster keys come from; without them no variable has a named
    // segment. Not owned.
    void SetSegmentNames(const BeSegmentNames* names) { segmentNames_ = names; }

    virtual bool TargetQueryA(const void*, const void*) const { return true; }
    // The offsets an indirect access of the type reaches; a target that enables pointer ranges
    // in common subexpressions or static clustering must give it.
    virtual std::int64_t IndirectOffsetRange(const quillc::PaType* type, std::int64_t range) const;
    // A small key per named segment, the same for every variable placed in it (0 for the first
    // segment named in the run); -1 and -2 for constant and no-init variables in no named
    // segment, -3 for the others.
    virtual int ClusterKey(quillc::PaSymbol* symbol, const BeSegmentPragma* pragma) const;
    // The builder of cluster keys for a variable's accesses; none by default.
    virtual const void* TargetQueryB(quillc::PaSymbol*, const BeSegmentPragma*) const { return nullptr; }
    // Whether an address expression is worth keeping as a common subexpression.
    virtual bool IsCseCandidate(const GoCvmAdapter& node, int useCount, const GoCseContext& context) const;
    // Whether an expression is worth more than a register move.
    virtual bool IsNontrivial(const GoCvmAdapter& node) const;
    virtual bool HasOtherOperations() const;
    virtual bool HasBitPairOperations() const;
    // Operation codes in the back end's numbering.
    virtual bool SupportsNodeOperation(int operation, const GoCvmAdapter& node) const;
    virtual bool SupportsTypeOperation(int operation, std::uint32_t ignored, const quillc::PaType* a,
                                       const quillc::PaType* b) const;
    // Whether a bit-field read or assignment (back-end numbering) of a field of `width` bits of
    // type `field` in a word of type `word` reached through `address` may replace `candidate`,
    // the masks and shifts that compute it: by default where the operation is registered for the
    // field's type and the address's memory.
    virtual bool AcceptsBitOperation(int operation, int width, const GoCvmAdapter& candidate,
                                     const quillc::PaType* field, const quillc::PaType* word,
                                     const GoCvmAdapter& address) const;
    virtual bool IsPassSixEnabled() const;
    // A multiplication, or an unsigned division, of an integer may become a shift.
    virtual bool CanUseShift(const GoCvmAdapter& node) const;
    // Whether a loop may count down with the operation by `step` on this counter (for a
    // pointer, used at `offset`).
    virtual bool SupportsCountingLoop(const GoCvmAdapter& counter, int operation, std::int64_t step,
                                      std::int64_t offset) const;
    // Whether the operation (optimizer numbering) may be done in the narrower integer type
    // where only that type's bits of its value are used.
    virtual bool AllowsNarrowing(int, const quillc::PaType*) const { return true; }
    virtual bool IsWideEnough(const GoCvmAdapter& a, const GoCvmAdapter& b, const quillc::PaType* type) const;
    // Whether the target has something for the routine-call rewriting to do.
    virtual bool TargetQueryC() const { return false; }
    virtual std::uint8_t MemoryForConstants() const;
    // The target's answer for one node in the routine-call rewriting.
    virtual bool TargetQueryD(const GoCvmAdapter&, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                              std::int64_t, std::int64_t) const {
        return false;
    }
    virtual bool TargetQueryE(const GoTargetQuery& object, std::int64_t value) const { return object.Answer(value); }
    virtual bool TargetQueryF(const void*, const void*) const { return false; }
    // The limit of the loop-counter conversion; none by default.
    virtual const std::int64_t* TargetQueryG() const { return nullptr; }
    virtual bool TargetQueryH() const { return true; }
    virtual bool TargetQueryI() const { return false; }
    virtual bool TargetQueryJ(const void*, const void*) const { return true; }
    // Whether the narrower integer type may serve as a loop counter in place of the wider.
    virtual bool TargetQueryK(const quillc::PaType*, const quillc::PaType*) const { return true; }
    virtual bool TargetQueryL() const { return false; }
    virtual bool TargetQueryM(const void*, const void*, const void*, const void*, const void*) const { return false; }
    // Whether a boolean value is better computed by a test and two stores, and a test of an
    // and or an or of booleans by two tests: by default where the value needs a shift.
    virtual bool ExpandBooleanValue(const GoCvmAdapter& node, const GoCvmAdapterQuery& query) const;
    virtual bool SplitAndOrTest(const GoCvmAdapter& node, const GoCvmAdapterQuery& query) const;
    // Whether an if/else storing one of two cheap values is better one store of c ? t : e;
    // `info` is what the conditional expression carries. None by default.
    virtual bool WantsConditionalExpression(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&,
                                            const void*& info, const GoCvmAdapterQuery&) const {
        info = nullptr;
        return false;
    }
    // Whether the steps of pointers and counters are worth folding into their uses, and whether
    // the target can do the operation (back-end numbering: post-increment, post-decrement,
    // add-assignment, pointer add-assignment) by `amount` at `use`, where the variable was
    // advanced by `displacement` already: by default as a counted loop may count down with it.
    virtual bool WantsAutoIncrements() const { return true; }
    virtual bool CanAutoIncrement(const GoCvmAdapter& use, int operation, std::int64_t amount,
                                  std::int64_t displacement, quillc::PaFunctionSymbol* function) const;
    virtual bool IsPositiveCount(const void* value, const GoValueCounter& counter) const;
    // The target's own pass over a function before lowering; answers whether it changed the
    // code. None by default.
    virtual bool MergeStatements(GoFunctionOptimizer&) const { return false; }
    virtual bool IsPositiveCountB(const void* value, const GoValueCounter& counter) const;

private:
    const BeSegmentNames* segmentNames_ = nullptr;
};
