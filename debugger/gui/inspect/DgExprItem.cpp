/*
 * Turns a kernel value into the texts of one row and builds the tree of rows below it. A root is
 * given its path and name, then a value from a symbol, an automatic name or an evaluated
 * expression; SetValue or SetError renders it and decides whether it can open. Expand creates
 * children according to the type, through ProduceElements for iteration macros or else from
 * members, elements or the pointed-to object, and each child is rendered the same way. The path
 * must be in place before rendering, because stored formats and remembered expansions are looked
 * up with it.
 */
#include "debugger/gui/inspect/DgExprItem.h"

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkType.h"

namespace {

constexpr const char* kRawName = "<raw>";
// The format of "<raw>" rows: the default form without the type's display macros.
constexpr std::int32_t kRawFormat = 7;

// A conversion to another kind of type yields a null handle, so having a handle is the answer.
bool IsStructure(const DkType& type) { return type.AsStructureType().GetHandle() != nullptr; }
bool IsArray(const DkType& type) { return type.AsArrayType().GetHandle() != nullptr; }
bool IsPointer(const DkType& type) { return type.AsPointerType().GetHandle() != nullptr; }

// Character types: the basic target-value types 1 to 3.
bool IsCharacterType(const DkType& type) {
    const std::uint32_t basic = type.AsScalarType().GetAttribute26();
    return basic >= 1 && basic <= 3;
}

// The kit passes formats above 6 in the extra word, whose low byte is the flag.
std::uint16_t FormatValue(const DkValue& value, std::string& text, std::int32_t format, std::int32_t showAs) {
    const std::uint32_t code = static_cast<std::uint32_t>(format);
    // Formats 0 to 6 send 1 as the extra word, while the raw format goes out as 7 in both places.
    return value.FormatAs(text, code, static_cast<std::uint32_t>(showAs), code > 6 ? code : 1);
}

}  // namespace

DgExprItem::DgExprItem(DgExprItem* parent) : depth_(parent ? parent->depth_ + 1 : 0), parent_(parent) {}

DgExprItem::~DgExprItem() = default;

// The flag decides, not value_: SetError leaves the last value in place and only clears hasValue_.
DkType DgExprItem::ValueType() const {
    if (!hasValue_) return DkType();
    const auto [type, host] = value_.GetType();
    return DkType(type, host);
}

bool DgExprItem::IsScalar() const { return hasValue_ && ValueType().AsScalarType().GetHandle() != nullptr; }

// The message takes the place of the value text, and the row loses its type, location and
// expander. Children that already exist are not removed here.
void DgExprItem::SetError(const std::string& text) {
    hasValue_ = false;
    valueText_ = text;
    typeText_.clear();
    locationText_.clear();
    expandable_ = iterated_ = false;
}

// There are three outcomes: status 0 keeps the value, an unavailable value keeps its type and
// location only, and another status turns the row into an error row.
void DgExprItem::SetValue(const DkValue& value) {
    value_ = value;
    // Must come before the format is chosen: EffectiveFormat returns early while hasValue_ is
    // false, and the global integer format would not be applied.
    hasValue_ = true;
    const std::int32_t format = EffectiveFormat(name_ == kRawName ? kRawFormat : GetFormat());
    const std::int32_t showAs = GetShowAs();
    const std::uint16_t status = FormatValue(value_, valueText_, format, showAs);
    if (status == kDgValueUnavailable) {
        valueText_ = DgInspectText::kUnavailable;
    } else if (status != 0) {
        SetError(DgInspectText::kNoValue);
        return;
    }
    const DkType type(value_.GetType().first, value_.GetType().second);
    // Choices 1 to 6 pick entries 0 to 5 of the table; 0 shows the value's real type name.
    if (showAs >= 1 && showAs <= 6)
        typeText_ = DgInspectText::kShowAs[showAs - 1];
    else
        type.GetName(typeText_);
    locationText_ = value_.GetLocationText();
    // Type and location are filled in by now. Without hasValue_ the row refuses a new format, a
    // new show-as choice and expansion.
    if (status == kDgValueUnavailable) {
        hasValue_ = false;
        expandable_ = iterated_ = false;
        return;
    }
    // Besides allowing expansion, iterated_ makes the children share one format stored under this
    // row's path, see GetFormat.
    if (type.GetDescription().GetHandle()) {
        iterated_ = expandable_ = true;
    } else if (IsStructure(type) || IsArray(type) || IsPointer(type)) {
        expandable_ = true;
    }
}

void DgExprItem::RenderValueText() {
    FormatValue(value_, valueText_, EffectiveFormat(name_ == kRawName ? kRawFormat : GetFormat()), GetShowAs());
}

// Picks the dictionary that holds the row's format from the kind of its parent. The order of the
// tests matters: an iterated parent is usually a structure as well, yet its elements are not
// members of it.
std::int32_t DgExprItem::GetFormat() const {
    if (!parent_) return DgGetWatchFormat(path_);
    if (parent_->iterated_) return DgGetPathFormat(parent_->path_);
    const DkType parentType = parent_->ValueType();
    if (IsStructure(parentType)) return DgGetMemberFormat(parentType, name_);
    if (IsArray(parentType)) return DgGetElementFormat(parentType);
    if (IsPointer(parentType)) {
        const DkCType target = parentType.AsPointerType().GetTargetType();
        // Expand puts the target's members directly under such a pointer, so they use the same key
        // as members reached without a pointer.
        if (IsStructure(target)) return DgGetMemberFormat(target, name_);
    }
    return DgGetPathFormat(path_);
}

// Replaces an integer's default format 0 by the global option. The option counts from 0 and the
// formats from 1, so option 2 gives format 3. Enumerations and character types stay at 0, as does
// an option outside 0 to 3.
std::int32_t DgExprItem::EffectiveFormat(std::int32_t format) const {
    const DkType type = ValueType();
    if (!hasValue_ || !type.AsIntegerType().GetHandle() || format != 0) return format;
    if (type.AsEnumType().GetHandle() || IsCharacterType(type)) return 0;
    const int global = DgGetExprOptions().globalIntegerFormat;
    return global >= 0 && global <= 3 ? global + 1 : 0;
}

bool DgExprItem::CanSetFormat(std::int32_t format) const {
    if (!hasValue_) return false;
    const DkType type = ValueType();
    if (type.AsIntegerType().GetHandle()) return format >= 0 && format <= 5;
    if (IsPointer(type)) return format >= 0 && format <= 4;
    if (type.AsFloatType().GetHandle()) return format == 0 || format == 4;
    return format == 0;
}

// Stores the format under the key that GetFormat reads for this row. The two methods must agree on
// how the parent is classified, or a stored format would not be found again.
bool DgExprItem::SetFormat(std::int32_t format) {
    if (!CanSetFormat(format)) return false;
    if (!parent_) {
        DgSetWatchFormat(path_, format);
        if (!hasValue_) return false;
        SetValue(value_);
        return true;
    }
    const DkType parentType = parent_->ValueType();
    const DkCType target = IsPointer(parentType) ? parentType.AsPointerType().GetTargetType() : DkCType();
    bool shared = true;
    if (parent_->iterated_)
        DgSetPathFormat(parent_->path_, format);
    else if (IsStructure(parentType))
        DgSetMemberFormat(parentType, name_, format);
    else if (IsStructure(target))
        DgSetMemberFormat(target, name_, format);
    else if (IsArray(parentType))
        DgSetElementFormat(parentType, format);
    else
        shared = false;
    if (shared) {
        // These keys serve many rows: every expression window rebuilds.
        GeEvent<DgExprDictFormatEvent>::Notify(DgExprDictFormatEvent{format});
        return false;
    }
    // What remains is chiefly the target of a pointer to something other than a structure. Its key
    // is its own path, so rendering this one row is enough.
    DgSetPathFormat(path_, format);
    if (!hasValue_) return false;
    SetValue(value_);
    return true;
}

std::int32_t DgExprItem::GetShowAs() const { return parent_ ? 0 : DgGetWatchShowAs(path_); }

bool DgExprItem::CanSetShowAs() const { return hasValue_ && value_.HasLocation(); }

// Limited to roots, because GetShowAs answers 0 for a child. The choice is stored first, as
// SetValue reads it back while rendering.
bool DgExprItem::SetShowAs(std::int32_t showAs) {
    if (parent_ || !CanSetShowAs() || showAs < 0 || showAs > 6) return false;
    DgSetWatchShowAs(path_, showAs);
    SetValue(value_);
    return true;
}

// Appends a child and returns a pointer that stays valid while more are added: children_ may move
// its owning pointers, but not the items.
DgExprItem* DgExprItem::NewChild(const std::string& name, int connector) {
    auto child = std::make_unique<DgExprItem>(this);
    child->name_ = name;
    child->path_ = path_ + "/" + name;
    child->connector_ = connector;
    // The prefix draws the ancestors' lines. Below a root (connector 0) it stays empty; below a
    // child with connector 2 it gains "I", as siblings follow, and below a last child with
    // connector 1 a blank.
    child->prefix_ = prefix_;
    if (connector_ == 1)
        child->prefix_ += ' ';
    else if (connector_ == 2)
        child->prefix_ += 'I';
    children_.push_back(std::move(child));
    return children_.back().get();
}

void DgExprItem::FillChild(DgExprItem& child, std::uint16_t status, const DkValue& value) {
    if (status != 0) {
        child.SetError(DgInspectText::kNoValue);
        return;
    }
    child.SetValue(value);
    // The child's Expand comes through here for its own children, so a whole open branch returns
    // from the remembered paths.
    if (child.expandable_ && DgIsPathExpanded(child.path_)) child.Expand();
}

// Tries iteration macros first, then the plain structure of the type. Children are appended to
// whatever children_ holds, so an expanded item goes through DeleteChildren before it is expanded
// again.
bool DgExprItem::Expand() {
    if (!hasValue_) return false;
    DkValue value = value_;
    DkType type = ValueType();
    DkTypeDescription description;
    // The raw row ignores the macros and shows the real members; otherwise it would get another
    // raw row below itself.
    if (name_ != kRawName) {
        description = type.GetDescription();
        if (!description.GetHandle() && IsPointer(type)) {
            const DkTypeDescription pointed = type.AsPointerType().GetTargetType().GetDescription();
            DkValue target;
            // A pointer to a type with macros lists the target's elements. If it cannot be
            // dereferenced, the description stays empty and the row is treated as a plain pointer
            // below.
            if (pointed.GetHandle() && value.Dereference(target) == 0) {
                value = target;
                description = pointed;
            }
        }
    }
    if (description.GetHandle()) {
        DgExprItem* raw = NewChild(kRawName, 2);
        raw->SetValue(value);
        if (raw->expandable_ && DgIsPathExpanded(raw->path_)) raw->Expand();
        // The raw row is created as if elements followed; when there are none it becomes the last
        // child.
        if (ProduceElements(0, description.NewIterator(value), description, nullptr, nullptr) == 0) raw->connector_ = 1;
        expanded_ = true;
        return true;
    }
    DkValue pointed;
    // Saves a level: members appear right below the pointer. If the dereference fails, type
    // remains a pointer and the last branch shows one child with the error.
    if (IsPointer(type) && IsStructure(type.AsPointerType().GetTargetType()) && value.Dereference(pointed) == 0) {
        value = pointed;
        type = DkType(pointed.GetType().first, pointed.GetType().second);
    }
    if (IsStructure(type)) {
        const DkStructureType structure = type.AsStructureType();
        const std::uint32_t count = structure.GetMemberCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string member;
            structure.GetMemberName(member, i);
            DgExprItem* child = NewChild(member, i + 1 == count ? 1 : 2);
            DkValue memberValue;
            FillChild(*child, value.Member(i, memberValue), memberValue);
        }
    } else if (IsArray(type)) {
        const auto count = static_cast<std::uint32_t>(type.AsArrayType().GetElementCount());
        for (std::uint32_t i = 0; i < count; ++i) {
            DgExprItem* child = NewChild("[" + std::to_string(i) + "]", i + 1 == count ? 1 : 2);
            DkValue element;
            FillChild(*child, value.Element(i, element), element);
        }
    } else if (IsPointer(type)) {
        DgExprItem* child = NewChild("", 1);
        child->path_ = path_ + "/*";
        DkValue target;
        FillChild(*child, value.Dereference(target), target);
    } else {
        return false;
    }
    expanded_ = true;
    return true;
}

// Adds one row per element until the iterator ends or a chunk is full. With a chunk of 10 and
// start 0, rows <0> to <9> are plain and <10> becomes the more row "<10...>" if an element follows
// it. Opening that row calls this again with start 10 and the row as reuse, which adds <11> up to
// the next more row at 20.
int DgExprItem::ProduceElements(int start, const DkMacroIterator& from, const DkTypeDescription& description,
                                DgExprItem* reuse, std::vector<DgExprItem*>* collector) {
    // A chunk size below 1 means no chunking (it is never a divisor).
    const int chunk = DgGetExprOptions().containerDepth;
    DkMacroIterator iterator = from;
    int count = 0;
    for (int i = start; iterator.HasElement(); ++i) {
        const std::string name = "<" + std::to_string(i) + ">";
        DgExprItem* row = nullptr;
        // The reused row is already on display, so it is neither counted nor collected.
        const bool fresh = !(i == start && reuse);
        if (fresh) {
            row = NewChild(name, 2);
            if (collector) collector->push_back(row);
            ++count;
        } else {
            row = reuse;
            row->name_ = name;
        }
        DkValue element;
        const std::uint16_t status = iterator.Deref(element);
        if (status != 0)
            row->SetError(DgInspectText::kNoValue);
        else
            row->SetValue(element);
        // Copied before stepping on, so that the next chunk can begin at this same element.
        const DkMacroIterator at = iterator;
        iterator.Next();
        // Testing i > start keeps a reused row from closing again at once; in the example, 10 is a
        // multiple of the chunk as well.
        if (i > start && chunk >= 1 && i % chunk == 0 && iterator.HasElement()) {
            row->moreItem_ = true;
            row->chunk_ = std::make_unique<ChunkState>(ChunkState{i, description, at});
            if (!DgIsPathExpanded(row->path_ + "[MOL]")) {
                row->moreExpanded_ = false;
                // Only the name gains the dots. The path keeps "<10>", so the remembered expansion
                // still matches.
                row->name_ = "<" + std::to_string(i) + "...>";
                row->connector_ = 1;
                break;
            }
            row->moreExpanded_ = true;
        }
        // Settled before Expand, because NewChild derives the children's prefix from this
        // connector.
        row->connector_ = iterator.HasElement() ? 2 : 1;
        if (fresh && row->expandable_ && DgIsPathExpanded(row->path_) && row->Expand()) {
            std::vector<DgExprItem*> shown;
            // Descendants follow their row directly, which keeps the collector in display order
            // and includes them in the count.
            count += row->CollectVisibleDescendants(shown);
            if (collector) collector->insert(collector->end(), shown.begin(), shown.end());
        }
    }
    return count;
}

// Destroys the whole branch. A view holds plain pointers to these items and has to drop them from
// its rows first.
void DgExprItem::DeleteChildren() {
    for (const auto& child : children_)
        if (child->expanded_) child->DeleteChildren();
    children_.clear();
    expanded_ = false;
}

// The result equals the number of pointers appended, so callers can use it as the length of the
// block of rows below the item.
int DgExprItem::CollectVisibleDescendants(std::vector<DgExprItem*>& out) const {
    if (!expanded_) return 0;
    int count = 0;
    for (const auto& child : children_) {
        out.push_back(child.get());
        count += 1 + child->CollectVisibleDescendants(out);
    }
    return count;
}

// Renders only the value text, since writing to an object changes neither its type nor its place.
// A refused write leaves the texts alone.
bool DgExprItem::AssignValue(const DkValue& value) {
    if (value_.Assign(value) != 0) return false;
    RenderValueText();
    return true;
}

// ---- the root items -----------------------------------------------------------------------------

std::string DgQualifiedSymbolName(const DkSymbol& symbol) { return symbol.GetModuleName() + "\\" + symbol.GetName(); }

std::string DgFormatSymbol(const DkSymbol& symbol) {
    return symbol.GetFullName() + " <" + DgQualifiedSymbolName(symbol) + ">";
}

namespace {

// The kernel's value of a symbol is its contents only (an array decays, nothing has a place), so
// the rows take the symbol's object by its name where that finds it: in the current frame for a
// local, in the global scope for a static, which no local of the same name hides there. Only
// when that fails does the symbol's own value stand.
void RenderSymbol(DgExprItem& item, const DkVariableSymbol& symbol, const DkContext& scope) {
    DkExpression byName;
    DkValue value;
    if (byName.CompileIn(symbol.GetName(), scope, false) == 0 && byName.EvaluateIn(value, scope, false) == 0 &&
        value.HasLocation()) {
        item.SetValue(value);
        return;
    }
    // Read in the current context even for a static, whose lookup by name used the global scope.
    const std::uint16_t status = symbol.GetValueIn(value, DkContext::GetCurrentContext());
    if (status == 0)
        item.SetValue(value);
    else
        item.SetError(status == kDgValueUnavailable ? DgInspectText::kUnavailable : DgInspectText::kNoValue);
}

}  // namespace

DgExprSymbolItem::DgExprSymbolItem(const DkVariableSymbol& symbol, std::string path) {
    SetName(symbol.GetName());
    SetPath(std::move(path));
    RenderSymbol(*this, symbol, DkContext::GetCurrentContext());
}

DgExprGlobalItem::DgExprGlobalItem(const DkVariableSymbol& symbol, std::string path) {
    SetName(DgFormatSymbol(symbol));
    SetPath(std::move(path));
    RenderSymbol(*this, symbol, DkContext::GetGlobalContext());
}

DgExprAutoItem::DgExprAutoItem(std::string name, const DkValue& value, std::string path) {
    SetName(std::move(name));
    SetPath(std::move(path));
    SetValue(value);
}

DgExprStringItem::DgExprStringItem(std::string path) { SetPath(std::move(path)); }

void DgExprStringItem::SetExpression(const std::string& text) { Evaluate(text, false); }

// Compiles and evaluates in one and the same context. A failed compile skips the evaluation, and
// its error text becomes the value text of the row.
void DgExprStringItem::Evaluate(const std::string& text, bool live) {
    SetName(text);
    const DkContext context = DkContext::GetCurrentContext();
    DkExpression expression;
    std::string error;
    std::uint16_t status = expression.CompileIn(text, context, false, &error);
    DkValue value;
    if (status == 0) status = expression.EvaluateIn(value, context, false, &error, live, live);
    if (status == 0)
        SetValue(value);
    else
        SetError(status == kDgValueUnavailable ? DgInspectText::kUnavailable : error);
}
