/*
 * Builds the source browser's tree of rows, filtered and sorted; child rows are made when their
 * parent is expanded or probed. Expand has CollectChildren turn engine entities into items, sorts
 * them, gives each its branch and line codes, and opens again those whose paths PgBrowseState
 * remembers. GetRowData then completes a copy of the row for drawing. Filters and expanded paths
 * live in the one PgBrowseState, so a changed filter shows only once the rows are collected again.
 * Items keep plain pointers to engine objects, which must outlive them.
 */
#include "ide/projectmanager/gui/PgBrowseItem.h"

#include <algorithm>
#include <strings.h>

#include "common/resources/ResString.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgResources.h"

namespace {

// The vertical line is the character 0, so a line code string can hold nulls inside it: go by its
// length, not by c_str() alone.
constexpr char kCodeVertical = 0, kCodeEmpty = 1, kCodeLast = 2, kCodeSibling = 3, kCodeNoExpander = 4,
               kCodeCollapsed = 5, kCodeExpanded = 6;

// The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
// which is undefined.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text of a sort column: 0 the name, 1 the type name, 2 the full name, 3 the file, 4 the
// kind text.
const std::string& ColumnText(const PgBrowseItemData& data, int column)
{
    static const std::string unknown = "???";
    switch (column) {
    case 0: return data.name;
    case 1: return data.typeName;
    case 2: return data.fullName;
    case 3: return data.file;
    case 4: return data.kindText;
    default: return unknown;
    }
}

}  // namespace

PgBrowseState& PgBrowseState::Instance()
{
    static PgBrowseState state;
    return state;
}

void PgBrowseState::SetFileFilter(int applied, const std::string& toolChainPrefix,
                                  const std::set<std::string>& projectFiles)
{
    fileFilter_ = applied;
    toolChainPrefix_ = toolChainPrefix;
    projectFiles_ = projectFiles;
}

unsigned PgBrowseState::KindBit(int entityKind)
{
    // Kind 1 gives bit 0 and kind 13 gives 0x1000; a result of 0 means the type filter cannot hide
    // the kind.
    return entityKind >= 1 && entityKind <= 13 ? 1u << (entityKind - 1) : 0;
}

// Kinds 1 to 11 become 0 to 10, which leaves 11 free for the configuration row; 12 and 13 stay.
int PgBrowseState::RowKindOf(int entityKind)
{
    if (entityKind >= 1 && entityKind <= 11)
        return entityKind - 1;
    if (entityKind == 12 || entityKind == 13)
        return entityKind;
    return kPgRowOther;
}

const std::string& PgBrowseState::KindText(int rowKind)
{
    // Filled on first use, in row kind order: 0 to 10 from consecutive resource ids, then 11 to 15
    // from the list below. Reordering that list would give rows the wrong texts.
    if (kindTexts_.empty()) {
        for (unsigned i = 0; i <= 10; ++i)
            kindTexts_.push_back(ResString(PgRes::kStrBrowseKindFirst + i));
        for (unsigned id :
             {PgRes::kStrBrowseKindConfiguration, PgRes::kStrBrowseKindFunctionTemplate,
              PgRes::kStrBrowseKindClassTemplate, PgRes::kStrBrowseKindBaseClass, PgRes::kStrBrowseKindOther})
            kindTexts_.push_back(ResString(id));
    }
    return kindTexts_[rowKind >= 0 && rowKind < 16 ? rowKind : kPgRowOther];
}

bool PgBrowseState::Hides(int entityKind, const std::string& file) const
{
    if (fileFilter_ == 1 && file.size() >= toolChainPrefix_.size() &&
        ::strncasecmp(file.c_str(), toolChainPrefix_.c_str(), toolChainPrefix_.size()) == 0)
        return true;
    if (fileFilter_ == 2 && projectFiles_.count(Lower(file)) == 0)
        return true;
    const unsigned bit = KindBit(entityKind);
    return bit != 0 && (typeMask_ & bit) == 0;
}

PgBrowseItem::PgBrowseItem(PgBrowseItem* parent, std::string path) : parent_(parent)
{
    data_.depth = parent ? parent->data_.depth + 1 : 0;
    data_.path = std::move(path);
}

PgBrowseItem::~PgBrowseItem() = default;

PgBrowseItemData PgBrowseItem::GetRowData()
{
    // The codes go onto a copy: data_.lineCodes holds just the cells of the ancestors, and writing
    // there would lengthen it on each call and pass the extra cells on to the children.
    PgBrowseItemData data = data_;
    data.name = DisplayName();
    if (branch_ == 1)
        data.lineCodes += kCodeLast;
    else if (branch_ == 2)
        data.lineCodes += kCodeSibling;
    // A filter can hide everything below the configuration row, hence the second question; it
    // comes last because it may build all the child rows.
    const bool children = HasChildren() && ListsChildren();
    data.lineCodes += !children ? kCodeNoExpander : data_.expanded ? kCodeExpanded : kCodeCollapsed;
    return data;
}

bool PgBrowseItem::ListsChildren()
{
    // The rows are made and dropped again.
    std::vector<std::unique_ptr<PgBrowseItem>> probe;
    return CollectChildren(probe) > 0;
}

bool PgBrowseItem::Expand(int direction, int primary, int secondary)
{
    if (!HasChildren())
        return false;
    std::vector<std::unique_ptr<PgBrowseItem>> list;
    CollectChildren(list);
    // Base classes come first in either direction. Within each group the primary column decides,
    // then the secondary one, ignoring case; direction 1 sorts ascending, -1 descending.
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        const bool baseA = a->data_.rowKind == kPgRowBaseClass, baseB = b->data_.rowKind == kPgRowBaseClass;
        if (baseA != baseB)
            return baseA;
        int order = ::strcasecmp(ColumnText(a->data_, primary).c_str(), ColumnText(b->data_, primary).c_str());
        if (order == 0)
            order = ::strcasecmp(ColumnText(a->data_, secondary).c_str(), ColumnText(b->data_, secondary).c_str());
        return direction * order < 0;
    });
    PgBrowseState& state = PgBrowseState::Instance();
    const size_t n = list.size();
    children_.clear();
    for (size_t i = 0; i < n; ++i) {
        PgBrowseItem& child = *list[i];
        // Branch and inherited codes must be set before the recursive Expand below, which hands
        // them on. Under a child of the root that has siblings below it, a last child without
        // children inherits 0, and GetRowData makes it 0, 2, 4; under a last child of the root it
        // would be 1, 2, 4.
        child.branch_ = i + 1 == n ? 1 : 2;
        child.data_.lineCodes = data_.lineCodes;
        if (branch_ == 1)
            child.data_.lineCodes += kCodeEmpty;
        else if (branch_ == 2)
            child.data_.lineCodes += kCodeVertical;
        children_.push_back(std::move(list[i]));
        if (state.IsExpanded(child.Path()) && child.HasChildren())
            child.Expand(direction, primary, secondary);
    }
    data_.expanded = true;
    return true;
}

// Destroys the rows below, so pointers from CountVisibleDescendants go stale. The paths in
// PgBrowseState stay, and the next Expand opens the same subtree again.
void PgBrowseItem::Collapse()
{
    children_.clear();
    data_.expanded = false;
}

int PgBrowseItem::CountVisibleDescendants(std::vector<PgBrowseItem*>* list) const
{
    if (!data_.expanded)
        return 0;
    int count = 0;
    for (const auto& child : children_) {
        if (list)
            list->push_back(child.get());
        // Two children, the first expanded over three plain rows, count 5.
        count += 1 + child->CountVisibleDescendants(list);
    }
    return count;
}

bool PgBrowseItem::IsFilteredOut(int entityKind, const std::string& file) const
{
    // Only the definitions below the configuration row are filtered, never the members.
    return data_.depth == 0 && PgBrowseState::Instance().Hides(entityKind, file);
}

PgBrowseStdItem::PgBrowseStdItem(PgBrowseItem* parent, std::string path, PmBrowseItem* entity, bool baseClass)
    : PgBrowseItem(parent, std::move(path)), entity_(entity)
{
    data_.name = entity->BaseName();
    data_.fullName = entity->FullName();
    data_.typeName = entity->TypeName();
    data_.file = entity->File();
    data_.rowKind = baseClass ? kPgRowBaseClass : PgBrowseState::RowKindOf(entity->Kind());
    data_.kindText = PgBrowseState::Instance().KindText(data_.rowKind);
}

bool PgBrowseStdItem::HasChildren() const { return entity_->Members(nullptr) > 0; }

// Children with the same base name get the same path and so share one expanded state.
int PgBrowseStdItem::CollectChildren(std::vector<std::unique_ptr<PgBrowseItem>>& list)
{
    std::vector<PmBrowseItem*> bases, members;
    entity_->Bases(&bases);
    entity_->Members(&members);
    const size_t before = list.size();
    for (PmBrowseItem* base : bases)
        if (!IsFilteredOut(base->Kind(), base->File()))
            list.push_back(std::make_unique<PgBrowseStdSuperClassItem>(this, Path() + "/" + base->BaseName(), base));
    for (PmBrowseItem* member : members)
        if (!IsFilteredOut(member->Kind(), member->File()))
            list.push_back(std::make_unique<PgBrowseStdItem>(this, Path() + "/" + member->BaseName(), member, false));
    return static_cast<int>(list.size() - before);
}

bool PgBrowseStdItem::GetLocation(PgBrowseLocation& location) const
{
    location = {entity_->File(), entity_->Line(), entity_->Column()};
    return true;
}

bool PgBrowseStdItem::HasOwner() const { return entity_->Owner() != nullptr; }

// fullName is left untouched when there is no owner; kindBit is then 0.
void PgBrowseStdItem::GetOwner(std::string& fullName, unsigned& kindBit) const
{
    kindBit = 0;
    if (PmBrowseItem* owner = entity_->Owner()) {
        fullName = owner->FullName();
        kindBit = PgBrowseState::KindBit(owner->Kind());
    }
}

PgBrowseConfigItem::PgBrowseConfigItem(std::string path, PmProject* project, PmConfiguration* configuration)
    : PgBrowseItem(nullptr, std::move(path)), configuration_(configuration),
      offText_(ResString(PgRes::kStrBrowseInfoOff)), notYetText_(ResString(PgRes::kStrBrowseInfoNotYet))
{
    data_.name = project->Name() + " - " + configuration->Name();
    data_.rowKind = kPgRowConfiguration;
    data_.kindText = PgBrowseState::Instance().KindText(kPgRowConfiguration);
}

// Asks the configuration each time, so the text follows its state without the item being remade.
std::string PgBrowseConfigItem::DisplayName() const
{
    if (!configuration_->BrowseInfoEnabled())
        return offText_;
    return configuration_->BrowseInfoAvailable() ? data_.name : notYetText_;
}

bool PgBrowseConfigItem::HasChildren() const
{
    return configuration_->BrowseInfoEnabled() && configuration_->BrowseInfoAvailable();
}

int PgBrowseConfigItem::CollectChildren(std::vector<std::unique_ptr<PgBrowseItem>>& list)
{
    if (!HasChildren())
        return 0;
    std::vector<PmBrowseItem*> definitions;
    configuration_->ListDefinitions(&definitions);
    // The top bit is no kind bit: it drops definitions that have an owner. The default mask
    // 0x7FFFFFFF leaves it off.
    const bool hideOwned = (PgBrowseState::Instance().TypeMask() & 0x80000000u) != 0;
    const size_t before = list.size();
    for (PmBrowseItem* definition : definitions) {
        if (hideOwned && definition->Owner() != nullptr)
            continue;
        if (IsFilteredOut(definition->Kind(), definition->File()))
            continue;
        list.push_back(
            std::make_unique<PgBrowseStdItem>(this, Path() + "/" + definition->BaseName(), definition, false));
    }
    return static_cast<int>(list.size() - before);
}

bool PgBrowseConfigItem::ListsChildren()
{
    // GetRowData asks HasChildren first, so it stores no answer here while browse information is
    // off or not ready; once stored, the answer holds for the item's life.
    if (listed_ < 0)
        listed_ = PgBrowseItem::ListsChildren() ? 1 : 0;
    return listed_ == 1;
}
