/*
 * Collects copies of console messages by double dispatch: a message given to Handle calls back the
 * visitor method for its own kind, which either appends a copy to the handler's list or drops it.
 * Sorting is a separate step over whatever has been gathered so far.
 */
#include "core/compiler_core/src/output/OgMessageHandler.h"

#include <algorithm>

#include "ToolUtil/console/MsConsole.h"

namespace {

// Appends the diagnostic kinds, the ones that carry a text and a source range.
class OgMessageHandlerMessageVisitor final : public MsMessage::Visitor {
public:
    explicit OgMessageHandlerMessageVisitor(std::vector<MsMessage>& messages) : messages_(messages) {}
    void VisitInternalError(const MsMessage&) override {}
    void VisitOutOfMemory(const MsMessage&) override {}
    void VisitFatalError(const MsMessage& m) override { messages_.push_back(m); }
    void VisitCommandLineError(const MsMessage& m) override { messages_.push_back(m); }
    void VisitError(const MsMessage& m) override { messages_.push_back(m); }
    void VisitWarning(const MsMessage& m) override { messages_.push_back(m); }
    void VisitRemark(const MsMessage& m) override { messages_.push_back(m); }
    void VisitInformation(const MsMessage&) override {}
    void VisitMessageText(const MsMessage&) override {}
    void VisitDependency(const MsMessage&) override {}
    void VisitOutput(const MsMessage&) override {}

private:
    std::vector<MsMessage>& messages_;
};

}  // namespace

OgMessageHandler::OgMessageHandler(MsConsole& console) : console_(console) { console_.AddListener(this); }

OgMessageHandler::~OgMessageHandler() { console_.RemoveListener(this); }

void OgMessageHandler::Handle(const MsMessage& message) {
    // The visitor only borrows the list by reference, so one can be made per message and nothing
    // has to be carried over.
    OgMessageHandlerMessageVisitor visitor(messages_);
    message.Visit(visitor);
}

void OgMessageHandler::SortByPosition() {
    // The stable sort keeps diagnostics whose ranges end at the same place in the order they
    // arrived.
    std::stable_sort(messages_.begin(), messages_.end(),
                     [](const MsMessage& a, const MsMessage& b) { return a.Range().End() < b.Range().End(); });
}
