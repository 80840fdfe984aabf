// The call-frame instruction interpreter behind OgCfiRawBlock::Interpret, and the filter that
// keeps parted resources consistent while it runs.

#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/OgLocationExprReader.h"
#include "ToolUtil/tavroformat/TvLeb.h"

namespace {

// Passes every operation to a list of builders, in list order.
class PassFilter : public OgCallFrameInfoBuilder {
public:
    void Valid() override { ForAll([](auto& b) { b.Valid(); }); }
    void Invalid() override { ForAll([](auto& b) { b.Invalid(); }); }
    void CfaResourceOffset(const OgCfiFrameRef& f, const OgCfiResourceRef& r, std::int32_t o) override {
        ForAll([&](auto& b) { b.CfaResourceOffset(f, r, o); });
    }
    void CfaUsed(const OgCfiFrameRef& f) override { ForAll([&](auto& b) { b.CfaUsed(f); }); }
    void CfaExpression(const OgCfiFrameRef& f, const OgLocationExprPtr& e) override {
        ForAll([&](auto& b) { b.CfaExpression(f, e); });
    }
    void CfaNotUsed(const OgCfiFrameRef& f) override { ForAll([&](auto& b) { b.CfaNotUsed(f); }); }
    void Undefined(const OgCfiResourceRef& r) override { ForAll([&](auto& b) { b.Undefined(r); }); }
    void SameValue(const OgCfiResourceRef& r) override { ForAll([&](auto& b) { b.SameValue(r); }); }
    void AtFrame(const OgCfiResourceRef& r, const OgCfiFrameRef& f, std::int32_t o) override {
        ForAll([&](auto& b) { b.AtFrame(r, f, o); });
    }
    void InResource(const OgCfiResourceRef& r, const OgCfiResourceRef& r2) override {
        ForAll([&](auto& b) { b.InResource(r, r2); });
    }
    void Concat(const OgCfiResourceRef& r) override { ForAll([&](auto& b) { b.Concat(r); }); }
    void ResourceExpression(const OgCfiResourceRef& r, const OgLocationExprPtr& e) override {
        ForAll([&](auto& b) { b.ResourceExpression(r, e); });
    }
    void RememberState() override { ForAll([](auto& b) { b.RememberState(); }); }
    void RestoreState() override { ForAll([](auto& b) { b.RestoreState(); }); }
    void AdvanceTo(std::uint32_t location) override { ForAll([&](auto& b) { b.AdvanceTo(location); }); }

protected:
    // Not owned: the builders must outlive the filter. The list is empty until a derived class
    // fills it.
    std::vector<OgCallFrameInfoBuilder*> builders_;

private:
    // If a builder throws, the ones after it in the list do not receive the operation.
    template <class Op>
    void ForAll(Op op) {
        for (OgCallFrameInfoBuilder* builder : builders_)
            op(*builder);
    }
};

// Stands in front of the state row and the target: a rule given to a part of a parted resource
// makes the whole a concatenation, a rule given to a parted resource makes its parts undefined,
// and Undefined and Concat that the state row already holds are left out.
class ConcatFilter : public PassFilter {
public:
    // Turns the part lists around: parent_ holds, for each resource index, the index of the whole
    // it belongs to, or -1. If resource 5 has parts 6 and 7, parent_[6] and parent_[7] become 5.
    // Should a resource be part of several wholes, the one with the highest index stays.
    ConcatFilter(OgCallFrameInfoBuilder& target, OgCfiRowData& state, const OgCfiNamesPtr& names)
        : names_(names), state_(state), parent_(names.ResourceCount(), -1) {
        builders_ = {&state, &target};
        for (std::uint32_t i = 0; i < names.ResourceCount(); ++i) {
            const OgCfiResourceRef resource = names.Resource(i);
            for (std::uint32_t j = 0; j < resource.PartCount(); ++j)
                parent_.at(resource.Part(j).Index()) = static_cast<std::int32_t>(i);
        }
    }

    // Unlike the rule-giving methods, this and Concat do not call Reconcile. Reconcile calls both
    // of them, so its effect stays at one level up and one level down.
    void Undefined(const OgCfiResourceRef& r) override {
        if (KindOf(r) != OgCfiResourceRule::kUndefined)
            PassFilter::Undefined(r);
    }
    void Concat(const OgCfiResourceRef& r) override {
        if (KindOf(r) != OgCfiResourceRule::kConcat)
            PassFilter::Concat(r);
    }
    void SameValue(const OgCfiResourceRef& r) override {
        PassFilter::SameValue(r);
        Reconcile(r);
    }
    void AtFrame(const OgCfiResourceRef& r, const OgCfiFrameRef& f, std::int32_t o) override {
        PassFilter::AtFrame(r, f, o);
        Reconcile(r);
    }
    void InResource(const OgCfiResourceRef& r, const OgCfiResourceRef& r2) override {
        PassFilter::InResource(r, r2);
        Reconcile(r);
    }
    void ResourceExpression(const OgCfiResourceRef& r, const OgLocationExprPtr& e) override {
        PassFilter::ResourceExpression(r, e);
        Reconcile(r);
    }

private:
    // Asks the state row, which receives the same operations as the target, so it reflects what
    // has been passed on so far. The answer must be taken before the new operation is forwarded.
    std::uint32_t KindOf(const OgCfiResourceRef& r) const { return state_.Row().resources.at(r.Index()).kind; }

    // Runs after the rule itself has been forwarded. With whole 5 and parts 6 and 7, AtFrame on 6
    // is followed by Concat on 5; a later rule for 7 adds no second Concat, because the state row
    // already holds it. SameValue on 5 is followed by Undefined on 6 and on 7, each left out if
    // already in force.
    void Reconcile(const OgCfiResourceRef& r) {
        const std::int32_t parent = parent_.at(r.Index());
        if (parent >= 0)
            Concat(names_.Resource(static_cast<std::uint32_t>(parent)));
        for (std::uint32_t j = 0; j < r.PartCount(); ++j)
            Undefined(r.Part(j));
    }

    OgCfiNamesPtr names_;
    OgCfiRowData& state_;
    std::vector<std::int32_t> parent_;
};

// Codes whose top two bits are zero, so they must stay below 64; Step takes the other forms apart
// before it compares with these. Values up to 22 are those of DWARF, and those from 28 up lie in
// the range DWARF leaves to vendors.
enum : std::uint8_t {
    kNop = 0, kSetLoc = 1, kAdvanceLoc1 = 2, kAdvanceLoc2 = 3, kAdvanceLoc4 = 4, kOffsetExtended = 5,
    kRestoreExtended = 6, kUndefined = 7, kSameValue = 8, kRegister = 9, kRememberState = 10, kRestoreState = 11,
    kDefCfa = 12, kDefCfaRegister = 13, kDefCfaOffset = 14, kDefCfaExpression = 15, kExpression = 16,
    kOffsetExtendedSf = 17, kDefCfaSf = 18, kDefCfaOffsetSf = 19, kValOffset = 20, kValOffsetSf = 21,
    kValExpression = 22, kDefCfaI = 28, kDefCfaIRegister = 29, kDefCfaIOffset = 30, kDefCfaIStaticOverlay = 31,
    kOffsetIExtended = 32, kValid = 33, kInvalid = 34, kNorvikDefCfaExpression = 35, kNorvikExpression = 36,
    kDefCfaINotUsed = 37,
};

// Decodes one block's instructions and sends the resulting operations through filter_ to both
// current_ and the target. Beside that it keeps cfa_, its own copy of each frame's address rule,
// because several instructions change just the resource or just the offset while the builders want
// a complete rule. Errors leave through OgCfiFail.
class Interpreter {
public:
    Interpreter(const OgCfiRawBlock& block, OgCallFrameInfoBuilder& target, std::uint32_t caf,
                const OgCfiNamesPtr& names, std::int32_t daf)
        : block_(block), names_(names), caf_(caf), daf_(daf), current_(names), filter_(target, current_, names),
          cfa_(names.FrameCount()) {
        if (block.common) {
            initial_ = std::make_unique<OgCfiRowData>(names);
            // The common block's initial operations go to initial_ and current_ but not to the
            // target. initial_ then stays as it is for Restore, while current_ moves on with the
            // block's own instructions.
            ConcatFilter both(current_, *initial_, names);
            block.common->ApplyInitial(both);
            // The row may hold fewer address rules than there are frames; the remaining entries of
            // cfa_ keep their default rule.
            for (std::uint32_t i = 0; i < names.FrameCount() && i < initial_->Row().cfa.size(); ++i)
                cfa_[i] = initial_->Row().cfa[i];
        }
    }

    // Each Step consumes at least one byte, so the loop ends. Operations sent before a failing
    // instruction have already reached the target.
    void Run() {
        position_ = 0;
        while (position_ < block_.instructions.size())
            Step();
    }

private:
    std::uint8_t Byte() {
        if (position_ >= block_.instructions.size())
            OgCfiFail("CFI instruction runs past the end of its block");
        return block_.instructions[position_++];
    }

    // The bytes 12 34 give 0x3412 when littleEndian is set and 0x1234 otherwise.
    std::uint32_t Fixed(unsigned bytes, bool littleEndian) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            const std::uint32_t byte = Byte();
            value = littleEndian ? value | byte << (8 * i) : value << 8 | byte;
        }
        return value;
    }

    // The decoder fetches its bytes through Byte, so a number cut off by the end of the block
    // fails there.
    std::uint64_t Uleb64() { return *TvDecodeUleb([this] { return Byte(); }); }

    // Keeps the low 32 bits. Resource and frame indices are read with Uleb64 instead, so that 2^32
    // + 1 is rejected as unknown and not taken for index 1.
    std::uint32_t Uleb() { return static_cast<std::uint32_t>(Uleb64()); }

    std::int32_t Sleb() { return static_cast<std::int32_t>(*TvDecodeSleb([this] { return Byte(); })); }

    OgCfiResourceRef Resource(std::uint64_t index) const {
        if (index >= names_.ResourceCount())
            OgCfiFail("CFI instruction names an unknown resource: " + std::to_string(index));
        return names_.Resource(static_cast<std::uint32_t>(index));
    }

    OgCfiFrameRef Frame(std::uint64_t index) const {
        if (index >= names_.FrameCount())
            OgCfiFail("CFI instruction names an unknown frame: " + std::to_string(index));
        return names_.Frame(static_cast<std::uint32_t>(index));
    }

    OgLocationExprPtr Expression() {
        const std::uint64_t length = Uleb64();
        // position_ never exceeds the size, so the subtraction cannot wrap, and comparing against
        // the remainder avoids overflow from adding a huge length.
        if (length > block_.instructions.size() - position_)
            OgCfiFail("CFI instruction runs past the end of its block");
        const std::uint8_t* start = block_.instructions.data() + position_;
        // Moved before parsing, so the next instruction begins after the stated length however
        // much of it the expression reader uses.
        position_ += static_cast<std::size_t>(length);
        // An OgCfiFormatError has been reported already and passes unchanged; other standard
        // exceptions are reported and converted here, so callers need to catch one type.
        try {
            return ReadLocationExpr(start, start + length, names_);
        } catch (const OgCfiFormatError&) {
            throw;
        } catch (const std::exception& error) {
            OgCfiFail(std::string("CFI expression: ") + error.what());
        }
    }

    // Steps over a length-prefixed expression without parsing it, so position_ lands on the next
    // instruction.
    void SkipBlock() {
        const std::uint64_t length = Uleb64();
        if (length > block_.instructions.size() - position_)
            OgCfiFail("CFI instruction runs past the end of its block");
        position_ += static_cast<std::size_t>(length);
    }

    // Products and negations wrap at 32 bits, as the records' numbers are 32-bit.
    static std::int32_t Times(std::uint32_t n, std::int32_t factor) {
        // Multiplying unsigned avoids undefined signed overflow and still gives signed results: 2
        // times -4 is 2 * 0xFFFFFFFC, which wraps to 0xFFFFFFF8, or -8.
        return static_cast<std::int32_t>(n * static_cast<std::uint32_t>(factor));
    }
    static std::int32_t Negated(std::int32_t value) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)); }
    // The offset of a saved register: -(n x daf).
    std::int32_t SaveOffset(std::uint32_t n) const { return Negated(Times(n, daf_)); }

    // Takes an absolute location. It is stored because the relative advance instructions add their
    // scaled distance to it.
    void Advance(std::uint32_t location) {
        location_ = location;
        filter_.AdvanceTo(location_);
    }

    // Sends the rule out and mirrors it in cfa_; leaving out the second step would make the next
    // instruction that changes only the offset or the resource build on an old rule.
    void SetCfa(std::uint64_t frame, const OgCfiResourceRef& resource, std::int32_t offset) {
        const OgCfiFrameRef f = Frame(frame);
        filter_.CfaResourceOffset(f, resource, offset);
        cfa_.at(f.Index()) = OgCfiCfaRule{OgCfiCfaRule::kResourceOffset, resource, offset, {}};
    }

    // The resource of a frame's CFA rule, for the instructions that only change its offset.
    OgCfiResourceRef CfaResource(std::uint64_t frame) const {
        const OgCfiCfaRule& rule = cfa_.at(Frame(frame).Index());
        if (rule.kind != OgCfiCfaRule::kResourceOffset)
            OgCfiFail("CFI instruction changes the offset of a CFA without register");
        return rule.resource;
    }

    // A frame without a resource rule counts as offset 0, so naming a new resource works after an
    // expression rule, whereas CfaResource fails in that case.
    std::int32_t CfaOffset(std::uint64_t frame) const {
        const OgCfiCfaRule& rule = cfa_.at(Frame(frame).Index());
        return rule.kind == OgCfiCfaRule::kResourceOffset ? rule.offset : 0;
    }

    // The initial row's rule of the resource, issued again. A resource the initial row gives no
    // rule becomes undefined: that is what it was before the block's first rule for it.
    void Restore(std::uint64_t index) {
        // initial_ exists only for a block with a common block; without one there is no rule to go
        // back to.
        if (!initial_)
            OgCfiFail("Need common to use restore");
        const OgCfiResourceRef r = Resource(index);
        // The rule is issued through filter_ like a new one, so the whole and the parts of the
        // resource are reconciled again.
        const OgCfiResourceRule& rule = initial_->Row().resources.at(r.Index());
        switch (rule.kind) {
        case OgCfiResourceRule::kNotGiven:
        case OgCfiResourceRule::kUndefined: filter_.Undefined(r); break;
        case OgCfiResourceRule::kAtFrame: filter_.AtFrame(r, rule.frame, rule.offset); break;
        case OgCfiResourceRule::kSameValue: filter_.SameValue(r); break;
        case OgCfiResourceRule::kInResource: filter_.InResource(r, rule.resource); break;
        case OgCfiResourceRule::kConcat: filter_.Concat(r); break;
        case OgCfiResourceRule::kExpression: filter_.ResourceExpression(r, rule.expression); break;
        // The builder interface has no operation for this kind, so nothing is issued.
        case OgCfiResourceRule::kFrameAddress: break;
        default: OgCfiFail("Illegal rule info kind");
        }
    }

    // The top two bits select three packed forms that carry their first operand in the low six
    // bits; zero there leads to the full codes below. 0x44 has top bits 1 and low bits 4, so with
    // caf_ 2 it advances by 8. 0xC5 restores resource 5.
    void Step() {
        const std::uint8_t code = Byte();
        const std::uint8_t low = code & 0x3F;
        switch (code >> 6) {
        case 1: return Advance(location_ + low * caf_);
        case 2: {
            const OgCfiResourceRef r = Resource(low);
            // The bytes 85 02 with daf_ 4 save resource 5 at offset -(2 x 4) = -8 from frame 0.
            filter_.AtFrame(r, Frame(0), SaveOffset(Uleb()));
            return;
        }
        case 3: return Restore(low);
        default: break;
        }
        switch (code) {
        case kNop: break;
        // The operand is the location itself, so neither location_ nor caf_ enters into it.
        case kSetLoc: Advance(Fixed(4, false)); break;
        case kAdvanceLoc1: Advance(location_ + Fixed(1, false) * caf_); break;
        case kAdvanceLoc2: Advance(location_ + Fixed(2, block_.littleEndian) * caf_); break;
        case kAdvanceLoc4: Advance(location_ + Fixed(4, block_.littleEndian) * caf_); break;
        case kOffsetExtended: {
            // The operand is a factored offset in both formats.
            const OgCfiResourceRef r = Resource(Uleb64());
            filter_.AtFrame(r, Frame(0), SaveOffset(Uleb()));
            break;
        }
        case kRestoreExtended: Restore(Uleb64()); break;
        case kUndefined: filter_.Undefined(Resource(Uleb64())); break;
        case kSameValue: filter_.SameValue(Resource(Uleb64())); break;
        case kRegister: {
            // Read in a statement of its own, because the order in which function arguments are
            // evaluated is unspecified and the operands must be taken in stream order. The other
            // cases with several operands follow the same pattern.
            const OgCfiResourceRef r = Resource(Uleb64());
            filter_.InResource(r, Resource(Uleb64()));
            break;
        }
        case kRememberState:
            filter_.RememberState();
            // filter_ does not carry cfa_, so it needs its own stack. Without it, an offset change
            // after the restore would use the resource set since the remember.
            remembered_.push_back(cfa_);
            break;
        case kRestoreState:
            // Checked before anything is forwarded, so the target does not receive a restore that
            // has no matching remember in this block.
            if (remembered_.empty())
                OgCfiFail("CFI restore_state without remember_state");
            filter_.RestoreState();
            cfa_ = std::move(remembered_.back());
            remembered_.pop_back();
            break;
        case kDefCfa: {
            const OgCfiResourceRef r = Resource(Uleb64());
            const std::uint32_t n = Uleb();
            // An operand of 4 with daf_ 4 means 16 in a block with factored offsets and 4 in any
            // other.
            SetCfa(0, r, block_.factoredOffsets ? Times(n, daf_) : static_cast<std::int32_t>(n));
            break;
        }
        case kDefCfaRegister: {
            const OgCfiResourceRef r = Resource(Uleb64());
            // Keeps the offset: resource 1 plus 16 becomes resource r plus 16.
            SetCfa(0, r, CfaOffset(0));
            break;
        }
        case kDefCfaOffset: {
            const std::uint32_t n = Uleb();
            SetCfa(0, CfaResource(0), block_.factoredOffsets ? Times(n, daf_) : static_cast<std::int32_t>(n));
            break;
        }
        // Expressions of this form are not translated. The operand is skipped to stay on an
        // instruction boundary, the row is marked invalid, and cfa_ keeps its previous rule.
        case kDefCfaExpression: SkipBlock(); filter_.Invalid(); break;
        case kExpression:
        case kValExpression:
            // The resource number is read only to get past it.
            Uleb64();
            SkipBlock();
            filter_.Invalid();
            break;
        case kOffsetExtendedSf: {
            const OgCfiResourceRef r = Resource(Uleb64());
            // The signed factor allows saves on the other side of the frame's address: -1 with
            // daf_ 4 gives -(-4) = 4.
            filter_.AtFrame(r, Frame(0), SaveOffset(static_cast<std::uint32_t>(Sleb())));
            break;
        }
        case kDefCfaSf: {
            const OgCfiResourceRef r = Resource(Uleb64());
            // The signed forms are scaled by daf_ whatever factoredOffsets says: -2 with daf_ 4
            // gives -8.
            SetCfa(0, r, Times(static_cast<std::uint32_t>(Sleb()), daf_));
            break;
        }
        case kDefCfaOffsetSf: SetCfa(0, CfaResource(0), Times(static_cast<std::uint32_t>(Sleb()), daf_)); break;
        // This form and the signed one below have no matching row operation, so both operands are
        // consumed and the row is marked invalid.
        case kValOffset:
            Uleb64();
            Uleb64();
            filter_.Invalid();
            break;
        case kValOffsetSf:
            Uleb64();
            Sleb();
            filter_.Invalid();
            break;
        // The forms with an explicit frame number read the frame first, then the resource, and
        // scale the offset by daf_ regardless of factoredOffsets.
        case kDefCfaI: {
            const std::uint64_t f = Uleb64();
            const OgCfiResourceRef r = Resource(Uleb64());
            SetCfa(f, r, Times(Uleb(), daf_));
            break;
        }
        case kDefCfaIRegister: {
            const std::uint64_t f = Uleb64();
            const OgCfiResourceRef r = Resource(Uleb64());
            SetCfa(f, r, CfaOffset(f));
            break;
        }
        case kDefCfaIOffset: {
            const std::uint64_t f = Uleb64();
            // Looks up the resource of the same frame f, so a frame whose rule is not resource
            // plus offset fails here.
            SetCfa(f, CfaResource(f), Times(Uleb(), daf_));
            break;
        }
        case kDefCfaIStaticOverlay: {
            const OgCfiFrameRef f = Frame(Uleb64());
            filter_.CfaUsed(f);
            // Recording kUsed drops any earlier resource, so a later instruction that changes only
            // this frame's offset fails instead of reviving the old rule.
            cfa_.at(f.Index()) = OgCfiCfaRule{OgCfiCfaRule::kUsed, {}, 0, {}};
            break;
        }
        case kOffsetIExtended: {
            // Here the resource comes before the frame, the reverse of the kDefCfaI forms.
            const OgCfiResourceRef r = Resource(Uleb64());
            const OgCfiFrameRef f = Frame(Uleb64());
            filter_.AtFrame(r, f, SaveOffset(Uleb()));
            break;
        }
        case kValid: filter_.Valid(); break;
        case kInvalid: filter_.Invalid(); break;
        case kNorvikDefCfaExpression: {
            const OgCfiFrameRef f = Frame(Uleb64());
            // Parsed before filter_ is called, so a malformed expression leaves both the builders
            // and cfa_ without this rule.
            const OgLocationExprPtr e = Expression();
            filter_.CfaExpression(f, e);
            cfa_.at(f.Index()) = OgCfiCfaRule{OgCfiCfaRule::kExpression, {}, 0, e};
            break;
        }
        case kNorvikExpression: {
            const OgCfiResourceRef r = Resource(Uleb64());
            filter_.ResourceExpression(r, Expression());
            break;
        }
        case kDefCfaINotUsed: {
            const OgCfiFrameRef f = Frame(Uleb64());
            filter_.CfaNotUsed(f);
            cfa_.at(f.Index()) = OgCfiCfaRule{OgCfiCfaRule::kNotUsed, {}, 0, {}};
            break;
        }
        // Values without a case, such as 23 to 27, end here. Their operand lengths are unknown, so
        // decoding could not find the next instruction.
        default: OgCfiFail("illegal CFI instruction");
        }
    }

    const OgCfiRawBlock& block_;
    OgCfiNamesPtr names_;
    std::uint32_t caf_;
    std::int32_t daf_;
    // Declared before filter_, which keeps a reference to it, so that it is constructed first and
    // destroyed last.
    OgCfiRowData current_;
    std::unique_ptr<OgCfiRowData> initial_;
    ConcatFilter filter_;
    // Indexed by frame index, one entry per frame in names_.
    std::vector<OgCfiCfaRule> cfa_;
    std::vector<std::vector<OgCfiCfaRule>> remembered_;
    std::uint32_t location_ = 0;
    std::size_t position_ = 0;
};

}  // namespace

// The interpreter lives for this call only and holds references to the block and the target. The
// target receives the operations of this block's own instructions, not those of the common block,
// and on failure it may already hold part of them.
void OgCfiRawBlock::Interpret(OgCallFrameInfoBuilder& target, std::uint32_t caf, const OgCfiNamesPtr& names,
                              std::int32_t daf) const {
    Interpreter(*this, target, caf, names, daf).Run();
}
