#pragma once
#include <cstdint>

class BfUserBreakpointDescr;

// The breakpoint dialog's side of its conversation with the page it hosts: the page asks for
// the descriptor to edit and reports what it did to it.
class BfDialogServer {
public:
    // What a page reports.
    enum Change : std::int32_t { kCreated = 0, kChanged = 1, kReleased = 2 };

    virtual ~BfDialogServer() = default;
    // Adopts a descriptor the page created (kCreated, ownership passes to the server); other
    // changes are only news.
    virtual void SetDescriptor(std::int32_t change, BfUserBreakpointDescr* descriptor) = 0;
    virtual BfUserBreakpointDescr* GetDescriptor() = 0;
};

// A breakpoint page's side of that conversation.
class BfDialogClient {
public:
    virtual ~BfDialogClient() = default;
    virtual void OnInit() {}
    virtual void ClearDescriptor() = 0;
    virtual BfUserBreakpointDescr* GetDescriptor() = 0;

    void SetServer(BfDialogServer* server) { server_ = server; }
    BfDialogServer* GetServer() const { return server_; }
    BfUserBreakpointDescr* GetServerDescriptor() const { return server_ ? server_->GetDescriptor() : nullptr; }
    void SetServerDescriptor(std::int32_t change, BfUserBreakpointDescr* descriptor) {
        if (server_) server_->SetDescriptor(change, descriptor);
    }

private:
    BfDialogServer* server_ = nullptr;
};
