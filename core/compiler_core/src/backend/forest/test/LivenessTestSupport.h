/*
 * Lets a liveness test write a function as a few nested calls instead of running a front end. A
 * test first makes its locations, then builds statements over them and adds these to the public
 * forest itself, ending blocks where needed; the builders only return nodes. Location sets work
 * with table numbers, which this class assigns and resolves back to locations, and which it turns
 * into names for comparison with expected sets.
 */
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

// A function's location table in miniature: named frame and static locations, numbered in
// the order they are made, and helpers that build the statements of hand-made forests.
class TinyFunction : public CgLocationSetLookup {
public:
    static constexpr std::int32_t kVoid = 1, kInt = 3, kPointer = 4;

    TinyFunction() { forest.SetLocationLookup(this); }

    CgVariableLocation* Local(const std::string& name) { return Add(name, std::make_unique<CgFrameLocation>(nullptr, this, 0)); }
    CgVariableLocation* Global(const std::string& name) { return Add(name, std::make_unique<CgStaticLocation>(nullptr, this, 0)); }

    // Any number outside the table, negative ones included, gives null.
    CgLocation* LocationAt(int number) const override {
        return number >= 0 && number < static_cast<int>(locations_.size()) ? locations_[number].get() : nullptr;
    }
    int Count() const { return static_cast<int>(locations_.size()); }

    // Names of the members of a set, sorted.
    std::set<std::string> Names(const CgLocationSet& set) const {
        std::set<std::string> out;
        // Members are collected by name, so two locations given the same name would count as one
        // here.
        for (CgLocation* location : set) out.insert(names_.at(location->AsVariableLocation()->TableIndex()));
        return out;
    }

    CgLocationSet* Set(std::initializer_list<CgVariableLocation*> members) {
        CgLocationSet* set = forest.CreateLocationSet();
        for (CgVariableLocation* l : members) set->Insert(l);
        return set;
    }
    CgVariableCvm* Ref(CgVariableLocation* l) { return new CgVariableCvm(BeCvmConstants::kVariableAddress, kPointer, l, false); }
    // Returns the load, but the last-use flag is checked on the address node beneath it;
    // `reference` hands that node to the test.
    CgCvm* Read(CgVariableLocation* l, CgVariableCvm** reference = nullptr) {
        CgVariableCvm* ref = Ref(l);
        if (reference) *reference = ref;
        return new CgIndCvm(BeCvmConstants::kLoad, kInt, 0, Set({l}), ref);
    }
    CgCvm* Constant() { return new CgCvm(BeCvmConstants::kConst, kInt); }
    CgCvm* Plus(CgCvm* a, CgCvm* b) { return new CgCvm(11, kInt, a, b); }
    // A store of `value` into `l`, complete or in part, as an expression statement.
    CgCvm* Assign(CgVariableLocation* l, CgCvm* value, CgVariableCvm** reference = nullptr, bool complete = true) {
        // With `complete` false the store still names l in its set, but liveness then counts l as
        // read too, because the rest of its old value survives.
        CgVariableCvm* ref = Ref(l);
        if (reference) *reference = ref;
        return Root(new CgStoreIndCvm(BeCvmConstants::kStore, kInt, 0, complete, Set({l}), ref, value));
    }
    CgCvm* Root(CgCvm* expression) {
        auto* root = new CgCvm(BeCvmConstants::kExpressionStatement, kVoid, expression);
        // Parents are linked from the root down, so the expression has to be finished before it is
        // wrapped here. A root has no parent, hence null.
        root->LinkParents(nullptr);
        return root;
    }
    // The same node is the jump's target and the root that opens the target block, so a forward
    // jump needs the label made first and added later.
    CgLabelCvm* Label() { return new CgLabelCvm(kVoid, nullptr); }
    CgCvm* JumpIf(CgLabelCvm* to, CgCvm* condition) {
        auto* jump = new CgJumpCvm(BeCvmConstants::kJumpIfTrue, kVoid, to, condition);
        jump->LinkParents(nullptr);
        return jump;
    }
    // No operand hangs below this jump, so there are no parents to link as in JumpIf.
    CgCvm* Jump(CgLabelCvm* to) { return new CgJumpCvm(BeCvmConstants::kJump, kVoid, to, nullptr); }
    CgCvm* Return() { return new CgCvm(BeCvmConstants::kNoSuccessor, kVoid); }

    // Declared before the location table and therefore destroyed after it.
    CgCvmForest forest;

private:
    CgVariableLocation* Add(const std::string& name, std::unique_ptr<CgVariableLocation> location) {
        // Must run before the push_back: Count() is then the index the location is about to get, 0
        // for the first one, which is what LocationAt relies on.
        location->SetTableIndex(Count());
        names_.push_back(name);
        locations_.push_back(std::move(location));
        return locations_.back().get();
    }
    // Held by pointer so that the addresses given to tests and nodes stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<CgVariableLocation>> locations_;
    std::vector<std::string> names_;
};
