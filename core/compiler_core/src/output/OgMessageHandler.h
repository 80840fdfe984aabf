#pragma once
#include <vector>

#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/console/MsMessageHandler.h"

class MsConsole;

// Keeps a copy of every diagnostic of the compilation, so that the list files can print each
// one under the source line where its range ends. It listens to the console from construction
// to destruction: the destructor takes it off the console's list before it goes, so no message
// reaches a deleted handler.
class OgMessageHandler final : public MsMessageHandler {
public:
    explicit OgMessageHandler(MsConsole& console);
    ~OgMessageHandler() override;
    OgMessageHandler(const OgMessageHandler&) = delete;
    OgMessageHandler& operator=(const OgMessageHandler&) = delete;

    // Copies diagnostics (fatal errors, command-line errors, errors, warnings, remarks); other
    // kinds are ignored.
    void Handle(const MsMessage& message) override;
    // Puts the copies in the order of the end of their source ranges; the sequence keeps
    // growing across modules, so each list file sorts again.
    void SortByPosition();
    const std::vector<MsMessage>& Messages() const { return messages_; }

private:
    MsConsole& console_;
    std::vector<MsMessage> messages_;
};
