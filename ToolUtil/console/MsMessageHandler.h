#pragma once
#include <iosfwd>

class MsMessage;

// Receives every message the console delivers: first the primary handler, then each listener.
// A handler that sends a fatal message while a fatal message is being delivered gets the
// console's exception and is detached.
class MsMessageHandler {
public:
    virtual ~MsMessageHandler() = default;
    virtual void Handle(const MsMessage& message) = 0;
    // The stream of a handler that writes diagnostics; the console forwards its standard
    // stream to its default handler through it. Handlers without a stream ignore it.
    virtual void SetStream(std::ostream& stream) {}
};
