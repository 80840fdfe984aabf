/*
 * Routes client conversations through one replaceable, process-wide link. Each DdeConversation is
 * listed from construction to destruction. When a link reports that a handle has ended, the
 * matching conversations drop to 0 and their next Execute connects again.
 */
#include "ide/app/IaDdeConversation.h"

#include <algorithm>
#include <vector>

namespace {

class NotAvailable : public IaDdeLink {
public:
    uintptr_t Connect(const std::string&, const std::string&) override { return 0; }
    bool Execute(uintptr_t, const std::string&, int) override { return false; }
    void Disconnect(uintptr_t) override {}
};

std::unique_ptr<IaDdeLink>& Link()
{
    static std::unique_ptr<IaDdeLink> link = std::make_unique<NotAvailable>();
    return link;
}

std::vector<DdeConversation*>& Live()
{
    static std::vector<DdeConversation*> live;
    return live;
}

}  // namespace

IaDdeLink& IaDdeLink::Current() { return *Link(); }

void IaDdeLink::SetLink(std::unique_ptr<IaDdeLink> link)
{
    Link() = link ? std::move(link) : std::make_unique<NotAvailable>();
}

void IaDdeLink::Disconnected(uintptr_t conversation)
{
    // Zeroing the handle also keeps the destructor from disconnecting a conversation that the
    // server has already ended.
    for (DdeConversation* live : Live())
        if (live->conversation_ == conversation)
            live->conversation_ = 0;
}

DdeConversation::DdeConversation(std::string service, std::string topic)
    : service_(std::move(service)), topic_(std::move(topic))
{
    Live().push_back(this);
}

DdeConversation::~DdeConversation()
{
    std::erase(Live(), this);
    if (conversation_)
        IaDdeLink::Current().Disconnect(conversation_);
}

bool DdeConversation::Connect()
{
    if (!conversation_)
        conversation_ = IaDdeLink::Current().Connect(service_, topic_);
    return conversation_ != 0;
}

bool DdeConversation::Execute(const std::string& command, int timeoutMs)
{
    // If connecting fails, the handle stays 0 and is still passed on; the default link answers
    // false to it.
    if (!conversation_)
        Connect();
    return IaDdeLink::Current().Execute(conversation_, command, timeoutMs);
}
