#pragma once
#include <memory>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfToolBarImpl.h"

// The module side of a toolbar: compiled into each module from this header, so that the
// toolbar takes the calling module's resource instance and the module's next toolbar index.
class IfToolBar {
public:
    explicit IfToolBar(unsigned resourceId) : impl_(std::make_unique<IfToolBarImpl>(DbuGetResourceInstance(), NextIndex(), resourceId)) {}
    explicit IfToolBar(const char* resourceName) : impl_(std::make_unique<IfToolBarImpl>(DbuGetResourceInstance(), NextIndex(), resourceName)) {}
    virtual ~IfToolBar() = default;

    void Show() { impl_->Show(); }
    void Hide() { impl_->Hide(); }
    IfToolBarImpl& Impl() { return *impl_; }
    static std::string GetKey(uint32_t id) { return IfToolBarImpl::GetKey(id); }
    static uint32_t GetId(const std::string& key) { return IfToolBarImpl::GetId(key); }

private:
    // Each module counts its own toolbars (this header is compiled into each module, and the
    // counter has the module's hidden visibility).
    static unsigned NextIndex()
    {
        static unsigned count = 0;
        return ++count;
    }
    std::unique_ptr<IfToolBarImpl> impl_;
};
