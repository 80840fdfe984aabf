#pragma once
#include <cstdint>
#include <memory>
#include <string>

// What carries DDE conversations. Linux has no DDE: the default link connects to nothing
// (every editor is "not available"); tests install a fake one.
class IaDdeLink {
public:
    virtual ~IaDdeLink() = default;
    // A conversation handle, 0 when no server answers for the service and topic.
    virtual uintptr_t Connect(const std::string& service, const std::string& topic) = 0;
    // Sends an execute transaction; true when the server took it within the time.
    virtual bool Execute(uintptr_t conversation, const std::string& command, int timeoutMs) = 0;
    virtual void Disconnect(uintptr_t conversation) = 0;

    // The link in use; SetLink(nullptr) restores the default.
    static IaDdeLink& Current();
    static void SetLink(std::unique_ptr<IaDdeLink> link);
    // Called by a link when the server ended a conversation: its next command reconnects.
    static void Disconnected(uintptr_t conversation);
};

// The client side of one DDE conversation with an editor, by service and topic.
class DdeConversation {
public:
    DdeConversation(std::string service, std::string topic);
    ~DdeConversation();
    DdeConversation(const DdeConversation&) = delete;
    DdeConversation& operator=(const DdeConversation&) = delete;

    const std::string& Topic() const { return topic_; }
    bool Connect();
    bool IsConnected() const { return conversation_ != 0; }
    // Connects first when needed; true when the command was taken.
    bool Execute(const std::string& command, int timeoutMs);

private:
    friend class IaDdeLink;
    std::string service_, topic_;
    uintptr_t conversation_ = 0;
};
