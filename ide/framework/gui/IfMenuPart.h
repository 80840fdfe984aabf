#pragma once
#include <memory>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

// The module side of a menu part: compiled into each module from this header, so that the
// part is made with the calling module's resource instance.
class IfMenuPart {
public:
    IfMenuPart(const char* entryName, std::unique_ptr<IfMenu> menu)
        : impl_(std::make_unique<IfMenuPartImpl>(DbuGetResourceInstance(), entryName, std::move(menu))) {}
    IfMenuPart(const char* entryName, const char* menuResourceName)
        : impl_(std::make_unique<IfMenuPartImpl>(DbuGetResourceInstance(), entryName, menuResourceName)) {}
    IfMenuPart(const char* entryName, unsigned menuResourceId)
        : impl_(std::make_unique<IfMenuPartImpl>(DbuGetResourceInstance(), entryName, menuResourceId)) {}
    virtual ~IfMenuPart() = default;

    void Show() { impl_->Show(); }
    void Hide() { impl_->Hide(); }
    IfMenuPartImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<IfMenuPartImpl> impl_;
};
