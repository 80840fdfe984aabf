/*
 * Finds the reads that see one plain copy d = s and makes them read s directly. The scan walks the
 * statements on top of its base class's reaching definitions: it opens a record at each suitable
 * copy, collects in it the reads that the copy reaches, and drops it once a use turns up that
 * cannot be rewritten. Run applies the records that survive, refreshes the analysis and sweeps
 * again when a rewritten read was itself the value of a recorded copy. The copies themselves stay
 * in the code.
 */
#include "core/compiler_core/src/optimizer/GoCopyPropagation.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

quillc::PaDataType* DataType(quillc::PaType* type) { return type != nullptr ? type->AsDataType() : nullptr; }

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

// Null on either side counts as different. A memory attribute is stripped from both sides first,
// so types that differ only in it are equal.
bool SameType(quillc::PaType* a, quillc::PaType* b) {
    return a != nullptr && b != nullptr && Plain(a)->Equals(*Plain(b));
}

// An address through which a copy may be followed: of a scalar that is not volatile.
bool Qualifies(GoExprCvm* address) {
    quillc::PaPointerType* pointer = address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    quillc::PaDataType* target = pointer != nullptr ? DataType(pointer->Ref()) : nullptr;
    return target != nullptr && target->AsScalarType() != nullptr && !target->IsVolatile();
}

// Only the function's own variables that nothing else may change: static data, variables whose
// address is taken and volatile ones are left as they are read.
bool Excluded(const GoVar* variable) {
    if (variable->AddressTaken()) return true;
    quillc::PaDataType* type = DataType(variable->Type());
    if (type == nullptr || type->IsVolatile()) return true;
    const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    // A variable without a data symbol passes this test and is not excluded.
    return data != nullptr && data->HasStaticStorage();
}

// A record is all or nothing: a single unsuitable use of the copied value erases it together with
// the reads already collected, so Run sees only copies whose recorded reads can all be replaced.
class GoCopyPropagationScan final : public GoReachingDef {
public:
    explicit GoCopyPropagationScan(GoFunctionOptimizer& function) : GoReachingDef(function) {}

    std::map<GoCopyPropagation::Key, GoCopyPropagation::Record> records;
    // The map is sorted by pointer values, so this list keeps the order in which the copies were
    // visited. A key stays here after its record is erased, which is why Run looks each one up
    // again.
    std::vector<GoCopyPropagation::Key> keys;
    // The stored type of each copy.
    std::map<GoCopyPropagation::Key, quillc::PaType*> storedTypes;

private:
    void RemoveFor(const GoVar* variable) {
        // Only the copy that defines the variable at this point loses its record; records for its
        // other definitions stay.
        const GoCopyPropagation::Key key{variable, CurrentDefinition(variable)};
        records.erase(key);
    }

    void VisitRoot(GoRootCvm* root, GoBasicBlock* block) override {
        if (GoPhiCvm* phi = root->AsPhi()) {
            // A phi that is live on entry to the block merges the current definition with others,
            // so later reads cannot be tied to this one copy. If the variable is dead there,
            // nothing reads the merged value and the record may stay.
            if (!Liveness().IsDeadIn(block, phi->Variable())) RemoveFor(phi->Variable());
            return;
        }
        GoCvm* top = root->AsRootExpr() != nullptr ? root->AsRootExpr()->Expression() : nullptr;
        if (top == nullptr) return;
        GoExprCvm* expression = top->AsExpr();
        // Recording comes before the walk, so that the load on the right side of this copy is then
        // also examined as a possible use of an earlier copy.
        if (root->Operation() == C::kExpressionStatement) RecordCopy(root, expression);
        std::vector<GoExprCvm*> work{expression};
        while (!work.empty()) {
            GoExprCvm* node = work.back();
            work.pop_back();
            if (node == nullptr) continue;
            // A handled load must not be descended into: its variable address would look like an
            // escape below and erase the record just extended.
            if (node->Operation() == C::kLoad && Load(node)) continue;
            if (GoVarAddrCvm* address = node->AsVarAddr()) {
                // The target of a store is no escape: the statement's definition follows.
                GoCvm* parent = address->Parent();
                if (parent == nullptr || parent->Operation() != C::kStore || parent->Op1() != address)
                    RemoveFor(address->Variable());
                continue;
            }
            // Operands are examined first operand first.
            work.push_back(node->Op2());
            work.push_back(node->Op1());
        }
    }

    void RecordCopy(GoRootCvm* root, GoExprCvm* store) {
        if (store == nullptr || store->Operation() != C::kStore) return;
        GoVarAddrCvm* target = store->Op1() != nullptr ? store->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
        GoExprCvm* value = store->Op2();
        if (target == nullptr || value == nullptr || value->Operation() != C::kLoad) return;
        GoVarAddrCvm* from = value->Op1() != nullptr ? value->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
        if (from == nullptr || !Qualifies(from)) return;
        GoVar* d = target->Variable();
        GoVar* s = from->Variable();
        if (d == s || Excluded(d) || Excluded(s) || IsAmbiguous(s)) return;
        // A temporary of the compiler's is not given a program variable's reads.
        if (s->Symbol() == nullptr && d->Symbol() != nullptr) return;
        quillc::PaDataType* stored = DataType(store->Type());
        quillc::PaDataType* source = DataType(s->Type());
        quillc::PaDataType* whole = DataType(d->Type());
        // The copy must cover both variables whole. A 4-byte store into an 8-byte variable, for
        // instance, leaves old bytes in d that s does not hold.
        if (stored == nullptr || source == nullptr || whole == nullptr || stored->Size() != source->Size() ||
            stored->Size() != whole->Size())
            return;
        const GoCopyPropagation::Key key{d, root};
        GoCopyPropagation::Record record;
        record.source = s;
        // Remembered so that Load can tell whether s has been set again between the copy and a
        // read.
        record.sourceDefinition = CurrentDefinition(s);
        records[key] = record;
        storedTypes[key] = store->Type();
        keys.push_back(key);
    }

    // A load of a variable, possibly at a constant offset: answers true when it was handled.
    bool Load(GoExprCvm* load) {
        GoExprCvm* address = load->Op1();
        std::int64_t offset = 0;
        if (address != nullptr && address->Operation() == C::kAddOffset && address->Op2() != nullptr &&
            address->Op2()->AsConst() != nullptr) {
            // The offset is taken as a signed 32-bit number, so 0xFFFFFFFC counts as -4.
            offset = static_cast<std::int32_t>(address->Op2()->AsConst()->Value());
            address = address->Op1();
        }
        GoVarAddrCvm* variable = address != nullptr ? address->AsVarAddr() : nullptr;
        // Not a direct variable access; the caller goes on into the operands, where an address
        // hidden deeper is still found.
        if (variable == nullptr) return false;
        GoVar* v = variable->Variable();
        const GoCopyPropagation::Key key{v, CurrentDefinition(v)};
        auto found = records.find(key);
        // The value read does not come from a recorded copy, so there is nothing to extend or
        // erase.
        if (found == records.end()) return true;
        GoCopyPropagation::Record& record = found->second;
        quillc::PaDataType* loaded = DataType(load->Type());
        quillc::PaDataType* whole = DataType(v->Type());
        quillc::PaType* stored = storedTypes[key];
        const bool fits =
            offset == 0 && loaded != nullptr && whole != nullptr &&
            offset + static_cast<std::int64_t>(loaded->Size()) <= static_cast<std::int64_t>(whole->Size());
        // The read can be replaced only if s still has its definition from the copy, neither
        // variable is ambiguous here, and the load takes the stored type straight from the
        // variable's address. An added offset fails, even one of 0.
        if (CurrentDefinition(record.source) == record.sourceDefinition && !IsAmbiguous(record.source) &&
            !IsAmbiguous(v) && variable == load->Op1() && Qualifies(variable) && SameType(load->Type(), stored) &&
            fits) {
            record.uses.push_back(variable);
        } else {
            records.erase(found);
        }
        return true;
    }
};

}  // namespace

bool GoCopyPropagation::Run(GoFunctionOptimizer& function) {
    if (function.Flow() == nullptr) return false;
    bool changed = false;
    for (bool again = true; again;) {
        again = false;
        GoCopyPropagationScan scan(function);
        scan.Run();
        bool replaced = false;
        for (const Key& key : scan.keys) {
            auto found = scan.records.find(key);
            if (found == scan.records.end() || found->second.uses.empty()) continue;
            Record& record = found->second;
            // With a = b; c = a; f(c), the first sweep turns the second copy into c = b. The
            // record for c still names a as its source, so it is erased, and the next sweep
            // records c with source b and gives f(b).
            for (GoVarAddrCvm* use : record.uses) {
                // A copy whose value is this read copies the source now: its own record is
                // out of date until the next sweep.
                GoCvm* load = use->Parent();
                GoCvm* store =
                    load != nullptr ? load->AsExpr() != nullptr ? load->AsExpr()->Parent() : nullptr : nullptr;
                if (store != nullptr && store->Operation() == C::kStore && store->Op2() == load) {
                    GoVar* target = GoReachingDef::AddressedVariable(store->Op1());
                    GoRootCvm* root = store->EnclosingRoot();
                    if (target != nullptr && scan.records.erase(Key{target, root}) != 0) again = true;
                }
                auto* replacement = new GoVarAddrCvm(use->Operation(), record.source, use->Type());
                // The new node keeps the operation and type of the old address and changes only
                // the variable; the node it displaces is deleted here.
                delete use->ReplaceBy(replacement);
                replaced = true;
            }
        }
        if (replaced) {
            changed = true;
            // A further sweep is requested only together with a replacement, so it starts from
            // refreshed analysis.
            function.UpdateAnalysis();
        }
    }
    return changed;
}
