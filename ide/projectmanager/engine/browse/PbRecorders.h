#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/browse/PbModel.h"

class PbDatabase;
class PbFileTable;
class PbIncludeObserver;
class PbInfo;
class PbEntityInfo;
class PbCompositeInfo;

// Told of every entity a recorder files and of every entity one takes out of the index, so
// that a browse run can reuse what the parse of a run of tokens filed.
class PbFilingObserver {
public:
    virtual ~PbFilingObserver() = default;
    virtual void Filed(PbInfo* entity) = 0;
    virtual void Removed() = 0;
};

// The database, its file table and the include observer of the running browse run.
struct PbParseContext {
    PbDatabase* database = nullptr;
    PbFileTable* files = nullptr;
    PbIncludeObserver* observer = nullptr;
    PbFilingObserver* filing = nullptr;
};

// The recorders: short-lived values a grammar action makes for one declaration, which turn the
// declaration model into browse entities filed in the database, in the scope the parser is in.
class DoBase {
public:
    DoBase(PbParseContext& context, PbCompositeInfo* scope, const std::string& unitPath);
    // Files a new entity; answers the entity that now stands for the declaration.
    PbEntityInfo* Register(const std::string& name, PbInfo* entity);

protected:
    PbParseContext& context_;
    PbCompositeInfo* scope_;
    const PbFileRecord* unit_;
};

class DoDeclBase : public DoBase {
public:
    DoDeclBase(PbParseContext& context, PbType* type, PbCompositeInfo* scope, const std::string& unitPath)
        : DoBase(context, scope, unitPath), type_(type)
    {
    }
    virtual ~DoDeclBase() = default;
    void Declare(PbDecl* declarator);
    void ApplyType(PbInfo* entity);
    virtual PbInfo* Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity,
                           PbDecl* declarator) = 0;

protected:
    PbType* type_;
};

template <typename Recorder>
Recorder& DeclareEach(const PbDeclList& declarators, Recorder& recorder)
{
    for (PbDecl* declarator : declarators)
        recorder.Declare(declarator);
    return recorder;
}

class DoVariable : public DoDeclBase {
public:
    using DoDeclBase::DoDeclBase;
    PbInfo* Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity,
                   PbDecl* declarator) override;
};

class DoTypedef : public DoDeclBase {
public:
    using DoDeclBase::DoDeclBase;
    PbInfo* Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity,
                   PbDecl* declarator) override;
};

class DoFunction : public DoDeclBase {
public:
    DoFunction(PbParseContext& context, PbCompositeInfo* scope, const std::string& unitPath)
        : DoDeclBase(context, nullptr, scope, unitPath)
    {
    }
    PbInfo* Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity,
                   PbDecl* declarator) override;
};

class DoClass : public DoBase {
public:
    using DoBase::DoBase;
    PbCompositeInfo* Declare(PbNestedName* name);
};

class DoUnion : public DoBase {
public:
    using DoBase::DoBase;
    PbCompositeInfo* Declare(PbNestedName* name);
};

class DoEnum : public DoBase {
public:
    using DoBase::DoBase;
    PbCompositeInfo* Declare(PbNestedName* name);
};

class DoNamespace : public DoBase {
public:
    using DoBase::DoBase;
    PbCompositeInfo* Declare(PbName* name);
};

class DoEnumerator : public DoBase {
public:
    using DoBase::DoBase;
    PbEntityInfo* Declare(const std::string& text, const PbLocation& location);
};

class DoTemplate : public DoBase {
public:
    DoTemplate(PbParseContext& context, PbParamList* parameters, PbCompositeInfo* scope, const std::string& unitPath)
        : DoBase(context, scope, unitPath), parameters_(parameters)
    {
    }
    void DeclareClass(PbType* classType);
    void DeclareFunction(PbDecl* declarator);

private:
    std::vector<std::string> ParameterTexts() const;
    PbParamList* parameters_;
};
