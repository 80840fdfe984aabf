/*
 * Holds the graph of browse entities: scopes with members and bases, simple entities with a type,
 * and templates that wrap another entity. Links to members, bases, types and templated entities
 * are counted, while the parent pointer is not; each scope therefore also keeps children_, through
 * which the parent pointers are cleared when it goes. SetParent joins both sides of the parent
 * link, and the index name decides whether a scope already lists an entity. PbInfoCopier
 * duplicates a graph in two steps, first the bare entity through CloneFor, then its links through
 * CopyLinks.
 */
#include "ide/projectmanager/engine/browse/PbInfo.h"

#include <algorithm>
#include <stdexcept>

#include "ide/projectmanager/engine/browse/PbOutputFormat.h"

// Orders by line, then column, so 3:9 comes before 4:1. The file is not compared, so the order
// means something only within one file.
bool PbLocation::operator<(const PbLocation& other) const
{
    if (!IsValid() || !other.IsValid())
        throw std::logic_error("Unable to compare ordering of invalid locations!");
    if (line_ != other.line_)
        return line_ < other.line_;
    return column_ < other.column_;
}

PmBrowseItem* PbInfo::Owner() const { return Parent(); }

const std::string& PbInfo::IndexName() const
{
    // The name is made on first use and kept; an empty string stands for not made yet.
    if (indexName_.empty())
        indexName_ = MakeIndexName();
    return indexName_;
}

void PbInfo::SetIndexName(const std::string& name)
{
    // Only the part after the last colon is kept, so "A::B" is stored as "B".
    const size_t colon = name.rfind(':');
    indexName_ = colon == std::string::npos ? name : name.substr(colon + 1);
}

void PbInfo::Describe(PbOutputFormat*, PbOutputItem& item) const { item.SetAttribute("name", IndexName()); }

void PbInfo::Output(PbOutputFormat* format) const
{
    PbOutputItem item(Kind());
    Describe(format, item);
    item.SendTo(format);
}

void PbInfo::CopyLinks(PbInfo&, PbInfoCopier&) const {}

const PbFileRecord* PbInfoCopier::Record(const PbFileRecord* record) const
{
    if (record == nullptr)
        return nullptr;
    const auto found = records_.find(record);
    return found == records_.end() ? nullptr : found->second;
}

PbInfo* PbInfoCopier::Copy(const PbInfo* entity)
{
    if (entity == nullptr)
        return nullptr;
    const auto found = copies_.find(entity);
    if (found != copies_.end())
        return found->second.get();
    // The copy is entered in the map before its links are made, so a cycle, such as a struct whose
    // field points to it, finds the existing copy instead of cloning without end. A nested call
    // can return a copy whose links are still pending.
    PbInfo* copy = entity->CloneFor(*this);
    copies_.emplace(entity, copy);
    pending_.emplace_back(entity, copy);
    // The links are made by the outermost call, one entity after the other: a chain of
    // parents or members is as long as the source makes it, too long to follow by recursion.
    if (!linking_) {
        linking_ = true;
        while (!pending_.empty()) {
            // The pair is taken out by value before CopyLinks runs, because that call can add to
            // pending_ through Copy.
            const auto [original, made] = pending_.back();
            pending_.pop_back();
            original->CopyLinks(*made, *this);
        }
        linking_ = false;
    }
    return copy;
}

PbFileItemInfo::PbFileItemInfo(const PbFileItemInfo& other, PbInfoCopier& copier)
    : PbInfo(other, 0),
      location_(copier.Record(other.location_.File()), other.location_.Line(), other.location_.Column())
{
    units_.reserve(other.units_.size());
    for (const PbFileRecord* unit : other.units_)
        units_.push_back(copier.Record(unit));
}

bool PbFileItemInfo::IsInFile(const PbFileRecord* file) const
{
    return location_.File() == file || std::find(units_.begin(), units_.end(), file) != units_.end();
}

void PbFileItemInfo::AddFile(const PbFileRecord* file)
{
    if (std::find(units_.begin(), units_.end(), file) == units_.end())
        units_.push_back(file);
}

int PbFileItemInfo::RemoveFile(const PbFileRecord* file)
{
    const auto found = std::find(units_.begin(), units_.end(), file);
    if (found == units_.end())
        return 0;
    units_.erase(found);
    return 1;
}

void PbFileItemInfo::Describe(PbOutputFormat* format, PbOutputItem& item) const
{
    PbInfo::Describe(format, item);
    item.SetLocation(location_);
}

void PbFileItemInfo::Redeclare(std::string name, const PbLocation& location)
{
    SetName(std::move(name));
    location_ = location;
}

PbEntityInfo::~PbEntityInfo()
{
    // Without this the parent's destructor would write to a dead child. The member list needs no
    // such step, as it holds a count on what it lists.
    if (parent_ != nullptr)
        parent_->children_.erase(this);
}

// Walks the parents without recursion: scopes that error recovery left open can nest as deep
// as the source has declarations.
std::string PbEntityInfo::DoFullName() const
{
    // Names are gathered from the inside out and joined in reverse. For Get in class Box of a
    // template with parameter T in namespace lib, the class is skipped and the result is
    // "lib::Box<T>::Get".
    std::vector<std::string> names;
    for (const PbEntityInfo* entity = this; entity != nullptr; entity = entity->parent_) {
        // A class that a template declares goes by the template's name.
        if (entity->Kind() == kPbClass && dynamic_cast<const PbTemplateInfo*>(entity->parent_) != nullptr)
            continue;
        std::string name = entity->IndexName();
        // The address tells unnamed entities that are alive at the same time apart.
        if (name.empty())
            name = "<Unnamed " + std::to_string(reinterpret_cast<std::uintptr_t>(entity)) + ">";
        names.push_back(std::move(name));
    }
    std::string full;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!full.empty() || it != names.rbegin())
            full += "::";
        full += *it;
    }
    return full;
}

bool PbEntityInfo::Encloses(const PbCompositeInfo* scope) const
{
    for (const PbEntityInfo* walk = scope; walk != nullptr; walk = walk->parent_)
        if (walk == this)
            return true;
    return false;
}

void PbEntityInfo::Describe(PbOutputFormat* format, PbOutputItem& item) const
{
    PbFileItemInfo::Describe(format, item);
    if (parent_ != nullptr)
        item.SetAttribute("parent", parent_->DoFullName());
}

PbEntityInfo* PbEntityInfo::SetParent(PbCompositeInfo* parent)
{
    if (parent == parent_)
        return this;
    // A scope never goes inside itself (the same declaration met again inside its own body,
    // as a header that includes itself shows it).
    if (Encloses(parent))
        return this;
    // Leaving a parent may drop the last count; a new entity without a parent (still in its
    // constructor) has none to lose.
    PbRef<PbEntityInfo> keep;
    if (parent_ != nullptr) {
        keep = this;
        parent_->children_.erase(this);
        parent_->RemoveMember(this);
    }
    parent_ = parent;
    if (parent == nullptr)
        return this;
    parent->children_.insert(this);
    // When the scope already lists another entity of this index name, that one is returned and
    // this one stays unlisted, though its parent_ is set and it is in children_. Callers should go
    // on with the returned entity.
    return parent->AddMember(this);
}

void PbEntityInfo::CopyLinks(PbInfo& copy, PbInfoCopier& copier) const
{
    auto& target = static_cast<PbEntityInfo&>(copy);
    target.type_ = copier.Copy(type_.get());
    if (parent_ != nullptr) {
        // The parent link is written directly and not through SetParent, which would also list the
        // copy as a member; the parent's own CopyLinks fills that list in the original order.
        target.parent_ = copier.CopyAs<PbCompositeInfo>(parent_);
        target.parent_->children_.insert(&target);
    }
}

void PbEntityInfo::ForEachLinked(const std::function<void(PbInfo*)>& visit) const
{
    if (type_)
        visit(type_.get());
    if (parent_ != nullptr)
        visit(parent_);
}

PbCompositeInfo::PbCompositeInfo(std::string name, int kind, const PbLocation& location, PbCompositeInfo* parent)
    : PbEntityInfo(std::move(name), kind, location)
{
    if (parent != nullptr)
        SetParent(parent);
}

PbCompositeInfo::~PbCompositeInfo()
{
    // Listed members are detached first. The loop then reaches the children that were never listed
    // or are held elsewhere, whose parent_ would otherwise point to a dead scope.
    MoveMembersTo(nullptr);
    for (PbEntityInfo* child : children_)
        child->parent_ = nullptr;
    children_.clear();
}

namespace {

template <typename List>
int ListItems(const List& list, PbItemVector* items)
{
    // A null vector asks for the count alone; otherwise old contents are replaced by uncounted
    // pointers.
    if (items != nullptr) {
        items->clear();
        for (const auto& entry : list)
            items->push_back(entry.get());
    }
    return static_cast<int>(list.size());
}

}  // namespace

int PbCompositeInfo::Members(PbItemVector* items) const { return ListItems(members_, items); }
int PbCompositeInfo::Bases(PbItemVector* items) const { return ListItems(bases_, items); }

std::string PbCompositeInfo::KindPrefix() const
{
    switch (Kind()) {
    case kPbClass: return "class ";
    case kPbUnion: return "union ";
    case kPbNamespace: return "namespace ";
    case kPbEnum: return "enum ";
    default: return {};
    }
}

// Lists the entity unless it, or another of the same index name, is there already; the first one
// wins and is returned. It does not touch parent_, which is up to SetParent or MoveMembersTo.
PbEntityInfo* PbCompositeInfo::AddMember(PbEntityInfo* entity)
{
    const std::string& name = entity->IndexName();
    for (const auto& member : members_)
        if (member.get() == entity || member->IndexName() == name)
            return member.get();
    members_.emplace_back(entity);
    return entity;
}

void PbCompositeInfo::RemoveMember(PbEntityInfo* entity)
{
    // This may drop the last count on the entity, which is why SetParent holds one of its own.
    std::erase_if(members_, [entity](const PbRef<PbEntityInfo>& member) { return member.get() == entity; });
}

void PbCompositeInfo::MoveMembersTo(PbCompositeInfo* target)
{
    while (!members_.empty()) {
        // The local reference keeps the member alive between leaving this list and joining the
        // target's. Taking from the front keeps the order.
        PbRef<PbEntityInfo> member = members_.front();
        members_.erase(members_.begin());
        if (member->parent_ == target)
            continue;
        if (member->parent_ != nullptr)
            member->parent_->children_.erase(member.get());
        // A member that contains the target is left without a parent, since joining would make a
        // cycle that the parent walks could not leave.
        const bool joins = target != nullptr && !member->Encloses(target);
        member->parent_ = joins ? target : nullptr;
        if (joins) {
            target->children_.insert(member.get());
            // If the target already lists the name, the member is not added and lives on only if
            // something else holds a count on it.
            target->AddMember(member.get());
        }
    }
}

bool PbCompositeInfo::HasMember(const PbEntityInfo* entity) const
{
    return std::any_of(members_.begin(), members_.end(),
                       [entity](const auto& member) { return member.get() == entity; });
}

void PbCompositeInfo::AddBase(PbInfo* base)
{
    // Bases are matched by index name, and the first one of a name stays.
    const std::string& name = base->IndexName();
    for (const auto& existing : bases_)
        if (existing->IndexName() == name)
            return;
    bases_.emplace_back(base);
}

void PbCompositeInfo::CopyLinks(PbInfo& copy, PbInfoCopier& copier) const
{
    PbEntityInfo::CopyLinks(copy, copier);
    auto& target = static_cast<PbCompositeInfo&>(copy);
    for (const auto& member : members_)
        target.members_.emplace_back(copier.CopyAs<PbEntityInfo>(member.get()));
    for (const auto& base : bases_)
        target.bases_.emplace_back(copier.Copy(base.get()));
}

void PbCompositeInfo::ReleaseLinks()
{
    PbEntityInfo::ReleaseLinks();
    // Besides dropping the counts, this clears the members' parent pointers.
    MoveMembersTo(nullptr);
    bases_.clear();
}

void PbCompositeInfo::ForEachLinked(const std::function<void(PbInfo*)>& visit) const
{
    PbEntityInfo::ForEachLinked(visit);
    for (const auto& member : members_)
        visit(member.get());
    for (const auto& base : bases_)
        visit(base.get());
}

namespace {

int TemplateKind(const PbEntityInfo* templated)
{
    switch (templated->Kind()) {
    case kPbClass: return kPbClassTemplate;
    case kPbFunction: return kPbFunctionTemplate;
    default: return kPbOtherTemplate;
    }
}

}  // namespace

PbTemplateInfo::PbTemplateInfo(PbEntityInfo* templated, std::vector<std::string> parameters, PbCompositeInfo* parent)
    : PbCompositeInfo(templated->IndexName(), TemplateKind(templated), templated->Location(), nullptr),
      parameters_(std::move(parameters)), templated_(templated)
{
    // The parent is set here, not by the base constructor, because listing asks for the index
    // name. During the base constructor the virtual MakeIndexName would not yet be this class's,
    // and the name would be cached without its template arguments.
    if (parent != nullptr)
        SetParent(parent);
}

// Members and bases come from the templated entity, not from the template's own lists. Without a
// templated entity the vector is left untouched, so callers must go by the count.
int PbTemplateInfo::Members(PbItemVector* items) const { return templated_ ? templated_->Members(items) : 0; }
int PbTemplateInfo::Bases(PbItemVector* items) const { return templated_ ? templated_->Bases(items) : 0; }

PbCompositeInfo* PbTemplateInfo::AsComposite()
{
    // A template counts as a scope only if what it wraps is one; the answer is then the template
    // itself.
    return templated_ && templated_->AsComposite() != nullptr ? this : nullptr;
}

std::string PbTemplateInfo::TemplateArgs() const
{
    std::string accumulated;
    // Each parameter is put in front, so the text runs from the last to the first: "A", "B" gives
    // "B, A, ", and cutting the final two characters leaves "<B, A>". No parameters give "<>". The
    // result is part of the index name, so its order matters for matching.
    for (const std::string& parameter : parameters_)
        accumulated = parameter + ", " + accumulated;
    if (accumulated.size() >= 2)
        accumulated.resize(accumulated.size() - 2);
    return "<" + accumulated + ">";
}

void PbTemplateInfo::CopyLinks(PbInfo& copy, PbInfoCopier& copier) const
{
    PbCompositeInfo::CopyLinks(copy, copier);
    static_cast<PbTemplateInfo&>(copy).templated_ = copier.CopyAs<PbEntityInfo>(templated_.get());
}

void PbTemplateInfo::ReleaseLinks()
{
    PbCompositeInfo::ReleaseLinks();
    templated_ = {};
}

void PbTemplateInfo::ForEachLinked(const std::function<void(PbInfo*)>& visit) const
{
    PbCompositeInfo::ForEachLinked(visit);
    if (templated_)
        visit(templated_.get());
}

PbSimpleInfo::PbSimpleInfo(std::string name, int kind, const PbLocation& location, PbCompositeInfo* parent)
    : PbEntityInfo(std::move(name), kind, location)
{
    if (parent != nullptr)
        SetParent(parent);
}

int PbSimpleInfo::Members(PbItemVector* items) const
{
    // Only the direct type is asked: a field whose type entity is a typedef shows nothing, because
    // typedefs answer 0 here. In that case the vector keeps its old contents.
    return ShowsTypeMembers() && Type() != nullptr ? Type()->Members(items) : 0;
}

int PbSimpleInfo::Bases(PbItemVector* items) const
{
    return ShowsTypeMembers() && Type() != nullptr ? Type()->Bases(items) : 0;
}

std::string PbSimpleInfo::DoTypeName() const { return Type() != nullptr ? Type()->DoFullName() : std::string(); }
