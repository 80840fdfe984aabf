/*
 * Keeps resources and frames in chained, reference-counted names blocks, and indexes, prints and
 * compares them. The Add operations of the handle fill an entry and pass it to the block's append
 * functions, which set its global index and its pointer back to the block. Lookups send an index
 * below the base count to the extended block. Printed names depend on that back pointer, since the
 * block knows its frame count and its repeated names. Equality and order both come from the
 * three-way helpers at the top, so they agree. A block has to be complete before another extends
 * it, because the base counts are copied once.
 */
#include "ToolUtil/debuginfo/OgCfiNames.h"

#include <set>
#include <tuple>

namespace {

// RawName returns a reference, so the empty name of a default handle needs an object that outlives
// the call.
const std::string kEmpty;

int CompareText(const std::string& a, const std::string& b) {
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Three-way comparison of frame handles by kind and content; -1 also for a default handle before
// a set one.
int CompareFrames(const OgCfiFrameRef& a, const OgCfiFrameRef& b) {
    // The same entry needs no look at its content; this also makes two default handles equal.
    if (a.Entry() == b.Entry())
        return 0;
    if (!a.IsSet() || !b.IsSet())
        return a.IsSet() ? 1 : -1;
    if (a.FrameKind() != b.FrameKind())
        return a.FrameKind() < b.FrameKind() ? -1 : 1;
    switch (a.FrameKind()) {
    case OgCfiFrameRef::kStackFrame: {
        // The resource is compared by global index, not by content. Stack frames of two separate
        // blocks can therefore match, and the call does not go back into CompareResources, which
        // itself calls CompareFrames for frame cells.
        const auto ka = std::make_tuple(a.Resource().Index(), a.Id());
        const auto kb = std::make_tuple(b.Resource().Index(), b.Id());
        return ka < kb ? -1 : (ka == kb ? 0 : 1);
    }
    case OgCfiFrameRef::kStaticOverlayFrame:
        return CompareText(a.OverlayName(), b.OverlayName());
    default:
        return 0;
    }
}

int CompareResources(const OgCfiResourceRef& a, const OgCfiResourceRef& b) {
    if (a.Entry() == b.Entry())
        return 0;
    if (!a.IsSet() || !b.IsSet())
        return a.IsSet() ? 1 : -1;
    // Sizes are ordered as unsigned numbers, so a negative size comes last: -1 counts as
    // 4294967295 and orders after 64.
    if (a.Size() != b.Size())
        return static_cast<std::uint32_t>(a.Size()) < static_cast<std::uint32_t>(b.Size()) ? -1 : 1;
    if (a.FrameOffset() != b.FrameOffset())
        return a.FrameOffset() < b.FrameOffset() ? -1 : 1;
    if (int byName = CompareText(a.RawName(), b.RawName()))
        return byName;
    // For resources that are not frame cells both frames are default handles, which compare equal.
    return CompareFrames(a.Frame(), b.Frame());
}

// Three-way comparison of two blocks' own content and their extended chains.
int CompareBlocks(const OgCfiNames* a, const OgCfiNames* b) {
    // Ends the recursion at a shared extended block, or at the null handles below two base blocks.
    if (a == b)
        return 0;
    if (a == nullptr || b == nullptr)
        return a == nullptr ? -1 : 1;
    if (a->OwnFrameCount() != b->OwnFrameCount())
        return a->OwnFrameCount() < b->OwnFrameCount() ? -1 : 1;
    for (std::uint32_t i = 0; i < a->OwnFrameCount(); ++i) {
        // Each side adds its own base count, so the entries are paired by their position within
        // the block even where the two chains below differ in length.
        if (int c = CompareFrames(a->Frame(a->BaseFrameCount() + i), b->Frame(b->BaseFrameCount() + i)))
            return c;
    }
    if (a->OwnResourceCount() != b->OwnResourceCount())
        return a->OwnResourceCount() < b->OwnResourceCount() ? -1 : 1;
    for (std::uint32_t i = 0; i < a->OwnResourceCount(); ++i) {
        const OgCfiResourceRef ra = a->Resource(a->BaseResourceCount() + i);
        const OgCfiResourceRef rb = b->Resource(b->BaseResourceCount() + i);
        if (int c = CompareResources(ra, rb))
            return c;
        // CompareResources leaves the virtual flag out, so blocks that differ only in it are told
        // apart here; the virtual one orders later.
        if (ra.IsVirtual() != rb.IsVirtual())
            return ra.IsVirtual() ? 1 : -1;
    }
    // The maps hold global indices, so equal parts at different chain positions count as
    // different.
    if (a->OwnParts() != b->OwnParts())
        return a->OwnParts() < b->OwnParts() ? -1 : 1;
    // The extended blocks come last: they decide only between blocks whose own content is equal.
    return CompareBlocks(a->Extended().Get(), b->Extended().Get());
}

}  // namespace

// ---- OgCfiFrameRef

std::int32_t OgCfiFrameRef::FrameKind() const { return entry_->kind; }
OgCfiResourceRef OgCfiFrameRef::Resource() const { return entry_->resource; }
std::int32_t OgCfiFrameRef::Id() const { return entry_->memoryType; }
const std::string& OgCfiFrameRef::OverlayName() const { return entry_->name; }
std::uint32_t OgCfiFrameRef::Index() const { return entry_->index; }

// The count is that of the block declaring the frame, including what it extends but not what
// extends it. The only frame of a base block prints as "CFA" even after an extension adds a second
// one, which prints with its own suffix because its block counts 2.
std::string OgCfiFrameRef::CfaName() const {
    if (entry_->block->FrameCount() == 1)
        return "CFA";
    switch (entry_->kind) {
    case kStackFrame:
        return "CFA_" + entry_->resource.RawName();
    case kStaticOverlayFrame:
        return "CFA_" + entry_->name;
    default:
        return "CBA_" + std::to_string(entry_->index);
    }
}

bool operator==(const OgCfiFrameRef& a, const OgCfiFrameRef& b) { return CompareFrames(a, b) == 0; }
bool OgCfiFrameRef::Less(const OgCfiFrameRef& a, const OgCfiFrameRef& b) { return CompareFrames(a, b) < 0; }

// ---- OgCfiResourceRef

const std::string& OgCfiResourceRef::RawName() const { return entry_ ? entry_->name : kEmpty; }
std::int32_t OgCfiResourceRef::Size() const { return entry_->size; }
bool OgCfiResourceRef::IsVirtual() const { return entry_->isVirtual; }
bool OgCfiResourceRef::IsFrameCell() const { return entry_->isFrameCell; }
OgCfiFrameRef OgCfiResourceRef::Frame() const { return entry_->frame; }
std::int32_t OgCfiResourceRef::FrameOffset() const { return entry_->offset; }
std::uint32_t OgCfiResourceRef::Index() const { return entry_->index; }
std::uint32_t OgCfiResourceRef::PartCount() const { return entry_->block->PartCount(entry_->index); }
OgCfiResourceRef OgCfiResourceRef::Part(std::uint32_t j) const { return entry_->block->Part(entry_->index, j); }

std::string OgCfiResourceRef::Name() const {
    if (entry_->isFrameCell) {
        // With a single frame, a cell of 32 bits at offset -8 prints as "FCC_CFA_-8_32".
        return "FCC_" + entry_->frame.CfaName() + "_" + std::to_string(entry_->offset) + "_" +
               std::to_string(entry_->size);
    }
    // The declaring block is asked, so a base resource does not see names added by an extension.
    // With R1 of 64 bits in the base and R1 of 32 bits in the extension, the first prints "R1" and
    // the second "R1:32".
    if (entry_->block->NameClashes(entry_->index))
        return entry_->name + ":" + std::to_string(entry_->size);
    return entry_->name;
}

bool operator==(const OgCfiResourceRef& a, const OgCfiResourceRef& b) { return CompareResources(a, b) == 0; }
bool OgCfiResourceRef::Less(const OgCfiResourceRef& a, const OgCfiResourceRef& b) {
    return CompareResources(a, b) < 0;
}

// ---- OgCfiNamesPtr

OgCfiNamesPtr::OgCfiNamesPtr(OgCfiNames* block) : block_(block) {
    if (block_)
        ++block_->count_;
}

OgCfiNamesPtr::OgCfiNamesPtr(const OgCfiNamesPtr& other) : OgCfiNamesPtr(other.block_) {}

// The by-value parameter already holds its own reference, so self-assignment cannot drop the count
// to 0. The old block goes out with the parameter.
OgCfiNamesPtr& OgCfiNamesPtr::operator=(OgCfiNamesPtr other) {
    swap(other);
    return *this;
}

OgCfiNamesPtr::~OgCfiNamesPtr() { Release(); }

void OgCfiNamesPtr::Release() {
    // Deleting the block destroys its extended handle, which in turn releases the next block down
    // the chain.
    if (block_ && --block_->count_ == 0)
        delete block_;
    block_ = nullptr;
}

void OgCfiNamesPtr::MakeNew() { *this = OgCfiNames::Create(); }

OgCfiResourceRef OgCfiNamesPtr::AddResource(const std::string& name, std::int32_t size, bool isVirtual) {
    OgCfiResourceEntry entry;
    entry.name = name;
    entry.size = size;
    entry.isVirtual = isVirtual;
    // The index and the block pointer are still unset here; the append function fills them in.
    return block_->AppendResource(std::move(entry));
}

OgCfiResourceRef OgCfiNamesPtr::AddVirtualResource(const std::string& name, std::int32_t size) {
    return AddResource(name, size, true);
}

void OgCfiNamesPtr::AddResourcePart(const OgCfiResourceRef& parted, const OgCfiResourceRef& part) {
    // The parted resource has to be one of this block's own: lookups pass lower indices to the
    // extended block and would not find a list stored here. The part itself may come from anywhere
    // in the chain.
    block_->parts_[parted.Index()].push_back(part.Index());
}

OgCfiFrameRef OgCfiNamesPtr::AddStackFrame(const OgCfiResourceRef& resource, std::int32_t memoryType) {
    OgCfiFrameEntry entry;
    entry.kind = OgCfiFrameRef::kStackFrame;
    entry.resource = resource;
    entry.memoryType = memoryType;
    return block_->AppendFrame(std::move(entry));
}

OgCfiFrameRef OgCfiNamesPtr::AddStaticOverlayFrame(const std::string& segmentName) {
    OgCfiFrameEntry entry;
    entry.kind = OgCfiFrameRef::kStaticOverlayFrame;
    entry.name = segmentName;
    return block_->AppendFrame(std::move(entry));
}

OgCfiFrameRef OgCfiNamesPtr::AddBaseAddress(std::int32_t memoryType) {
    OgCfiFrameEntry entry;
    entry.kind = OgCfiFrameRef::kBaseAddress;
    entry.memoryType = memoryType;
    return block_->AppendFrame(std::move(entry));
}

// The name stays empty, which keeps cells out of the clash search; their printed name is built
// from the frame, offset and size.
OgCfiResourceRef OgCfiNamesPtr::AddFrameCell(const OgCfiFrameRef& frame, std::int32_t offset, std::int32_t size) {
    OgCfiResourceEntry entry;
    entry.size = size;
    entry.isFrameCell = true;
    entry.frame = frame;
    entry.offset = offset;
    return block_->AppendResource(std::move(entry));
}

// A null handle counts as an empty chain, so an extension of it starts at index 0. The lookups by
// index need a set handle.
std::uint32_t OgCfiNamesPtr::ResourceCount() const { return block_ ? block_->ResourceCount() : 0; }
std::uint32_t OgCfiNamesPtr::FrameCount() const { return block_ ? block_->FrameCount() : 0; }
OgCfiResourceRef OgCfiNamesPtr::Resource(std::uint32_t index) const { return block_->Resource(index); }
OgCfiFrameRef OgCfiNamesPtr::Frame(std::uint32_t index) const { return block_->Frame(index); }

std::uint32_t OgCfiNamesPtr::PartCount(const OgCfiResourceRef& resource) const {
    return block_->PartCount(resource.Index());
}

OgCfiResourceRef OgCfiNamesPtr::Part(const OgCfiResourceRef& resource, std::uint32_t j) const {
    return block_->Part(resource.Index(), j);
}

bool operator==(const OgCfiNamesPtr& a, const OgCfiNamesPtr& b) { return CompareBlocks(a.block_, b.block_) == 0; }
bool operator<(const OgCfiNamesPtr& a, const OgCfiNamesPtr& b) { return CompareBlocks(a.block_, b.block_) < 0; }

// ---- OgCfiNames

OgCfiNamesPtr OgCfiNames::Create() { return OgCfiNamesPtr(new OgCfiNames); }

OgCfiNamesPtr OgCfiNames::CreateExtension(const OgCfiNamesPtr& extended) {
    auto* block = new OgCfiNames;
    block->extended_ = extended;
    // From here on these counts split the index range; entries added to the extended block later
    // would not be counted and would collide with this block's indices.
    block->baseResourceCount_ = extended.ResourceCount();
    block->baseFrameCount_ = extended.FrameCount();
    return OgCfiNamesPtr(block);
}

OgCfiResourceRef OgCfiNames::AppendResource(OgCfiResourceEntry entry) {
    // Taken before the push, while the count is still the next free index: with 3 base and 2 own
    // resources the new one gets 5.
    entry.index = ResourceCount();
    entry.block = this;
    // Handles point straight at the entries. A deque leaves its elements in place when it grows at
    // the end, so earlier handles stay valid; a vector would move them.
    resources_.push_back(std::move(entry));
    // A new name can clash with an old one, so the flags are computed again on the next query.
    clashesComputed_ = false;
    return OgCfiResourceRef(&resources_.back());
}

OgCfiFrameRef OgCfiNames::AppendFrame(OgCfiFrameEntry entry) {
    entry.index = FrameCount();
    entry.block = this;
    frames_.push_back(std::move(entry));
    return OgCfiFrameRef(&frames_.back());
}

// The index must be below the total count, as nothing checks it. With 3 base resources, index 4 is
// the own entry at position 1, and index 2 goes to the extended block.
OgCfiResourceRef OgCfiNames::Resource(std::uint32_t index) const {
    if (index < baseResourceCount_)
        return extended_.Resource(index);
    return OgCfiResourceRef(&resources_[index - baseResourceCount_]);
}

OgCfiFrameRef OgCfiNames::Frame(std::uint32_t index) const {
    if (index < baseFrameCount_)
        return extended_.Frame(index);
    return OgCfiFrameRef(&frames_[index - baseFrameCount_]);
}

std::uint32_t OgCfiNames::PartCount(std::uint32_t resourceIndex) const {
    if (resourceIndex < baseResourceCount_)
        return extended_->PartCount(resourceIndex);
    auto found = parts_.find(resourceIndex);
    return found == parts_.end() ? 0 : static_cast<std::uint32_t>(found->second.size());
}

OgCfiResourceRef OgCfiNames::Part(std::uint32_t resourceIndex, std::uint32_t j) const {
    if (resourceIndex < baseResourceCount_)
        return extended_->Part(resourceIndex, j);
    // Parts are stored as global indices and may lie in an extended block, so they go through the
    // full lookup. A resource without parts or a part number past the end throws
    // std::out_of_range.
    return Resource(parts_.at(resourceIndex).at(j));
}

bool OgCfiNames::NameClashes(std::uint32_t resourceIndex) const {
    // The flags for the whole chain are computed on the first query and kept until a resource is
    // appended.
    if (!clashesComputed_) {
        clashes_.assign(ResourceCount(), 0);
        std::map<std::string, std::uint32_t> seen;
        for (std::uint32_t i = 0; i < ResourceCount(); ++i) {
            const OgCfiResourceRef resource = Resource(i);
            if (resource.IsFrameCell() || resource.RawName().empty())
                continue;
            // The map keeps the first holder of each name, and every later one marks both itself
            // and that first one. The names A, B, A, A give the flags 1, 0, 1, 1.
            auto [at, added] = seen.emplace(resource.RawName(), i);
            if (!added) {
                clashes_[at->second] = 1;
                clashes_[i] = 1;
            }
        }
        clashesComputed_ = true;
    }
    return resourceIndex < clashes_.size() && clashes_[resourceIndex] != 0;
}

bool OgCfiNames::Equal(const OgCfiNames& a, const OgCfiNames& b) { return CompareBlocks(&a, &b) == 0; }
bool OgCfiNames::Less(const OgCfiNames& a, const OgCfiNames& b) { return CompareBlocks(&a, &b) < 0; }
