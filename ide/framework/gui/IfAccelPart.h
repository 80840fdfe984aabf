#pragma once
#include <memory>
#include <string>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfDynamicCmd.h"

// The module side of an accelerator table: compiled into each module from this header, so that
// the table is looked up in the calling module's resources first.
class IfAccelPart {
public:
    IfAccelPart(const char* tableName, int type) : impl_(std::make_unique<IfAccelPartImpl>(DbuGetResourceInstance(), std::string(tableName ? tableName : ""), type)) {}
    IfAccelPart(unsigned tableId, int type) : impl_(std::make_unique<IfAccelPartImpl>(DbuGetResourceInstance(), uint32_t{tableId}, type)) {}
    virtual ~IfAccelPart() = default;

    bool Install() { return impl_->Install(); }
    bool Uninstall() { return impl_->Uninstall(); }

private:
    std::unique_ptr<IfAccelPartImpl> impl_;
};
