#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/inspect/DgExprItem.h"

class IfContentStorage;

// What the list view draws of one row.
struct DgExprRowData {
    std::string name, value, location, type;
    int depth = 0;
    // The tree prefix, a connector glyph (L, T, ^, v or none) and a box glyph (-, + or .).
    std::string glyphs;
    bool expandable = false, iterated = false, expanded = false;
    std::string path;
    bool moreItem = false, moreExpanded = false;
    // Per column (name, value, location, type): the text differs from the previous refresh.
    bool changed[4] = {false, false, false, false};
};

// Raised with the model as subject: kind 0 the rows changed, kind 1 the expression list or the
// symbol selection changed (the view rebuilds the model).
struct DgExprViewEvent {
    int kind = 0;
};
class DgExprView;
using DgExprViewSubject = GeSubjectEvent<DgExprViewEvent, DgExprView*>;

// The model of one expression window: a forest of items, whose visible rows it numbers for the
// list view. It builds the roots from its source, expands and collapses rows and remembers which
// paths were expanded, marks the texts that changed since the previous refresh (the previous
// generation of rows is kept by path for that), writes values and stores per-row formats.
// GUI thread only.
class DgExprView {
public:
    DgExprView() = default;
    virtual ~DgExprView();
    DgExprView(const DgExprView&) = delete;
    DgExprView& operator=(const DgExprView&) = delete;

    virtual bool SetValue(int row, const std::string& text);
    virtual bool CanEditExpression(int row) const;
    virtual bool SetExpression(int row, const std::string& text);
    virtual bool IsPlaceholder(int row) const;
    // Recreates the roots from the model's source.
    virtual void Rebuild() = 0;
    virtual void AddRoot(std::unique_ptr<DgExprItem> item);
    // The current rows become the previous generation.
    virtual void Clear();

    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    int GetDepth(int row) const { return rows_[row]->Depth(); }
    bool IsExpandable(int row) const { return rows_[row]->IsExpandable(); }
    bool IsExpanded(int row) const { return rows_[row]->IsExpanded(); }
    bool IsScalar(int row) const { return rows_[row]->IsScalar(); }
    std::int32_t GetFormat(int row) const { return rows_[row]->GetFormat(); }
    bool CanSetFormat(int row, std::int32_t format) const { return rows_[row]->CanSetFormat(format); }
    std::int32_t GetShowAs(int row) const { return rows_[row]->GetShowAs(); }
    bool CanSetShowAs(int row) const { return rows_[row]->CanSetShowAs(); }
    void GetRowData(int row, DgExprRowData& out) const;
    int RootIndexOf(int row) const;
    bool ToggleExpand(int row);
    bool ToggleMore(int row);
    void SetFormat(int row, std::int32_t format);
    void SetShowAs(int row, std::int32_t showAs);
    const DgExprItem* Item(int row) const { return rows_[row]; }

    void AddSymbolItem(const DkVariableSymbol& symbol, const std::string& prefix);
    void AddGlobalItem(const DkVariableSymbol& symbol, const std::string& prefix);
    void AddAutoItem(const std::string& name, const DkValue& value, const std::string& prefix);
    void BuildLocals();
    void BuildGlobals(const std::vector<DkCVariableSymbol>& symbols, const std::vector<bool>& selected, bool showAll);
    void BuildAutos();

protected:
    void Notify(int kind) { DgExprViewSubject::Notify(DgExprViewEvent{kind}, this); }
    void InsertRows(int after, const std::vector<DgExprItem*>& rows);

private:
    std::vector<DgExprItem*> rows_;
    std::vector<std::unique_ptr<DgExprItem>> roots_;
    // The rows of the previous refresh by path, and the roots that own them.
    std::map<std::string, const DgExprItem*> previous_;
    std::vector<std::unique_ptr<DgExprItem>> previousRoots_;
};

class DgExprAutoView : public DgExprView {
public:
    void Rebuild() override {
        Clear();
        BuildAutos();
    }
};

// The Watch window's model: the user's expressions, ending with the empty placeholder row.
class DgExprWatchView : public DgExprView {
public:
    DgExprWatchView();
    void Rebuild() override;
    virtual void AddExpression(const std::string& text);
    bool SetExpression(int row, const std::string& text) override;
    bool AppendExpression(const std::string& text);
    bool MarkForRemoval(int row);
    void RemoveMarked();
    void SetWindowNumber(int n);
    int GetWindowNumber() const;
    std::string GetWindowName() const { return windowName_; }
    const std::vector<std::string>& Expressions() const { return expressions_; }
    void SaveExpressions(IfContentStorage& storage) const;
    void RestoreExpressions(IfContentStorage& storage);

protected:
    // The root path of an expression.
    virtual std::string RootPath(const std::string& text) const { return "{W}" + windowName_ + ":" + text; }
    virtual std::unique_ptr<DgExprStringItem> NewItem(std::string path) const {
        return std::make_unique<DgExprStringItem>(std::move(path));
    }

private:
    std::vector<std::string> expressions_;
    std::string windowName_;
};

// The Live Watch window's model: the same list, evaluated with the live flags.
class DgExprStaticVarView : public DgExprWatchView {
public:
    DgExprStaticVarView();

protected:
    std::string RootPath(const std::string& text) const override { return "{Wstatic}:" + text; }
    std::unique_ptr<DgExprStringItem> NewItem(std::string path) const override {
        return std::make_unique<DgExprStaticVarItem>(std::move(path));
    }
};

// QuickWatch: at most one expression, no placeholder.
class DgExprQuickWatchView : public DgExprView {
public:
    void Rebuild() override;
    bool SetExpression(int row, const std::string& text) override;
    bool SetValue(int row, const std::string& text) override;
    bool GetExpression(std::string& out) const {
        out = expression_;
        return !expression_.empty();
    }
    void SaveState(IfContentStorage& storage) const;
    void RestoreState(IfContentStorage& storage);

private:
    std::string expression_;
};

class DgExprSymbolView : public DgExprView {};

// The locals and parameters of the current frame.
class DgExprLocalsView : public DgExprSymbolView {
public:
    void Rebuild() override {
        Clear();
        BuildLocals();
    }
};

// The program's static variables: all of them, or those the user selected.
class DgExprGlobalsView : public DgExprSymbolView {
public:
    void Rebuild() override {
        Clear();
        BuildGlobals(symbols_, selected_, showAll_);
    }
    void LoadSymbols();
    const std::vector<DkCVariableSymbol>& GetSymbols() const { return symbols_; }
    const std::vector<bool>& GetSelection() const { return selected_; }
    bool GetShowAll() const { return showAll_; }
    void SetSelection(bool showAll, std::vector<bool> bits) {
        showAll_ = showAll;
        selected_ = std::move(bits);
    }
    void SaveSelection(IfContentStorage& storage) const;
    void RestoreSelection(IfContentStorage& storage);

private:
    bool showAll_ = false;
    std::vector<DkCVariableSymbol> symbols_;
    std::vector<bool> selected_;
};
