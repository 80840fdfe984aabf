#pragma once
#include <iosfwd>

#include "ToolUtil/console/MsMessageHandler.h"

class MsMessageFormatter;

// The console window's handler: diagnostics in their printed forms on its stream (standard
// error unless "only_stdout" moved it), information texts on standard output, and nothing for
// dependencies and outputs.
class MsMessageHandlerStdout : public MsMessageHandler {
public:
    MsMessageHandlerStdout(std::ostream& stream, const MsMessageFormatter& formatter);

    void Handle(const MsMessage& message) override;
    void SetStream(std::ostream& stream) override { stream_ = &stream; }
    std::ostream& Stream() const { return *stream_; }

private:
    class Visitor;

    std::ostream* stream_;
    const MsMessageFormatter& formatter_;
};
