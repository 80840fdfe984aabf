#pragma once
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ide/projectmanager/engine/browse/PbLocation.h"
#include "ide/projectmanager/engine/browse/PbRef.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"

class PbOutputFormat;
class PbFileItemInfo;
class PbOutputItem;
class PbEntityInfo;
class PbCompositeInfo;
class PbInfoCopier;

// The kinds of browse entities: what Kind answers, what the kind filter tests and how the
// IDE chooses an item's label and icon. Kind 1 is never produced.
enum PbKind : int {
    kPbOtherTemplate = 0,
    kPbClass = 2,
    kPbEnum = 3,
    kPbUnion = 4,
    kPbTypedef = 5,
    kPbFunction = 6,
    kPbField = 7,
    kPbEnumConstant = 8,
    kPbNamespace = 9,
    kPbVariable = 10,
    kPbMacro = 11,
    kPbFunctionTemplate = 12,
    kPbClassTemplate = 13,
};
constexpr int kPbKindCount = 14;

using PbItemVector = std::vector<PmBrowseItem*>;

// One thing the source browser found in the sources (macro, class, union, namespace,
// enumeration, function, template, typedef, field, variable or enumeration constant).
// Reference counted: the database's index, member and base lists, types and templates hold
// counted references; a parent does not count.
class PbInfo : public PmBrowseItem, public GeRcObjectShare {
public:
    PbInfo(const PbInfo&) = delete;
    PbInfo& operator=(const PbInfo&) = delete;

    int Kind() const override { return kind_; }
    int Members(PbItemVector* items) const override = 0;
    int Bases(PbItemVector* items) const override = 0;
    virtual PbCompositeInfo* Parent() const = 0;
    PmBrowseItem* Owner() const override;
    virtual std::string DoBaseName() const { return name_; }
    virtual std::string DoFullName() const = 0;
    virtual std::string DoFile() const = 0;
    virtual std::string DoTypeName() const { return {}; }
    virtual int DoLine() const = 0;
    virtual int DoColumn() const = 0;
    virtual PbEntityInfo* AsSimple() { return nullptr; }
    virtual PbCompositeInfo* AsComposite() { return nullptr; }
    virtual PbEntityInfo* AsEntity() { return nullptr; }
    virtual PbFileItemInfo* AsFileItem() { return nullptr; }
    virtual bool IsInFile(const PbFileRecord*) const { return false; }
    virtual void AddFile(const PbFileRecord*) {}
    // Adds the unit a browse run is parsing, which that run's start took out of every entity:
    // it can only be the last one added already.
    virtual void AddRunningUnit(const PbFileRecord*) {}
    virtual int RemoveFile(const PbFileRecord*) { return 0; }
    virtual int FileCount() const { return 0; }
    virtual void Describe(PbOutputFormat* format, PbOutputItem& item) const;
    virtual std::string KindPrefix() const = 0;
    virtual std::string MakeIndexName() const = 0;

    const std::string& Name() const { return name_; }
    const std::string& IndexName() const;
    void SetIndexName(const std::string& name);
    void SetName(std::string name) { name_ = std::move(name); }
    void Output(PbOutputFormat* format) const;

    // A copy of this entity for another database: the same texts and kind, its location and
    // translation units in that database's records, none of its links (PbInfoCopier makes them).
    virtual PbInfo* CloneFor(PbInfoCopier& copier) const = 0;
    // Makes the copy's links (parent, type, members, bases, templated entity) from this one's.
    virtual void CopyLinks(PbInfo& copy, PbInfoCopier& copier) const;
    // Drops every counted link to other entities, so that cycles (a struct whose field points
    // to it) cannot keep a dead database's entities alive.
    virtual void ReleaseLinks() {}
    // The entities this one holds counted or weak links to.
    virtual void ForEachLinked(const std::function<void(PbInfo*)>&) const {}

protected:
    PbInfo(std::string name, int kind) : name_(std::move(name)), kind_(kind) {}
    PbInfo(const PbInfo& other, int)
        : PmBrowseItem(), GeRcObjectShare(), name_(other.name_), kind_(other.kind_), indexName_(other.indexName_)
    {
    }

    std::string BaseNameText() const override { return DoBaseName(); }
    std::string FullNameText() const override { return DoFullName(); }
    std::string FileText() const override { return DoFile(); }
    std::string TypeNameText() const override { return DoTypeName(); }
    int LineNumber() const override { return DoLine(); }
    int ColumnNumber() const override { return DoColumn(); }

private:
    std::string name_;
    int kind_;
    mutable std::string indexName_;
};

// Maps one database's entities and file records to those of its copy.
class PbInfoCopier {
public:
    explicit PbInfoCopier(std::unordered_map<const PbFileRecord*, const PbFileRecord*> records)
        : records_(std::move(records))
    {
    }
    const PbFileRecord* Record(const PbFileRecord* record) const;
    // The copy of an entity, made on first use with all its links.
    PbInfo* Copy(const PbInfo* entity);
    template <typename T>
    T* CopyAs(const T* entity)
    {
        return static_cast<T*>(Copy(entity));
    }

private:
    std::unordered_map<const PbFileRecord*, const PbFileRecord*> records_;
    std::unordered_map<const PbInfo*, PbRef<PbInfo>> copies_;
    std::vector<std::pair<const PbInfo*, PbInfo*>> pending_;
    bool linking_ = false;
};

// An entity with a place in a file and the set of translation units that met it.
class PbFileItemInfo : public PbInfo {
public:
    std::string DoFile() const override { return location_.FileName(); }
    int DoLine() const override { return location_.Line(); }
    int DoColumn() const override { return location_.Column(); }
    bool IsInFile(const PbFileRecord* file) const override;
    void AddFile(const PbFileRecord* file) override;
    void AddRunningUnit(const PbFileRecord* unit) override
    {
        if (units_.empty() || units_.back() != unit)
            units_.push_back(unit);
    }
    int RemoveFile(const PbFileRecord* file) override;
    int FileCount() const override { return static_cast<int>(units_.size()); }
    void Describe(PbOutputFormat* format, PbOutputItem& item) const override;
    PbFileItemInfo* AsFileItem() override { return this; }

    const PbLocation& Location() const { return location_; }
    void Redeclare(std::string name, const PbLocation& location);

protected:
    PbFileItemInfo(std::string name, int kind, const PbLocation& location)
        : PbInfo(std::move(name), kind), location_(location)
    {
    }
    PbFileItemInfo(const PbFileItemInfo& other, PbInfoCopier& copier);

private:
    PbLocation location_;
    std::vector<const PbFileRecord*> units_;
};

class PbMacroInfo : public PbFileItemInfo {
public:
    PbMacroInfo(std::string name, const PbLocation& location) : PbFileItemInfo(std::move(name), kPbMacro, location) {}
    int Members(PbItemVector*) const override { return 0; }
    int Bases(PbItemVector*) const override { return 0; }
    PbCompositeInfo* Parent() const override { return nullptr; }
    std::string DoFullName() const override { return Name(); }
    std::string KindPrefix() const override { return {}; }
    std::string MakeIndexName() const override { return Name(); }
    PbInfo* CloneFor(PbInfoCopier& copier) const override { return new PbMacroInfo(*this, copier); }

private:
    PbMacroInfo(const PbMacroInfo& other, PbInfoCopier& copier) : PbFileItemInfo(other, copier) {}
};

// A declared entity: it has a parent scope (uncounted, cleared when the parent goes) and may
// have a type entity.
class PbEntityInfo : public PbFileItemInfo {
public:
    ~PbEntityInfo() override;
    PbCompositeInfo* Parent() const override { return parent_; }
    std::string DoFullName() const override;
    PbEntityInfo* AsEntity() override { return this; }
    void Describe(PbOutputFormat* format, PbOutputItem& item) const override;
    std::string MakeIndexName() const override { return DoBaseName(); }
    void CopyLinks(PbInfo& copy, PbInfoCopier& copier) const override;
    void ReleaseLinks() override { type_ = {}; }
    void ForEachLinked(const std::function<void(PbInfo*)>& visit) const override;

    // Returns the entity the parent now lists under this entity's index name.
    PbEntityInfo* SetParent(PbCompositeInfo* parent);
    void SetType(PbInfo* type) { type_ = type; }
    PbInfo* Type() const { return type_.get(); }
    // Whether this entity is the scope or one of the scopes around it.
    bool Encloses(const PbCompositeInfo* scope) const;

protected:
    PbEntityInfo(std::string name, int kind, const PbLocation& location)
        : PbFileItemInfo(std::move(name), kind, location)
    {
    }
    PbEntityInfo(const PbEntityInfo& other, PbInfoCopier& copier) : PbFileItemInfo(other, copier) {}

private:
    friend class PbCompositeInfo;
    PbCompositeInfo* parent_ = nullptr;
    PbRef<PbInfo> type_;
};

// A scope: the entities declared inside it and, for a class, its base classes.
class PbCompositeInfo : public PbEntityInfo {
public:
    ~PbCompositeInfo() override;
    int Members(PbItemVector* items) const override;
    int Bases(PbItemVector* items) const override;
    PbCompositeInfo* AsComposite() override { return this; }
    std::string KindPrefix() const override;
    void CopyLinks(PbInfo& copy, PbInfoCopier& copier) const override;
    void ReleaseLinks() override;
    void ForEachLinked(const std::function<void(PbInfo*)>& visit) const override;

    PbEntityInfo* AddMember(PbEntityInfo* entity);
    void RemoveMember(PbEntityInfo* entity);
    void MoveMembersTo(PbCompositeInfo* target);
    bool HasMember(const PbEntityInfo* entity) const;
    void AddBase(PbInfo* base);
    void ClearBases() { bases_.clear(); }
    const std::vector<PbRef<PbEntityInfo>>& MemberList() const { return members_; }

protected:
    PbCompositeInfo(std::string name, int kind, const PbLocation& location, PbCompositeInfo* parent);
    PbCompositeInfo(const PbCompositeInfo& other, PbInfoCopier& copier) : PbEntityInfo(other, copier) {}

private:
    friend class PbEntityInfo;
    std::vector<PbRef<PbEntityInfo>> members_;
    std::vector<PbRef<PbInfo>> bases_;
    // Every entity whose parent this is, listed or not: their parent links are cleared when
    // this scope goes.
    std::unordered_set<PbEntityInfo*> children_;
};

#define PB_COMPOSITE_CLASS(NAME, KIND)                                                                                 \
    class NAME : public PbCompositeInfo {                                                                              \
    public:                                                                                                            \
        NAME(std::string name, const PbLocation& location, PbCompositeInfo* parent)                                    \
            : PbCompositeInfo(std::move(name), KIND, location, parent)                                                 \
        {                                                                                                              \
        }                                                                                                              \
        explicit NAME(PbCompositeInfo* parent) : PbCompositeInfo(std::string(), KIND, PbLocation(), parent) {}         \
        PbInfo* CloneFor(PbInfoCopier& copier) const override { return new NAME(*this, copier); }                      \
                                                                                                                       \
    private:                                                                                                           \
        NAME(const NAME& other, PbInfoCopier& copier) : PbCompositeInfo(other, copier) {}                              \
    }

PB_COMPOSITE_CLASS(PbUnionInfo, kPbUnion);
PB_COMPOSITE_CLASS(PbNamespaceInfo, kPbNamespace);
PB_COMPOSITE_CLASS(PbEnumInfo, kPbEnum);

class PbClassInfo : public PbCompositeInfo {
public:
    PbClassInfo(std::string name, const PbLocation& location, PbCompositeInfo* parent)
        : PbCompositeInfo(std::move(name), kPbClass, location, parent)
    {
    }
    explicit PbClassInfo(PbCompositeInfo* parent) : PbCompositeInfo(std::string(), kPbClass, PbLocation(), parent) {}
    PbInfo* CloneFor(PbInfoCopier& copier) const override { return new PbClassInfo(*this, copier); }

private:
    PbClassInfo(const PbClassInfo& other, PbInfoCopier& copier) : PbCompositeInfo(other, copier) {}
};

class PbFunctionInfo : public PbCompositeInfo {
public:
    PbFunctionInfo(std::string name, const PbLocation& location, PbCompositeInfo* parent)
        : PbCompositeInfo(std::move(name), kPbFunction, location, parent)
    {
    }
    PbInfo* CloneFor(PbInfoCopier& copier) const override { return new PbFunctionInfo(*this, copier); }

private:
    PbFunctionInfo(const PbFunctionInfo& other, PbInfoCopier& copier) : PbCompositeInfo(other, copier) {}
};

// A template over a class, a function or something else; named by its templated entity.
class PbTemplateInfo : public PbCompositeInfo {
public:
    PbTemplateInfo(PbEntityInfo* templated, std::vector<std::string> parameters, PbCompositeInfo* parent);
    int Members(PbItemVector* items) const override;
    int Bases(PbItemVector* items) const override;
    PbCompositeInfo* AsComposite() override;
    std::string KindPrefix() const override { return "template"; }
    std::string MakeIndexName() const override { return DoBaseName() + TemplateArgs(); }
    PbInfo* CloneFor(PbInfoCopier& copier) const override { return new PbTemplateInfo(*this, copier); }
    void CopyLinks(PbInfo& copy, PbInfoCopier& copier) const override;
    void ReleaseLinks() override;
    void ForEachLinked(const std::function<void(PbInfo*)>& visit) const override;

    std::string TemplateArgs() const;
    PbEntityInfo* Templated() const { return templated_.get(); }
    const std::vector<std::string>& Parameters() const { return parameters_; }

private:
    PbTemplateInfo(const PbTemplateInfo& other, PbInfoCopier& copier)
        : PbCompositeInfo(other, copier), parameters_(other.parameters_)
    {
    }
    std::vector<std::string> parameters_;
    PbRef<PbEntityInfo> templated_;
};

// An entity without members of its own: a typedef, field, variable or enumeration constant.
class PbSimpleInfo : public PbEntityInfo {
public:
    int Members(PbItemVector* items) const override;
    int Bases(PbItemVector* items) const override;
    std::string DoTypeName() const override;
    PbEntityInfo* AsSimple() override { return this; }
    std::string KindPrefix() const override { return {}; }

protected:
    PbSimpleInfo(std::string name, int kind, const PbLocation& location, PbCompositeInfo* parent);
    PbSimpleInfo(const PbSimpleInfo& other, PbInfoCopier& copier) : PbEntityInfo(other, copier) {}
    // Fields and variables show the members of their type.
    virtual bool ShowsTypeMembers() const { return false; }
};

#define PB_SIMPLE_CLASS(NAME, KIND, TYPE_MEMBERS)                                                                      \
    class NAME : public PbSimpleInfo {                                                                                 \
    public:                                                                                                            \
        NAME(std::string name, const PbLocation& location, PbCompositeInfo* parent)                                    \
            : PbSimpleInfo(std::move(name), KIND, location, parent)                                                    \
        {                                                                                                              \
        }                                                                                                              \
        PbInfo* CloneFor(PbInfoCopier& copier) const override { return new NAME(*this, copier); }                      \
                                                                                                                       \
    protected:                                                                                                         \
        bool ShowsTypeMembers() const override { return TYPE_MEMBERS; }                                                \
                                                                                                                       \
    private:                                                                                                           \
        NAME(const NAME& other, PbInfoCopier& copier) : PbSimpleInfo(other, copier) {}                                 \
    }

PB_SIMPLE_CLASS(PbTypedefInfo, kPbTypedef, false);
PB_SIMPLE_CLASS(PbFieldInfo, kPbField, true);
PB_SIMPLE_CLASS(PbVariableInfo, kPbVariable, true);
PB_SIMPLE_CLASS(PbEnumConstantInfo, kPbEnumConstant, false);
