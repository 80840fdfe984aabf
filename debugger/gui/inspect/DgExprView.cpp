/*
 * Keeps the rows of an expression window as a flat list in display order over a tree of items. The
 * roots own the items, while the rows are plain pointers, so each change to the tree is matched by
 * an insertion or removal in the list. Rebuilding goes through Clear, which retains the last
 * generation for comparison, and then through AddRoot for each root. Notify(0) follows changes
 * already made to the rows, and Notify(1) follows changes to the expressions or the selection that
 * the rows do not show yet.
 */
#include "debugger/gui/inspect/DgExprView.h"

#include <algorithm>
#include <cstdio>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"

namespace {

constexpr const char* kDoomed = "[DOOMED]";

// The kernel's automatic names of a context with copies of their values.
void GetAutos(const DkContext& context, std::vector<std::string>& names, std::vector<DkValue>& values) {
    // Without a kernel table, a context or a list, both vectors stay as they are. Otherwise they
    // grow in step, so one index serves both.
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !context.GetHandle()) return;
    DkAutoExpressionList* list = kernel->NewAutoExpressionList(context.GetHandle());
    if (!list) return;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        DkValue value;
        value.SetContext(context);
        // The list is freed below, so each value is copied into one of our own first.
        kernel->CopyValue(value.GetHandle(), list->values[i]);
        names.emplace_back(list->texts[i] ? list->texts[i] : "");
        values.push_back(value);
    }
    kernel->FreeMemory(list);
}

}  // namespace

DgExprView::~DgExprView() = default;

bool DgExprView::CanEditExpression(int row) const {
    return row >= 0 && row < GetRowCount() && rows_[row]->IsExpressionItem();
}

bool DgExprView::SetExpression(int row, const std::string& text) {
    if (!CanEditExpression(row)) return false;
    rows_[row]->SetExpression(text);
    return true;
}

bool DgExprView::IsPlaceholder(int row) const { return row >= 0 && row < GetRowCount() && rows_[row]->IsPlaceholder(); }

// The item must be rendered already: whether it can expand is asked here, and a remembered root is
// opened at once with its visible descendants behind it.
void DgExprView::AddRoot(std::unique_ptr<DgExprItem> item) {
    DgExprItem* root = item.get();
    roots_.push_back(std::move(item));
    rows_.push_back(root);
    if (root->IsExpandable() && DgIsPathExpanded(root->Path()) && root->Expand()) {
        std::vector<DgExprItem*> shown;
        root->CollectVisibleDescendants(shown);
        rows_.insert(rows_.end(), shown.begin(), shown.end());
    }
}

void DgExprView::Clear() {
    // The map points into previousRoots_, whose items are destroyed by the next statement, so it
    // is emptied first.
    previous_.clear();
    previousRoots_ = std::move(roots_);
    roots_.clear();
    // The items moved with their owners and keep their addresses, so the old rows can still be
    // read here. If two rows have the same path, the later one stays in the map. A second Clear
    // with no rows in between leaves the map empty, and then no cell counts as changed.
    for (const DgExprItem* row : rows_) previous_[row->Path()] = row;
    rows_.clear();
}

// Expects a valid row index. A cell counts as changed when its text differs from that of the row
// with the same path before the last Clear; a row that did not exist then has no changes.
void DgExprView::GetRowData(int row, DgExprRowData& out) const {
    const DgExprItem& item = *rows_[row];
    out.name = item.Name();
    out.value = item.ValueText();
    out.location = item.LocationText();
    out.type = item.TypeText();
    out.depth = item.Depth();
    out.expandable = item.IsExpandable();
    out.iterated = item.IsIterated();
    out.expanded = item.IsExpanded();
    out.path = item.Path();
    out.moreItem = item.IsMoreItem();
    out.moreExpanded = item.IsMoreExpanded();
    // The glyphs are the ancestors' lines, then the row's own connector or more mark, then the
    // expander. A last child directly below a root that cannot open gives "L.", and a closed root
    // gives just "+".
    out.glyphs = item.TreePrefix();
    if (item.IsMoreItem())
        out.glyphs += item.IsMoreExpanded() ? '^' : 'v';
    else if (item.Connector() == 1)
        out.glyphs += 'L';
    else if (item.Connector() == 2)
        out.glyphs += 'T';
    out.glyphs += !item.IsExpandable() ? '.' : item.IsExpanded() ? '-' : '+';
    const auto before = previous_.find(item.Path());
    if (before == previous_.end()) {
        std::fill(std::begin(out.changed), std::end(out.changed), false);
        return;
    }
    const DgExprItem& old = *before->second;
    out.changed[0] = old.Name() != item.Name();
    out.changed[1] = old.ValueText() != item.ValueText();
    out.changed[2] = old.LocationText() != item.LocationText();
    out.changed[3] = old.TypeText() != item.TypeText();
}

// Gives -1 for a row below a root. The row index itself must be valid.
int DgExprView::RootIndexOf(int row) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == rows_[row]) return static_cast<int>(i);
    return -1;
}

// The new rows start right below row `after`, so none of that row's descendants may be listed at
// this point.
void DgExprView::InsertRows(int after, const std::vector<DgExprItem*>& rows) {
    rows_.insert(rows_.begin() + after + 1, rows.begin(), rows.end());
}

// Opens or closes a row and records the choice under its path, so that a rebuild repeats it.
bool DgExprView::ToggleExpand(int row) {
    DgExprItem& item = *rows_[row];
    if (!item.IsExpandable()) return false;
    if (item.IsExpanded()) {
        std::vector<DgExprItem*> shown;
        const int count = item.CollectVisibleDescendants(shown);
        if (count == 0) return false;
        // The rows go before their items.
        rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + count);
        item.DeleteChildren();
        // Only this path is forgotten. Open rows further down stay remembered and open again
        // together with this one.
        DgForgetExpandedPath(item.Path());
    } else {
        if (!item.Expand()) return false;
        std::vector<DgExprItem*> shown;
        // Collected anew instead of taking just the children, because Expand may have opened
        // remembered rows below them.
        item.CollectVisibleDescendants(shown);
        InsertRows(row, shown);
        DgRememberExpandedPath(item.Path());
    }
    Notify(0);
    return true;
}

// Opens or closes the rest of a container at a more row. When closed, such a row is the last child
// of its parent, which is why ProduceElements can simply append behind it.
bool DgExprView::ToggleMore(int row) {
    DgExprItem& item = *rows_[row];
    if (!item.IsMoreItem() || !item.chunk_) return false;
    DgExprItem* parent = item.Parent();
    if (!parent) return false;
    auto& siblings = parent->children_;
    const auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &item; });
    const std::string moreKey = item.Path() + "[MOL]";
    if (item.IsMoreExpanded()) {
        std::vector<DgExprItem*> shown;
        int count = item.CollectVisibleDescendants(shown);
        // Closing removes everything behind the row: with chunks of 10 opened up to "<20...>",
        // closing at <10> removes <11> to <20...>. The block in rows_ is the item's own
        // descendants plus each later sibling with its descendants.
        for (auto later = self + 1; later != siblings.end(); ++later) {
            count += 1 + (*later)->CollectVisibleDescendants(shown);
            // Forgets the later chunks too, so that opening this row again shows one further chunk
            // and not all of them.
            if ((*later)->IsMoreItem() && (*later)->IsMoreExpanded()) DgForgetExpandedPath((*later)->Path() + "[MOL]");
        }
        rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + count);
        // Rows are out of the list by now, so the items behind them can be destroyed.
        if (item.IsExpanded()) item.DeleteChildren();
        siblings.erase(self + 1, siblings.end());
        // chunk_ stays with the row, ready for the next opening.
        item.name_ = "<" + std::to_string(item.chunk_->first) + "...>";
        item.connector_ = 1;
        item.moreExpanded_ = false;
        DgForgetExpandedPath(moreKey);
    } else {
        // The element is about to be rendered again and the new rows go directly below it, so its
        // own children have to leave first.
        if (item.IsExpanded()) {
            std::vector<DgExprItem*> shown;
            const int count = item.CollectVisibleDescendants(shown);
            rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + count);
            item.DeleteChildren();
        }
        const DgExprItem::ChunkState chunk{item.chunk_->first, item.chunk_->description, item.chunk_->iterator};
        std::vector<DgExprItem*> added;
        DgRememberExpandedPath(moreKey);
        // Appends to the parent's children, after which the iterator `self` is no longer valid.
        const int count = parent->ProduceElements(chunk.first, chunk.iterator, chunk.description, &item, &added);
        item.moreExpanded_ = true;
        if (count == 0) {
            Notify(0);
            return true;
        }
        InsertRows(row, added);
    }
    Notify(0);
    return true;
}

// Notifies only if this row was rendered again. A format shared by many rows is announced by the
// item through its own event.
void DgExprView::SetFormat(int row, std::int32_t format) {
    if (row < 0 || row >= GetRowCount()) return;
    if (rows_[row]->SetFormat(format)) Notify(0);
}

void DgExprView::SetShowAs(int row, std::int32_t showAs) {
    if (row < 0 || row >= GetRowCount()) return;
    if (rows_[row]->SetShowAs(showAs)) Notify(0);
}

// The text is an expression evaluated in the current context, not just a literal, so another
// variable's name works as well. The base sends no notification.
bool DgExprView::SetValue(int row, const std::string& text) {
    if (row < 0 || row >= GetRowCount()) return false;
    const DkContext context = DkContext::GetCurrentContext();
    DkExpression expression;
    if (expression.CompileIn(text, context, true) != 0) return false;
    DkValue value;
    if (expression.EvaluateIn(value, context, true) != 0) return false;
    return rows_[row]->AssignValue(value);
}

void DgExprView::AddSymbolItem(const DkVariableSymbol& symbol, const std::string& prefix) {
    AddRoot(std::make_unique<DgExprSymbolItem>(symbol, prefix + symbol.GetName()));
}

void DgExprView::AddGlobalItem(const DkVariableSymbol& symbol, const std::string& prefix) {
    AddRoot(std::make_unique<DgExprGlobalItem>(symbol, prefix + symbol.GetName()));
}

void DgExprView::AddAutoItem(const std::string& name, const DkValue& value, const std::string& prefix) {
    AddRoot(std::make_unique<DgExprAutoItem>(name, value, prefix + name));
}

// Adds nothing while the target runs.
void DgExprView::BuildLocals() {
    if (DkIsTargetExecuting()) return;
    const DkContext context = DkContext::GetCurrentContext();
    const std::string prefix = context.GetFunction().GetName() + ":";
    int position = 0;
    // The position runs on through both lists and becomes part of the path, so two locals of the
    // same name in nested blocks stay apart: in function f, a first and a third variable i get
    // "f:0i" and "f:2i".
    for (const auto& list : {context.GetLocals(), context.GetLocals2()})
        for (const DkCVariableSymbol& symbol : list) AddSymbolItem(symbol, prefix + std::to_string(position++));
}

void DgExprView::BuildGlobals(const std::vector<DkCVariableSymbol>& symbols, const std::vector<bool>& selected,
                              bool showAll) {
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (showAll || (i < selected.size() && selected[i]))
            AddGlobalItem(symbols[i], DgQualifiedSymbolName(symbols[i]));
}

void DgExprView::BuildAutos() {
    std::vector<std::string> names;
    std::vector<DkValue> values;
    GetAutos(DkContext::GetCurrentContext(), names, values);
    // AddAutoItem appends the name to the prefix, so x gets the path "{A}:xx".
    for (std::size_t i = 0; i < names.size(); ++i) AddAutoItem(names[i], values[i], "{A}:" + names[i]);
}

// ---- Watch and Live Watch -------------------------------------------------------------------------

DgExprWatchView::DgExprWatchView() {
    // The last entry of expressions_ is the empty one of the placeholder row. The methods below
    // rely on it, and on root i showing entry i.
    expressions_.emplace_back();
    AddExpression("");
}

DgExprStaticVarView::DgExprStaticVarView() {
    // The base made its placeholder before this class's items existed.
    Clear();
    // Only the row is made again; the base has already put the placeholder's entry into
    // expressions_.
    AddExpression("");
}

void DgExprWatchView::Rebuild() {
    Clear();
    // Runs over a copy, so a change to expressions_ during evaluation cannot break the loop.
    for (const std::string& text : std::vector<std::string>(expressions_)) AddExpression(text);
}

void DgExprWatchView::AddExpression(const std::string& text) {
    if (text.empty()) {
        AddRoot(NewItem(""));
        return;
    }
    std::unique_ptr<DgExprStringItem> item = NewItem(RootPath(text));
    // Evaluated before AddRoot, which looks at the result to decide on opening the row.
    item->SetExpression(text);
    AddRoot(std::move(item));
}

// Works on the list of expressions and leaves the rows to the rebuild. Text in the placeholder
// fills its entry and adds a fresh one behind it; empty text removes an expression, but leaves the
// placeholder alone.
bool DgExprWatchView::SetExpression(int row, const std::string& text) {
    const int root = row >= 0 && row < GetRowCount() ? RootIndexOf(row) : -1;
    if (root < 0 || root >= static_cast<int>(expressions_.size())) return false;
    const bool placeholder = root + 1 == static_cast<int>(expressions_.size());
    if (!text.empty()) {
        expressions_[root] = text;
        if (placeholder) expressions_.emplace_back();
    } else {
        if (placeholder) return true;
        expressions_.erase(expressions_.begin() + root);
    }
    Notify(1);
    return true;
}

bool DgExprWatchView::AppendExpression(const std::string& text) {
    if (text.empty()) return false;
    // Before the placeholder's entry, also while the rows wait for their rebuild.
    expressions_.insert(expressions_.end() - 1, text);
    Notify(1);
    return true;
}

// Marks without erasing, so several rows can be marked in turn while their indices still match the
// entries. RemoveMarked then erases them together. The placeholder is refused.
bool DgExprWatchView::MarkForRemoval(int row) {
    const int root = row >= 0 && row < GetRowCount() ? RootIndexOf(row) : -1;
    if (root < 0 || root + 1 >= static_cast<int>(expressions_.size())) return false;
    expressions_[root] = kDoomed;
    return true;
}

void DgExprWatchView::RemoveMarked() {
    expressions_.erase(std::remove(expressions_.begin(), expressions_.end(), kDoomed), expressions_.end());
    Notify(1);
}

void DgExprWatchView::SetWindowNumber(int n) { windowName_ = "Watch-" + std::to_string(n); }

int DgExprWatchView::GetWindowNumber() const {
    int n = -1;
    char rest = 0;
    // The trailing %c catches leftover characters: "Watch-3" converts one field and gives 3, while
    // "Watch-3a" converts two and gives -1.
    return std::sscanf(windowName_.c_str(), "Watch-%d%c", &n, &rest) == 1 ? n : -1;
}

void DgExprWatchView::SaveExpressions(IfContentStorage& storage) const {
    PxXmlNode node;
    if (!storage.GetXmlNode(2, node) || !node) return;
    PxXmlNode list = node.FirstChild("Expressions");
    if (!list) list = node.NewChild("Expressions");
    list.RemoveChildren();
    // Stops before the last entry, so the placeholder is not stored.
    for (std::size_t i = 0; i + 1 < expressions_.size(); ++i)
        list.NewChild("Expression").SetValue("Expression", expressions_[i]);
}

// Replaces the expressions only if a list is stored; otherwise the current ones stay. The
// notification goes out either way.
void DgExprWatchView::RestoreExpressions(IfContentStorage& storage) {
    PxXmlNode node;
    if (storage.GetXmlNode(2, node) && node) {
        if (const PxXmlNode list = node.FirstChild("Expressions")) {
            Clear();
            expressions_.clear();
            for (PxXmlNode entry = list.FirstChild(); entry; entry = entry.NextSibling()) {
                std::string text;
                entry.GetValue("Expression", text);
                expressions_.push_back(text);
            }
            // Puts the placeholder's entry back, which SaveExpressions left out.
            expressions_.emplace_back();
        }
    }
    Notify(1);
}

// ---- QuickWatch -------------------------------------------------------------------------------------

void DgExprQuickWatchView::Rebuild() {
    Clear();
    // There is no placeholder here: an empty expression leaves the window without rows.
    if (expression_.empty()) return;
    auto item = std::make_unique<DgExprStringItem>("QW:" + expression_);
    item->SetExpression(expression_);
    AddRoot(std::move(item));
}

bool DgExprQuickWatchView::SetExpression(int row, const std::string& text) {
    // The row count is not consulted, so row 0 is accepted while the window is still empty.
    if (row != 0) return false;
    expression_ = text;
    Notify(1);
    return true;
}

bool DgExprQuickWatchView::SetValue(int row, const std::string& text) {
    if (!DgExprView::SetValue(row, text)) return false;
    // The base has written the value and rendered the row, but told nobody.
    Notify(0);
    return true;
}

void DgExprQuickWatchView::SaveState(IfContentStorage& storage) const { storage.Save(1, "Expression", expression_); }

void DgExprQuickWatchView::RestoreState(IfContentStorage& storage) { storage.Restore("Expression", expression_, ""); }

// ---- Statics ----------------------------------------------------------------------------------------

void DgExprGlobalsView::LoadSymbols() {
    showAll_ = true;
    std::vector<DkCVariableSymbol> all;
    DkCVariableSymbol::GetAll(all);
    struct Candidate {
        DkCVariableSymbol symbol;
        std::string fullName;
        DcLocation start;
        std::size_t nameLength;
    };
    std::vector<Candidate> kept;
    for (const DkCVariableSymbol& symbol : all) {
        // The kit's scope range of a C variable is its static storage: locals have none. The
        // scope-flag slot answers whether the type is volatile, which is no reason to hide one.
        DcLocation start;
        if (symbol.IsValid() || !symbol.GetStaticLocation(&start)) continue;
        kept.push_back({symbol, symbol.GetFullName(), start, symbol.GetName().size()});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        // Sorts entries for the same object next to each other, the longest plain name first. The
        // stable sort keeps the order of GetAll for full ties.
        if (a.fullName != b.fullName) return a.fullName < b.fullName;
        if (a.start != b.start) return a.start < b.start;
        return a.nameLength > b.nameLength;
    });
    symbols_.clear();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Of entries with equal full name and start only the first is taken, which is the one with
        // the longest plain name.
        if (i > 0 && kept[i].fullName == kept[i - 1].fullName && kept[i].start == kept[i - 1].start) continue;
        symbols_.push_back(kept[i].symbol);
    }
    // Variables beyond the old size start unselected. With no symbols at all, the selection is
    // left as it is.
    if (!symbols_.empty()) selected_.resize(symbols_.size(), false);
}

// Stores qualified names and not indices, since a variable's position can differ after the next
// load.
void DgExprGlobalsView::SaveSelection(IfContentStorage& storage) const {
    storage.Save(2, "ShowAllVars", showAll_);
    PxXmlNode node;
    if (!storage.GetXmlNode(2, node) || !node) return;
    const PxXmlNode list = node.GetChild("SelectedVars");
    list.RemoveChildren();
    for (std::size_t i = 0; i < symbols_.size(); ++i)
        if (i < selected_.size() && selected_[i])
            list.NewChild("Var").SetValue("Var", DgQualifiedSymbolName(symbols_[i]));
}

// Needs the symbols loaded beforehand, as the stored names are matched against them. If two
// symbols have the same qualified name, emplace keeps the first position.
void DgExprGlobalsView::RestoreSelection(IfContentStorage& storage) {
    std::map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < symbols_.size(); ++i) positions.emplace(DgQualifiedSymbolName(symbols_[i]), i);
    storage.Restore("ShowAllVars", showAll_, true);
    PxXmlNode node;
    if (storage.GetXmlNode(2, node) && node) {
        if (const PxXmlNode list = node.FirstChild("SelectedVars")) {
            Clear();
            selected_.resize(symbols_.size(), false);
            for (PxXmlNode entry = list.FirstChild(); entry; entry = entry.NextSibling()) {
                std::string name;
                entry.GetValue("Var", name);
                const auto found = positions.find(name);
                // A stored name without a matching symbol is logged and skipped; the others are
                // still restored.
                if (found != positions.end())
                    selected_[found->second] = true;
                else
                    DkLogWarning(ResFormatStr(ResFormat(DgInspectText::kMissingGlobal) % name).c_str());
            }
        }
    }
    Notify(1);
}
