/*
 * Turns parsed declarations into browse entities and files them in the database. A recorder builds
 * or picks an entity for its kind of declaration, and Register indexes it, adds the source unit,
 * tells the filing observer and sets the parent. The index may answer with another entity than the
 * one offered, so callers go on with what Register returns. Declarators run through
 * DoDeclBase::Declare, which leaves the choice of entity to the subclass's Create.
 */
#include "ide/projectmanager/engine/browse/PbRecorders.h"

#include <stdexcept>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"

DoBase::DoBase(PbParseContext& context, PbCompositeInfo* scope, const std::string& unitPath)
    : context_(context), scope_(scope), unit_(context.files->GetFile(unitPath))
{
}

PbEntityInfo* DoBase::Register(const std::string& name, PbInfo* entity)
{
    PbInfo* filed = nullptr;
    {
        // Keeps the new entity alive while the index decides. If the index answers with another
        // entity, hold switches to that one and gives up the new one, so a caller must not use the
        // pointer it passed in unless it holds its own reference.
        PbRef<PbInfo> hold(entity);
        filed = context_.database->Index(name, entity);
        if (filed != entity)
            hold = filed;
        filed->AddFile(unit_);
        if (context_.filing != nullptr)
            context_.filing->Filed(filed);
        PbEntityInfo* declared = filed->AsEntity();
        if (scope_ != nullptr && declared != nullptr)
            return declared->SetParent(scope_);
        return declared;
    }
}

void DoDeclBase::Declare(PbDecl* declarator)
{
    // Create gets the scope that the declared name resolves to, which may differ from scope_;
    // Register sets the parent from scope_.
    PbCompositeInfo* scopeEntity = declarator->Name()->ResolveScope(*context_.database, scope_);
    const std::string name = TextOf(*declarator->BaseName());
    if (name.empty())
        return;
    const PbLocation location = declarator->BaseName()->Location(*context_.files);
    PbRef<PbInfo> entity(Create(name, location, scopeEntity, declarator));
    // Functions come without a type, and ApplyType would throw for them. Create may answer null,
    // which ApplyType tolerates and the check below keeps out of the index.
    if (type_ != nullptr)
        ApplyType(entity.get());
    if (entity)
        Register(name, entity.get());
}

void DoDeclBase::ApplyType(PbInfo* entity)
{
    if (type_ == nullptr)
        throw std::logic_error("Cannot set type for this entity");
    if (entity == nullptr)
        return;
    if (PbEntityInfo* declared = entity->AsEntity())
        declared->SetType(type_->ResolveEntity(*context_.database, scope_));
}

PbInfo* DoVariable::Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity, PbDecl*)
{
    // A variable in a class or union scope is a field; in a namespace or without a scope it stays
    // a variable.
    if (scopeEntity != nullptr && (scopeEntity->Kind() == kPbClass || scopeEntity->Kind() == kPbUnion))
        return new PbFieldInfo(name, location, scopeEntity);
    return new PbVariableInfo(name, location, scopeEntity);
}

PbInfo* DoTypedef::Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity, PbDecl*)
{
    PbInfo* declared = type_->Entity();
    if (declared != nullptr) {
        // An entity without an index name is offered the typedef's name and returned itself, so
        // Declare files it under that name and no separate typedef is made, as in typedef struct {
        // int x; } Point.
        if (declared->IndexName().empty()) {
            if (auto* item = dynamic_cast<PbFileItemInfo*>(declared))
                item->Redeclare(name, location);
            return declared;
        }
        // In typedef struct A {} A the name already stands for the type; null makes Declare file
        // nothing.
        if (declared->IndexName() == name)
            return nullptr;
    }
    return new PbTypedefInfo(name, location, scopeEntity);
}

PbInfo* DoFunction::Create(const std::string& name, const PbLocation& location, PbCompositeInfo* scopeEntity,
                           PbDecl* declarator)
{
    auto* function = new PbFunctionInfo(name, location, scopeEntity);
    // The index name is the text of the whole declarator, while Declare files the function under
    // its base name.
    function->SetIndexName(TextOf(*declarator));
    return function;
}

namespace {

template <typename Entity>
PbCompositeInfo* DeclareComposite(DoBase& recorder, PbParseContext& context, PbCompositeInfo* scope, PbNestedName* name)
{
    // An unnamed class, union or enum is returned without being filed, so the filing observer does
    // not hear of it here.
    if (name == nullptr || !name->HasComponents())
        return new Entity(scope);
    PbName* base = name->BaseName();
    const std::string text = TextOf(*base);
    PbEntityInfo* result = recorder.Register(text, new Entity(text, base->Location(*context.files), scope));
    // The entity that now stands for the name need not be a composite, so callers must expect
    // null.
    return result != nullptr ? result->AsComposite() : nullptr;
}

}  // namespace

PbCompositeInfo* DoClass::Declare(PbNestedName* name)
{
    return DeclareComposite<PbClassInfo>(*this, context_, scope_, name);
}
PbCompositeInfo* DoUnion::Declare(PbNestedName* name)
{
    return DeclareComposite<PbUnionInfo>(*this, context_, scope_, name);
}
PbCompositeInfo* DoEnum::Declare(PbNestedName* name)
{
    return DeclareComposite<PbEnumInfo>(*this, context_, scope_, name);
}

PbCompositeInfo* DoNamespace::Declare(PbName* name)
{
    const std::string text = TextOf(*name);
    PbEntityInfo* result = Register(text, new PbNamespaceInfo(text, name->Location(*context_.files), scope_));
    return result != nullptr ? result->AsComposite() : nullptr;
}

PbEntityInfo* DoEnumerator::Declare(const std::string& text, const PbLocation& location)
{
    return Register(text, new PbEnumConstantInfo(text, location, scope_));
}

std::vector<std::string> DoTemplate::ParameterTexts() const
{
    std::vector<std::string> texts;
    if (parameters_ != nullptr)
        for (PbParam* parameter : *parameters_)
            texts.push_back(TextOf(*parameter));
    return texts;
}

void DoTemplate::DeclareClass(PbType* classType)
{
    std::vector<std::string> parameters = ParameterTexts();
    PbInfo* declared = classType->Entity();
    PbEntityInfo* templated = declared != nullptr ? declared->AsEntity() : nullptr;
    // A class head that was not filed as a composite has no class to make a template of.
    if (templated == nullptr)
        return;
    // The class must outlive its removal from the index, because its name is read again below. It
    // is removed first so that the template takes over the name from the plain class.
    PbRef<PbInfo> hold(templated);
    auto* entity = new PbTemplateInfo(templated, std::move(parameters), scope_);
    context_.database->Remove(templated->DoBaseName(), templated);
    if (context_.filing != nullptr)
        context_.filing->Removed();
    Register(templated->DoBaseName(), entity);
}

void DoTemplate::DeclareFunction(PbDecl* declarator)
{
    PbCompositeInfo* scopeEntity = declarator->Name()->ResolveScope(*context_.database, scope_);
    const std::string name = TextOf(*declarator->BaseName());
    if (name.empty())
        return;
    std::vector<std::string> parameters = ParameterTexts();
    const PbLocation location = declarator->BaseName()->Location(*context_.files);
    // Only the template is filed, with the parser's scope; the function inside it carries the
    // scope its name resolves to.
    PbRef<PbInfo> function(new PbFunctionInfo(name, location, scopeEntity));
    Register(name, new PbTemplateInfo(function->AsEntity(), std::move(parameters), scope_));
}
