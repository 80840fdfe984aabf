#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

class PmBrowseItem;
class PmConfiguration;
class PmProject;

// The record of a source browser row that the list copies for drawing and for its texts.
// Line codes hold one small code (not a digit) per tree cell left of the row's text: 0 a
// vertical line, 1 an empty cell, 2 the connector of a last child, 3 the connector of a child
// with siblings below, 4 no expander, 5 a collapsed expander, 6 an expanded one.
struct PgBrowseItemData {
    int depth = 0;
    std::string lineCodes;
    bool expanded = false;
    std::string path;
    std::string name;
    std::string kindText;
    int rowKind = 0;
    std::string typeName;
    std::string fullName;
    std::string file;
};

struct PgBrowseLocation {
    std::string file;
    int line = 0;
    int column = 0;
};

// Row kinds: entity kinds 1 to 11 less one, 12 and 13 as they are, and three of the window's
// own.
enum PgBrowseRowKind : int { kPgRowConfiguration = 11, kPgRowBaseClass = 14, kPgRowOther = 15 };

// What the browser's items share in the module: the type and file filters the list applied,
// the rows the user expanded (by path; they stay expanded across rebuilds and collapsed
// parents) and the kind texts. GUI thread only.
class PgBrowseState {
public:
    static PgBrowseState& Instance();

    unsigned TypeMask() const { return typeMask_; }
    void SetTypeMask(unsigned mask) { typeMask_ = mask; }
    // 0 none, 1 hide the files below the tool chain's folder, 2 only the project's files (a set
    // of lower-cased paths).
    void SetFileFilter(int applied, const std::string& toolChainPrefix, const std::set<std::string>& projectFiles);
    int AppliedFileFilter() const { return fileFilter_; }

    void InsertExpanded(const std::string& path) { expanded_.insert(path); }
    void EraseExpanded(const std::string& path) { expanded_.erase(path); }
    bool IsExpanded(const std::string& path) const { return expanded_.count(path) != 0; }
    void ClearExpanded() { expanded_.clear(); }

    // The type-filter bit of an entity kind (1 to 13); 0 for a kind without one.
    static unsigned KindBit(int entityKind);
    static int RowKindOf(int entityKind);
    const std::string& KindText(int rowKind);
    // Whether a definition of that kind and file is hidden below the configuration row.
    bool Hides(int entityKind, const std::string& file) const;

private:
    unsigned typeMask_ = 0x7FFFFFFF;
    int fileFilter_ = 0;
    std::string toolChainPrefix_;
    std::set<std::string> projectFiles_;
    std::set<std::string> expanded_;
    std::vector<std::string> kindTexts_;
};

// A row of the source browser and the rows below it while it is expanded. Children are owned;
// the parent link is not. Branch: 0 a root, 1 a last child, 2 a child with siblings below.
class PgBrowseItem {
public:
    PgBrowseItem(const PgBrowseItem&) = delete;
    PgBrowseItem& operator=(const PgBrowseItem&) = delete;
    virtual ~PgBrowseItem();

    virtual std::string DisplayName() const { return data_.name; }
    virtual bool HasChildren() const = 0;
    // Lists and sorts the children, expanding again those whose paths were expanded; false
    // when the item has none to have.
    bool Expand(int direction, int primary, int secondary);
    void Collapse();
    // New items for the children, in the engine's order; their number.
    virtual int CollectChildren(std::vector<std::unique_ptr<PgBrowseItem>>& list) = 0;
    virtual bool GetLocation(PgBrowseLocation& location) const { return false; }
    virtual bool HasOwner() const { return false; }
    virtual void GetOwner(std::string& fullName, unsigned& kindBit) const {}

    PgBrowseItemData GetRowData();
    // The visible rows below this item in display order, appended when a list is given.
    int CountVisibleDescendants(std::vector<PgBrowseItem*>* list) const;
    bool IsFilteredOut(int entityKind, const std::string& file) const;

    const PgBrowseItemData& Data() const { return data_; }
    int Depth() const { return data_.depth; }
    const std::string& Path() const { return data_.path; }
    bool IsExpanded() const { return data_.expanded; }
    PgBrowseItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<PgBrowseItem>>& Children() const { return children_; }

protected:
    PgBrowseItem(PgBrowseItem* parent, std::string path);
    // Whether listing the children gives any (the expander's question).
    virtual bool ListsChildren();
    PgBrowseItemData data_;

private:
    int branch_ = 0;
    PgBrowseItem* parent_;
    std::vector<std::unique_ptr<PgBrowseItem>> children_;
};

// A row for a browse entity (owned by the configuration's published browse information), or
// for a base class of a class (row kind 14).
class PgBrowseStdItem : public PgBrowseItem {
public:
    PgBrowseStdItem(PgBrowseItem* parent, std::string path, PmBrowseItem* entity, bool baseClass);
    bool HasChildren() const override;
    int CollectChildren(std::vector<std::unique_ptr<PgBrowseItem>>& list) override;
    bool GetLocation(PgBrowseLocation& location) const override;
    bool HasOwner() const override;
    void GetOwner(std::string& fullName, unsigned& kindBit) const override;
    PmBrowseItem* Entity() const { return entity_; }

private:
    PmBrowseItem* entity_;
};

class PgBrowseStdSuperClassItem : public PgBrowseStdItem {
public:
    PgBrowseStdSuperClassItem(PgBrowseItem* parent, std::string path, PmBrowseItem* entity)
        : PgBrowseStdItem(parent, std::move(path), entity, true)
    {
    }
};

// The root row: the active configuration, with its definitions below it (filtered).
class PgBrowseConfigItem : public PgBrowseItem {
public:
    PgBrowseConfigItem(std::string path, PmProject* project, PmConfiguration* configuration);
    std::string DisplayName() const override;
    bool HasChildren() const override;
    int CollectChildren(std::vector<std::unique_ptr<PgBrowseItem>>& list) override;

protected:
    // Asked once per item: listing every definition on each paint of the row would cost a walk
    // of the whole database per paint, and the item is made again on every reload and filter
    // change.
    bool ListsChildren() override;

private:
    PmConfiguration* configuration_;
    int listed_ = -1;
    std::string offText_;
    std::string notYetText_;
};
