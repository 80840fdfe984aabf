#include "core/compiler_core/src/dataflow/EctRules.h"

#include "ToolUtil/check/GeAssert.h"

EctRules::~EctRules() = default;

EctRules::Impl& EctRules::Record() {
    if (impl_ == nullptr) impl_ = std::make_unique<Impl>();
    return *impl_;
}

void EctRules::SetDefaultWidth(int width) { Record().defaultWidth = width; }

void EctRules::SetWidth(std::uint32_t resource, int width) {
    Impl& impl = Record();
    if (impl.widths.size() < resource + 1) impl.widths.resize(resource + 1, impl.defaultWidth);
    impl.widths[resource] = width;
}

void EctRules::DefineVirtual(std::uint32_t resource, int high, int low) {
    Impl& impl = Record();
    if (impl.widths.size() < resource + 1) impl.widths.resize(resource + 1, impl.defaultWidth);
    impl.virtuals.Set(resource);
    const auto [entry, made] = impl.virtualMap.emplace(resource, VirtualResource());
    if (!made) return;
    VirtualResource& record = entry->second;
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
        for (const std::uint32_t r : set)
            GeAssert(!IsVirtual(r), "Register set contains unresolved virtual resource: %d", static_cast<int>(r));
        return;
    }
    EctBitSet work = set & impl_->virtuals;
    while (!work.IsEmpty()) {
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
    return resource < impl_->widths.size() ? impl_->widths[resource] : impl_->defaultWidth;
}

bool EctRules::MustKeep(const Position& position) const {
    const EctBlockElement* e = position.Element();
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
        for (std::uint32_t r = count; r < defined.WordCount() * EctBitSet::kBitsPerWord; ++r) defined.Reset(r);
        if (impl_ != nullptr) defined -= impl_->virtuals;
        ExpandVirtual(defined);
        return true;
    }
    case EctBlockElementKind::Label:
    case EctBlockElementKind::PhiLabel: return true;
    default: return false;
    }
}
