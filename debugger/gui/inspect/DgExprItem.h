#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkTypeDescription.h"
#include "debugger/kit/DkValue.h"

class DgExprView;

// The kernel's status of a value that is not available (memory that cannot be read, a register
// of another frame).
inline constexpr std::uint16_t kDgValueUnavailable = 0xFF9C;

// One row of an expression window (Watch, Auto, Locals, Statics, QuickWatch, Live Watch): an
// expression, a variable or an automatic name at the root, or a member, element or pointed-to
// object below one. It renders its value through the kernel into four texts (name, value,
// location, type) in the display format stored for it, creates its children only when expanded,
// produces the elements of a type with iteration macros in chunks, and writes new values. The
// path identifies the row across refreshes: the expanded-path set and the format dictionaries
// are keyed by it. GUI thread only; kernel failures arrive as statuses, never as exceptions.
class DgExprItem {
public:
    // A root has no parent; a child is owned by its parent's children.
    explicit DgExprItem(DgExprItem* parent = nullptr);
    virtual ~DgExprItem();
    DgExprItem(const DgExprItem&) = delete;
    DgExprItem& operator=(const DgExprItem&) = delete;

    virtual bool IsExpressionItem() const { return false; }
    virtual void SetExpression(const std::string&) {}
    virtual bool IsPlaceholder() const { return false; }

    // Shares and renders a value; the error state with the kernel's or our own text.
    void SetValue(const DkValue& value);
    void SetError(const std::string& text);

    // The stored format of the row (by its kind), the format rendering uses for it, and what
    // the user may choose: 0 to 5 (integers), 0 to 4 (pointers), 0 and 4 (floating), else 0.
    std::int32_t GetFormat() const;
    std::int32_t EffectiveFormat(std::int32_t format) const;
    bool CanSetFormat(std::int32_t format) const;
    // True when the row rendered again; false when a shared format changed (every window
    // rebuilds then) or the format is refused.
    bool SetFormat(std::int32_t format);
    std::int32_t GetShowAs() const;
    bool CanSetShowAs() const;
    bool SetShowAs(std::int32_t showAs);

    // Creates the children; false when there is nothing to show.
    bool Expand();
    // Produces iterated elements from index `start` with an iterator positioned there (reusing
    // `reuse` for that element), appending new rows to `collector`; the count of new rows.
    int ProduceElements(int start, const DkMacroIterator& iterator, const DkTypeDescription& description,
                        DgExprItem* reuse, std::vector<DgExprItem*>* collector);
    void DeleteChildren();
    // Every visible descendant, depth first in display order; 0 when not expanded.
    int CollectVisibleDescendants(std::vector<DgExprItem*>& out) const;
    // Writes `value` to the item's object and renders the value text again.
    bool AssignValue(const DkValue& value);

    const std::string& Name() const { return name_; }
    const std::string& ValueText() const { return valueText_; }
    const std::string& LocationText() const { return locationText_; }
    const std::string& TypeText() const { return typeText_; }
    const std::string& Path() const { return path_; }
    const std::string& TreePrefix() const { return prefix_; }
    int Depth() const { return depth_; }
    int Connector() const { return connector_; }
    bool IsExpandable() const { return expandable_; }
    bool IsIterated() const { return iterated_; }
    bool IsExpanded() const { return expanded_; }
    bool IsMoreItem() const { return moreItem_; }
    bool IsMoreExpanded() const { return moreExpanded_; }
    bool HasValue() const { return hasValue_; }
    bool IsScalar() const;
    const DkValue& Value() const { return value_; }
    DgExprItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<DgExprItem>>& Children() const { return children_; }

    void SetPath(std::string path) { path_ = std::move(path); }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    friend class DgExprView;
    struct ChunkState {
        int first = 0;
        DkTypeDescription description;
        DkMacroIterator iterator;
    };

    DgExprItem* NewChild(const std::string& name, int connector);
    // Renders a child's value, or its error, and expands it again when its path is remembered.
    void FillChild(DgExprItem& child, std::uint16_t status, const DkValue& value);
    DkType ValueType() const;
    void RenderValueText();

    DkValue value_;
    std::string name_, valueText_, locationText_, typeText_;
    int depth_ = 0;
    std::string prefix_;
    bool expandable_ = false, iterated_ = false, expanded_ = false;
    std::string path_;
    bool moreItem_ = false, moreExpanded_ = false;
    std::unique_ptr<ChunkState> chunk_;
    int connector_ = 0;
    bool hasValue_ = false;
    std::vector<std::unique_ptr<DgExprItem>> children_;
    DgExprItem* parent_ = nullptr;
};

// A local variable of the current frame.
class DgExprSymbolItem : public DgExprItem {
public:
    DgExprSymbolItem(const DkVariableSymbol& symbol, std::string path);
};

// A global variable, named "full name <module\name>".
class DgExprGlobalItem : public DgExprItem {
public:
    DgExprGlobalItem(const DkVariableSymbol& symbol, std::string path);
};

// An expression the user typed; with an empty name, the placeholder row of a Watch window.
class DgExprStringItem : public DgExprItem {
public:
    explicit DgExprStringItem(std::string path = {});
    bool IsExpressionItem() const override { return true; }
    void SetExpression(const std::string& text) override;
    bool IsPlaceholder() const override { return Name().empty(); }

protected:
    void Evaluate(const std::string& text, bool live);
};

// A name the kernel finds relevant at the current statement, with its value.
class DgExprAutoItem : public DgExprItem {
public:
    DgExprAutoItem(std::string name, const DkValue& value, std::string path);
};

// A Live Watch expression: evaluated without side effects over the whole program.
class DgExprStaticVarItem : public DgExprStringItem {
public:
    using DgExprStringItem::DgExprStringItem;
    void SetExpression(const std::string& text) override { Evaluate(text, true); }
};

// "full name <module\name>" of a symbol, and its qualified name "module\name".
std::string DgFormatSymbol(const DkSymbol& symbol);
std::string DgQualifiedSymbolName(const DkSymbol& symbol);
