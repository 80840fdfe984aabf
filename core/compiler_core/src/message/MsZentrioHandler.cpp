/*
 * Turns console messages into records for an IDE by way of a console agent. Handle lets the
 * message pick the visitor method for its kind; diagnostics and texts go through Send, which adds
 * the tag and the source range, while dependencies and outputs pass on just a path.
 * MsInstallZentrioHandler ties it together: it creates the agent, builds the handler on it and
 * sets the handler in the console.
 */
#include "core/compiler_core/src/message/MsZentrioHandler.h"

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "ToolUtil/agent/YtTypeCode.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/general/DiFile.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

std::string RecordText(const MsMessage& message) {
    std::ostringstream text;
    message.WriteText(text, 0, true);
    return text.str();
}

// The path a dependency or output message carries, without the writer's line feed.
std::string PathText(const MsMessage& message) {
    std::string text = RecordText(message);
    // The last character is dropped without a look at what it is, and the test keeps pop_back off
    // an empty string, where it is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

}  // namespace

class MsZentrioHandler::Visitor : public MsMessage::Visitor {
public:
    explicit Visitor(YtConsoleAgent& agent) : agent_(agent) {}

    void VisitInternalError(const MsMessage& m) override { Send(m, YtTypeCode::InternalError, false); }
    // The text is a literal, so this record needs no string built from the message.
    void VisitOutOfMemory(const MsMessage&) override {
        agent_.Message(YtTypeCode::OutOfMemory, "Out of memory", nullptr, nullptr, 0, 0, 0, 0);
    }
    void VisitFatalError(const MsMessage& m) override { Send(m, YtTypeCode::FatalError, true); }
    void VisitCommandLineError(const MsMessage& m) override { Send(m, YtTypeCode::CommandLineError, true); }
    void VisitError(const MsMessage& m) override { Send(m, YtTypeCode::Error, true); }
    void VisitWarning(const MsMessage& m) override { Send(m, YtTypeCode::Warning, true); }
    void VisitRemark(const MsMessage& m) override { Send(m, YtTypeCode::Remark, true); }
    void VisitInformation(const MsMessage& m) override { Send(m, YtTypeCode::Information, false); }
    void VisitMessageText(const MsMessage& m) override { Send(m, YtTypeCode::MessageText, false); }
    void VisitDependency(const MsMessage& m) override { agent_.Dependency(PathText(m).c_str()); }
    void VisitOutput(const MsMessage& m) override { agent_.Output(PathText(m).c_str()); }

private:
    void Send(const MsMessage& message, std::uint32_t type, bool tagged) {
        const std::string text = RecordText(message);
        const std::string tag = tagged && !message.Id().IsNone() ? MsConsole::Instance().MessageIdText(message.Id())
                                                                 : std::string();
        const DiSourceRange& range = message.Range();
        if (range.IsNone()) {
            agent_.Message(type, text.c_str(), tag.c_str(), nullptr, 0, 0, 0, 0);
            return;
        }
        const DiSourcePosition start = range.Start(), end = range.End();
        const DiFile* endFile = end.File();
        const std::string file = endFile != nullptr ? endFile->Name() : std::string();
        const bool sameFile = start.File() == endFile;
        agent_.Message(type, text.c_str(), tag.c_str(), file.c_str(), sameFile ? start.Line() : 1,
                       sameFile ? start.Column() : 1, end.Line(), end.Column());
    }

    YtConsoleAgent& agent_;
};

void MsZentrioHandler::Handle(const MsMessage& message) {
    Visitor visitor(agent_);
    message.Visit(visitor);
}

bool MsInstallZentrioHandler(const char* firstArgument) {
    // Agent and handler live until the process ends: the agent writes the exit marker then.
    static std::unique_ptr<YtConsoleAgentExe> agent;
    // Declared after the agent, so it is destroyed before the agent it refers to.
    static std::unique_ptr<MsZentrioHandler> handler;
    std::unique_ptr<YtConsoleAgentExe> created = YtCreateConsoleAgent(firstArgument);
    // No agent was made, so the console keeps the handler it had.
    if (!created)
        return false;
    agent = std::move(created);
    handler = std::make_unique<MsZentrioHandler>(*agent);
    MsConsole& console = MsConsole::Instance();
    console.SetHandler(handler.get());
    console.SetIdeHandlerInstalled(true);
    return true;
}
