/*
 * Collects Build texts as they arrive and writes them out later in one go. HandleEvent only queues
 * them in pending_, while DoIdleWork reads the present log, adds the queue and replaces the file.
 */
#include "ide/logview/IlBuildLogFile.h"

#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

void IlBuildLogFile::HandleEvent(const IlLogBufferEvent& event)
{
    const IlLogOptionsMgr& options = IlLogOptionsMgr::Instance();
    // Entries that arrive while the log is disabled are not queued, so enabling it later does not
    // bring them in.
    if (!options.LogEnabled())
        return;
    if (event.kind == IlLogBufferEvent::Appended) {
        const auto& entries = IlLogBuffer::Instance().Entries();
        for (size_t i = event.first; i < event.end && i < entries.size(); ++i) {
            const IfLogServer::Entry& e = entries[i];
            if (e.Category() != "Build" || e.Severity() < options.MessageFilter())
                continue;
            std::string text = e.Text();
            // An entry with an empty text gets neither the location nor a line break.
            if (e.Line() > 0 && !text.empty())
                text = e.Path() + "(" + std::to_string(e.Line()) + ") : " + text;
            // A text that already ends in either break character gets no second one.
            const bool open = !text.empty() && text.back() != '\r' && text.back() != '\n';
            pending_.push_back(std::move(text));
            if (open)
                pending_.push_back("\r\n");
        }
    } else if (event.kind == IlLogBufferEvent::SessionsStarted && options.LogOption() == 1) {
        for (const std::string& name : event.names)
            if (name == "Build") {
                platform::WriteFileAtomically(options.LogFilename(), "");
                // The next idle write must read the file and add to it instead of starting afresh.
                firstWrite_ = false;
            }
    }
}

bool IlBuildLogFile::DoIdleWork()
{
    const IlLogOptionsMgr& options = IlLogOptionsMgr::Instance();
    if (!options.LogEnabled() || pending_.empty() || options.LogFilename().empty())
        return false;
    std::string bytes, reason;
    // On the first write the old log is not read, so bytes holds only the pending texts.
    const bool empty = firstWrite_;
    firstWrite_ = false;
    // A log that exists but cannot be read (or is no regular file) is never replaced; the
    // texts wait.
    if (!empty && ::access(options.LogFilename().c_str(), F_OK) == 0 && !platform::ReadInputFile(options.LogFilename(), bytes, reason))
        return false;
    for (const std::string& text : pending_)
        bytes += text;
    if (platform::WriteFileAtomically(options.LogFilename(), bytes))
        pending_.clear();
    return false;
}
