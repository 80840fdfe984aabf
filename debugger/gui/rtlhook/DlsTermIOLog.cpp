/*
 * Copies terminal traffic to a file as the handler's events arrive. Whether to log, and where, is
 * read from storage in the constructor and written back in the destructor, so logging carries on
 * in the next session by appending. Open and Close switch it in between and tell the listeners
 * each time. Writing needs both enabled_ and an open stream_, which are set and cleared together.
 */
#include "debugger/gui/rtlhook/DlsTermIOLog.h"

#include <boost/format.hpp>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

constexpr const char* kSection = "TermIOLog";
constexpr unsigned kExclamation = 0x30;

IfPersistentStorage* DebugStorage() { return IfPersistentStorage::GetStorage("Debug"); }

// Works on a copy, so name_ keeps the variables as entered and that form is what gets stored.
std::string Expanded(const std::string& name) {
    std::string text = name, failed;
    IfExpandSingleArgVars(text, false, failed);
    return text;
}

}  // namespace

DlsTermIOLog::DlsTermIOLog(DlsTermIOHandler& handler, DlsTermIOSettings& settings)
    : handler_(handler), settings_(settings) {
    if (IfPersistentStorage* storage = DebugStorage()) {
        unsigned long on = 0;
        // A missing entry counts as off, just as a stored 0 does.
        enabled_ = storage->Load(kSection, "LoggingEnabled", on) && on != 0;
        storage->Load(kSection, "LogFile", name_);
    }
    expanded_ = Expanded(name_);
    if (!enabled_) return;
    // Open is not used here because it would empty the file.
    if (!OpenFile(expanded_, std::ios::app)) {
        IfMessageBox((boost::format(kCannotOpen) % name_).str().c_str(), kExclamation);
        enabled_ = false;
        // With the name gone too, the destructor stores an empty one, and the failure does not
        // repeat at the next start.
        name_.clear();
        expanded_.clear();
        return;
    }
    *stream_ << kResumes;
    stream_->flush();
}

DlsTermIOLog::~DlsTermIOLog() {
    // Stored before Close, which sets enabled_ to false and would have the log saved as off.
    if (IfPersistentStorage* storage = DebugStorage()) {
        storage->DeleteSection(kSection);
        storage->Store(kSection, "LoggingEnabled", enabled_ ? 1ul : 0ul);
        storage->Store(kSection, "LogFile", name_);
    }
    Close();
}

bool DlsTermIOLog::OpenFile(const std::string& name, std::ios::openmode mode) {
    if (name.empty()) return false;
    // Binary mode keeps line feeds from being turned into CR LF on Windows. stream_ is replaced
    // only by a stream that opened.
    auto stream = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::out | mode);
    if (!*stream) return false;
    stream_ = std::move(stream);
    return true;
}

bool DlsTermIOLog::Open(const std::string& name) {
    // The old log ends first even if the new file then fails, so after a false return nothing is
    // logged. Listeners hear 1 for the close and, on success, 0 after it.
    Close();
    const std::string expanded = Expanded(name);
    if (!OpenFile(expanded, std::ios::trunc)) {
        IfMessageBox((boost::format(kCannotOpen) % name).str().c_str(), kExclamation);
        return false;
    }
    enabled_ = true;
    name_ = name;
    expanded_ = expanded;
    GeEvent<DlsTermIOLogHandler>::Notify({0});
    return true;
}

void DlsTermIOLog::Close() {
    if (stream_) {
        stream_->flush();
        stream_.reset();
    }
    enabled_ = false;
    GeEvent<DlsTermIOLogHandler>::Notify({1});
}

void DlsTermIOLog::HandleEvent(const DlsTermIOHandlerEvent& event) {
    if (!enabled_ || !stream_) return;
    switch (event.kind) {
    case DlsTermIOHandlerEvent::kOutputAppended: {
        const std::string output = handler_.Output();
        // The range is cut to the output held now: with 5 characters, a range of 2 to 9 becomes 2
        // to 5.
        const std::size_t last = std::min(event.last, output.size());
        std::string text;
        // Drops a carriage return only before a line feed: "a\rb\r\n" is written as "a\rb\n". The
        // look ahead may pass the end of the event's range.
        for (std::size_t i = std::min(event.first, last); i < last; ++i)
            if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) text += output[i];
        *stream_ << text;
        break;
    }
    case DlsTermIOHandlerEvent::kInputTaken:
        // Typed input is logged only when bit 0 of the echo setting is set.
        if (settings_.InputEcho() & 1) *stream_ << event.character;
        break;
    case DlsTermIOHandlerEvent::kReset:
        *stream_ << kReset;
        stream_->flush();
        break;
    default: break;
    }
}
