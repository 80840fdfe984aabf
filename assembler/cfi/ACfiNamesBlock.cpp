/*
 * Collects named CFAs and resources, finds them by name, and converts them into an OgCfiNames list
 * that is built on the first GetNames call and then kept. The conversion also writes the resulting
 * references back into the entries, so these are filled in only after GetNames has run. The block
 * owns its entries through unique_ptr, which keeps the raw pointers handed out valid while the
 * vectors grow. An extension holds only its own additions, looks names up in itself and then in
 * its base, and converts the base before itself.
 */
#include "assembler/cfi/ACfiNamesBlock.h"

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/check/GeAssert.h"
#include "assembler/cfi/ACfiText.h"

ACfiResource* ACfiResource::Part(std::size_t index) const {
    if (index >= parts.size()) {
        GeInternalError("Reference outside of parts vector");
        return nullptr;
    }
    return parts[index];
}

// The comparison ignores case, so "sp" finds a CFA declared as "SP".
ACfiCfa* ACfiNamesBlock::FindOwnCfa(const std::string& name) const {
    for (const auto& cfa : vector_.cfas) {
        if (ACfiSameName(cfa->name, name))
            return cfa.get();
    }
    return nullptr;
}

ACfiResource* ACfiNamesBlock::FindOwnResource(const std::string& name) const {
    for (const auto& resource : vector_.resources) {
        if (ACfiSameName(resource->name, name))
            return resource.get();
    }
    return nullptr;
}

ACfiCfa* ACfiNamesBlock::FindCfa(const std::string& name) const { return FindOwnCfa(name); }
ACfiResource* ACfiNamesBlock::FindResource(const std::string& name) const { return FindOwnResource(name); }

ACfiResource* ACfiNamesBlock::StackResource(const ACfiCfa& cfa) const { return FindOwnResource(cfa.resourceName); }

bool ACfiNamesBlock::AppendCfa(std::unique_ptr<ACfiCfa> cfa) {
    // Rejects a name already in use in this block; the CFA passed in is then destroyed with the
    // argument.
    if (FindOwnCfa(cfa->name) != nullptr)
        return false;
    vector_.cfas.push_back(std::move(cfa));
    return true;
}

// The resource name is stored unchecked, so the resource may be declared after the frame; CheckEnd
// looks it up once all declarations are in.
bool ACfiNamesBlock::AddStackFrame(const std::string& name, const std::string& resourceName, std::int32_t space) {
    auto cfa = std::make_unique<ACfiCfa>();
    cfa->name = name;
    cfa->kind = ACfiCfa::kStackFrame;
    cfa->resourceName = resourceName;
    cfa->addressSpace = space;
    return AppendCfa(std::move(cfa));
}

bool ACfiNamesBlock::AddStaticOverlayFrame(const std::string& name, const std::string& segmentName,
                                           std::int32_t space) {
    auto cfa = std::make_unique<ACfiCfa>();
    cfa->name = name;
    cfa->kind = ACfiCfa::kStaticOverlayFrame;
    cfa->segmentName = segmentName;
    cfa->addressSpace = space;
    return AppendCfa(std::move(cfa));
}

bool ACfiNamesBlock::AddBaseAddress(const std::string& name, std::int32_t space) {
    auto cfa = std::make_unique<ACfiCfa>();
    cfa->name = name;
    cfa->kind = ACfiCfa::kBaseAddress;
    cfa->addressSpace = space;
    return AppendCfa(std::move(cfa));
}

// A plain block refuses frame cells; the extension overrides this.
bool ACfiNamesBlock::AddFrameCell(const std::string&, ACfiCfa*, std::int32_t, std::int32_t) { return false; }

bool ACfiNamesBlock::Add(const std::string& name, std::int32_t size, std::int32_t kind) {
    // Resources are compared with resources only, so a CFA and a resource may share a name.
    if (FindOwnResource(name) != nullptr)
        return false;
    auto resource = std::make_unique<ACfiResource>();
    resource->kind = kind;
    resource->size = size;
    resource->name = name;
    vector_.resources.push_back(std::move(resource));
    return true;
}

void ACfiNamesBlock::SetParts(ACfiResource& resource, const std::vector<ACfiResource*>& parts) {
    // Appends, so a second call for the same resource adds to its parts instead of replacing them.
    // The pointers are not owned.
    resource.parts.insert(resource.parts.end(), parts.begin(), parts.end());
}

std::vector<ACfiCfa*> ACfiNamesBlock::GetCfas() const {
    std::vector<ACfiCfa*> cfas;
    for (const auto& cfa : vector_.cfas)
        cfas.push_back(cfa.get());
    return cfas;
}

std::vector<ACfiResource*> ACfiNamesBlock::GetResources() const {
    std::vector<ACfiResource*> resources;
    for (const auto& resource : vector_.resources)
        resources.push_back(resource.get());
    return resources;
}

bool ACfiNamesBlock::CheckEnd(std::string& message) const {
    // The heading is written even when nothing is missing, so the message has meaning only when
    // the result is false. A resource missing for two frames is listed twice.
    message = "StackFrame(s) not declared as a resource: ";
    bool missing = false;
    for (const auto& cfa : vector_.cfas) {
        if (cfa->kind != ACfiCfa::kStackFrame || FindOwnResource(cfa->resourceName) != nullptr)
            continue;
        if (missing)
            message += ", ";
        message += cfa->resourceName;
        missing = true;
    }
    return !missing;
}

OgCfiNamesPtr ACfiNamesBlock::GetNames() {
    // The finished list is returned as it is from here on; entries added after the first
    // conversion would not get into it.
    if (names_.IsSet())
        return names_;
    OgCfiNamesPtr names = OgCfiNames::Create();
    // All resources are converted before any parts are linked, because a part may stand later in
    // the vector than its whole and its reference must exist by then.
    for (const auto& resource : vector_.resources) {
        resource->resource = names.AddResource(resource->name, resource->size, resource->kind == 1);
        resource->resourceSet = true;
    }
    for (const auto& resource : vector_.resources) {
        for (ACfiResource* part : resource->parts)
            names.AddResourcePart(resource->resource, part->resource);
    }
    for (const auto& cfa : vector_.cfas) {
        switch (cfa->kind) {
        case ACfiCfa::kStackFrame: {
            // The frame needs the converted resource, hence frames come after resources. An
            // undeclared resource gives an empty reference, which a passed CheckEnd rules out.
            ACfiResource* resource = FindOwnResource(cfa->resourceName);
            cfa->frame = names.AddStackFrame(resource ? resource->resource : OgCfiResourceRef(), cfa->addressSpace);
            break;
        }
        case ACfiCfa::kStaticOverlayFrame:
            cfa->frame = names.AddStaticOverlayFrame(cfa->segmentName);
            break;
        case ACfiCfa::kBaseAddress:
            cfa->frame = names.AddBaseAddress(cfa->addressSpace);
            break;
        }
        cfa->frameSet = true;
    }
    names_ = OgCfiNames::Finish(names);
    return names_;
}

// ---- extension

ACfiCfa* ACfiNamesExtensionBlock::FindCfa(const std::string& name) const {
    // Own names come first, but the Add methods refuse names the base already has, so the order
    // decides nothing while the base stays unchanged.
    if (ACfiCfa* own = FindOwnCfa(name))
        return own;
    return base_.FindCfa(name);
}

ACfiResource* ACfiNamesExtensionBlock::FindResource(const std::string& name) const {
    if (ACfiResource* own = FindOwnResource(name))
        return own;
    return base_.FindResource(name);
}

bool ACfiNamesExtensionBlock::AddBaseAddress(const std::string& name, std::int32_t space) {
    if (base_.FindCfa(name) != nullptr)
        return false;
    // The inherited method checks the extension's own CFAs for the same name.
    return ACfiNamesBlock::AddBaseAddress(name, space);
}

// The CFA may belong to the base or to this block. It must not be null and must outlive the cell,
// since GetNames reads its frame.
bool ACfiNamesExtensionBlock::AddFrameCell(const std::string& name, ACfiCfa* cfa, std::int32_t offset,
                                           std::int32_t size) {
    if (base_.FindResource(name) != nullptr || FindOwnResource(name) != nullptr)
        return false;
    auto cell = std::make_unique<ACfiResource>();
    cell->kind = 0;
    cell->size = size;
    cell->name = name;
    cell->frameCell = true;
    cell->cfa = cfa;
    cell->offset = offset;
    vector_.resources.push_back(std::move(cell));
    return true;
}

std::vector<ACfiCfa*> ACfiNamesExtensionBlock::GetCfas() const {
    // Entries of the base come first, which fixes the order for users that report in list order.
    std::vector<ACfiCfa*> cfas = base_.GetCfas();
    for (ACfiCfa* own : ACfiNamesBlock::GetCfas())
        cfas.push_back(own);
    return cfas;
}

std::vector<ACfiResource*> ACfiNamesExtensionBlock::GetResources() const {
    std::vector<ACfiResource*> resources = base_.GetResources();
    for (ACfiResource* own : ACfiNamesBlock::GetResources())
        resources.push_back(own);
    return resources;
}

OgCfiNamesPtr ACfiNamesExtensionBlock::GetNames() {
    if (names_.IsSet())
        return names_;
    // Converting the base first fills in the frames of its CFAs, which cells of this block may
    // refer to.
    OgCfiNamesPtr names = OgCfiNames::CreateExtension(base_.GetNames());
    // Own base addresses precede the cells for the same reason: a cell's CFA must have its frame
    // before AddFrameCell is called.
    for (const auto& cfa : vector_.cfas) {
        cfa->frame = names.AddBaseAddress(cfa->addressSpace);
        cfa->frameSet = true;
    }
    for (const auto& cell : vector_.resources) {
        cell->resource = names.AddFrameCell(cell->cfa->frame, cell->offset, cell->size);
        cell->resourceSet = true;
    }
    names_ = OgCfiNames::Finish(names);
    return names_;
}
