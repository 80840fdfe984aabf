/*
 * Answers questions about resources from one record of tables, made at the first registration or
 * mask request, and models the pseudo elements of the flow graph. A virtual resource is a list of
 * parts with their widths; reading it joins the parts at rising bit offsets, and writing it splits
 * a value at the same offsets. Evaluate passes phi labels on to the phi nodes, which ask back for
 * masks and widths. Widths must be set before the virtual resources that use them, since
 * DefineVirtual copies them.
 */
#include "core/compiler_core/src/dataflow/EctRules.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"

EctRules::~EctRules() = default;

EctRules::Impl& EctRules::Record() {
    if (impl_ == nullptr) impl_ = std::make_unique<Impl>();
    return *impl_;
}

void EctRules::SetDefaultWidth(int width) { Record().defaultWidth = width; }

void EctRules::SetWidth(std::uint32_t resource, int width) {
    Impl& impl = Record();
    // Numbers skipped on the way get the default width of this moment, and a later SetDefaultWidth
    // does not change them: setting resource 5 first makes entries 0 to 5.
    if (impl.widths.size() < resource + 1) impl.widths.resize(resource + 1, impl.defaultWidth);
    impl.widths[resource] = width;
}

void EctRules::DefineVirtual(std::uint32_t resource, int high, int low) {
    Impl& impl = Record();
    if (impl.widths.size() < resource + 1) impl.widths.resize(resource + 1, impl.defaultWidth);
    impl.virtuals.Set(resource);
    const auto [entry, made] = impl.virtualMap.emplace(resource, VirtualResource());
    // The first definition stands; defining the same number again changes nothing.
    if (!made) return;
    VirtualResource& record = entry->second;
    // Low goes first, so offsets rise with the index. A gap has width 0 and takes no room: two
    // 32-bit parts give 64, one part and a gap give 32.
    for (const int part : {low, high}) {
        const int width = part >= 0 ? Width(static_cast<std::uint32_t>(part)) : 0;
        record.parts.push_back(part);
        record.widths.push_back(width);
        record.width += width;
    }
}

int EctRules::ResourceCount() const {
    if (impl_ == nullptr) return 0;
    const auto count = static_cast<int>(impl_->widths.size());
    if (impl_->virtualMap.empty()) return count;
    const auto highest = static_cast<int>(impl_->virtualMap.rbegin()->first);
    return highest < count ? count : highest + 1;
}

bool EctRules::IsVirtual(std::uint32_t resource) const { return impl_ != nullptr && impl_->virtuals.Test(resource); }

void EctRules::ExpandVirtual(EctBitSet& set) const {
    if (impl_ == nullptr) {
        // Without a record there is nothing to expand with, but a derived IsVirtual may still
        // claim a resource, hence the check.
        for (const std::uint32_t r : set)
            GeAssert(!IsVirtual(r), "Register set contains unresolved virtual resource: %d", static_cast<int>(r));
        return;
    }
    EctBitSet work = set & impl_->virtuals;
    while (!work.IsEmpty()) {
        // The loop walks a copy because the body edits the work set. A part that is itself virtual
        // goes back into it and is expanded in a later round, so nested definitions end in real
        // parts.
        for (const std::uint32_t v : EctBitSet(work)) {
            work.Reset(v);
            set.Reset(v);
            const auto found = impl_->virtualMap.find(v);
            if (found == impl_->virtualMap.end()) continue;
            for (const int part : found->second.parts) {
                if (part < 0) continue;
                set.Set(static_cast<std::uint32_t>(part));
                if (IsVirtual(static_cast<std::uint32_t>(part))) work.Set(static_cast<std::uint32_t>(part));
            }
        }
    }
}

int EctRules::Width(std::uint32_t resource) const {
    if (impl_ == nullptr) return 0;
    if (IsVirtual(resource)) {
        const auto found = impl_->virtualMap.find(resource);
        return found != impl_->virtualMap.end() ? found->second.width : 0;
    }
    // A number past the table is not an error; it has the default width.
    return resource < impl_->widths.size() ? impl_->widths[resource] : impl_->defaultWidth;
}

EctValueNumberPtr EctRules::Mask(std::uint32_t resource) {
    const int width = Width(resource);
    // The reference fills the map slot in place, so resources of equal width share the mask that
    // MergeValues compares operands with.
    EctValueNumberPtr& mask = Record().masks[width];
    if (!mask) mask = EctValueNumberPtr::Mask(width);
    return mask;
}

const EctRules::VirtualResource& EctRules::Virtual(std::uint32_t resource) const {
    const auto found = impl_ != nullptr ? impl_->virtualMap.find(resource) : decltype(impl_->virtualMap.end())();
    // The null test comes first, so the placeholder iterator is never compared with a map's end.
    if (impl_ == nullptr || found == impl_->virtualMap.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "Uninitialized virtual resource: %u", resource);
        MsConsole::Instance().InternalError("EctRules::Impl::GetVirtualResource", text);
    }
    return found->second;
}

EctValueNumberPtr EctRules::GetVirtualResource(std::uint32_t resource, const EctContext& context) {
    const VirtualResource& record = Virtual(resource);
    EctValueNumberPtr result(0);
    int offset = 0;
    for (std::size_t i = 0; i < record.parts.size(); ++i) {
        if (record.parts[i] >= 0) {
            const EctValueNumberPtr part = context.Get(static_cast<std::uint32_t>(record.parts[i]));
            // Each part is zero-extended to the full width before the shift, or its bits would be
            // lost at the top. With 32-bit parts, low 5 and high 2, the result is 2 << 32 | 5.
            result = part.Extend(record.width, record.widths[i], false).Lsl(EctValueNumberPtr(offset)).Ior(result);
        }
        offset += record.widths[i];
    }
    return result;
}

void EctRules::SetVirtualResource(std::uint32_t resource, const EctValueNumberPtr& value, const EctContext& context) {
    const VirtualResource& record = Virtual(resource);
    int offset = 0;
    for (std::size_t i = 0; i < record.parts.size(); ++i) {
        if (record.parts[i] >= 0) {
            const auto part = static_cast<std::uint32_t>(record.parts[i]);
            // The inverse of GetVirtualResource: from 2 << 32 | 5 the low part gets 5 and the high
            // part, shifted down by 32, gets 2.
            context.Set(part, value.Lsr(EctValueNumberPtr(offset)).Truncate(record.widths[i]).And(Mask(part)));
        }
        offset += record.widths[i];
    }
}

bool EctRules::Evaluate(const EctContext&, const EctContext& output, const Position& position) {
    const EctBlockElement* e = position.Element();
    if (e == nullptr) return false;
    EctDataFlowNode* node = e->dataFlowNode;
    switch (e->kind) {
    case EctBlockElementKind::Entry:
        // Evaluating the entry again leaves what it already gave.
        for (const std::uint32_t r : node->DefinedSet()) {
            // Only a definition still without a value, or at top, becomes unknown; MergeValues
            // ignores top values, so leaving one here would hide this definition from a phi.
            const EctDUChain* chain = node->GetDefChain(r);
            if (chain != nullptr && (!chain->PeekValue() || chain->PeekValue()->IsTop()))
                output.Set(r, EctValueNumberPtr::Unknown(Width(r)));
        }
        return true;
    case EctBlockElementKind::PhiLabel:
        // Walking a copy keeps the loop independent of changes to the node's set during a merge.
        // Each defined resource needs a chain here; chains that are not phis are passed over.
        for (const std::uint32_t r : EctBitSet(node->DefinedSet()))
            if (EctPhiNode* phi = node->GetDefChain(r)->AsPhi()) phi->MergeValues(output, r, *this);
        return true;
    case EctBlockElementKind::Label:
    case EctBlockElementKind::Exit: return true;
    default: return false;
    }
}

bool EctRules::MustKeep(const Position& position) const {
    const EctBlockElement* e = position.Element();
    // A position without an element counts as one to keep.
    return e == nullptr || (e->kind != EctBlockElementKind::Label && e->kind != EctBlockElementKind::PhiLabel);
}

bool EctRules::HasMemoryEffect(const Position& position) const {
    return position.Element() != nullptr && position.Element()->kind == EctBlockElementKind::Entry;
}

bool EctRules::GetUsesDefs(const Position& position, EctBitSet&, EctBitSet& defined) const {
    const EctBlockElement* e = position.Element();
    if (e == nullptr) return false;
    switch (e->kind) {
    case EctBlockElementKind::Entry:
    case EctBlockElementKind::UnreachableEntry: {
        const auto count = static_cast<std::uint32_t>(ResourceCount());
        defined.Fill(count);
        // Clears whatever the fill set between the count and the end of the last word, so the set
        // names no resource that does not exist.
        for (std::uint32_t r = count; r < defined.WordCount() * EctBitSet::kBitsPerWord; ++r) defined.Reset(r);
        // Virtual resources can simply go: their real parts have lower numbers, so the fill
        // already put them in.
        if (impl_ != nullptr) defined -= impl_->virtuals;
        ExpandVirtual(defined);
        return true;
    }
    case EctBlockElementKind::Label:
    // Labels use and define nothing, so both sets stay as the caller passed them.
    case EctBlockElementKind::PhiLabel: return true;
    default: return false;
    }
}
