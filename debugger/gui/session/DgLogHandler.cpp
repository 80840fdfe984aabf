/*
 * Keeps the debugger's recent log entries and writes those that pass a category filter to a file.
 * OnLog, on whichever thread logs, stamps an entry, stores it newest first under the handler's
 * lock, passes it to the log client and then notifies listeners with its id and category.
 * DgLogListener::OnEntry turns the id back into text through LookUp and adds the line to its file.
 * The listener lock is taken before the handler's lock, never while that one is held. The file
 * settings outlive a listener in the persistent storage.
 */
#include "debugger/gui/session/DgLogHandler.h"

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "platform/Paths.h"
#include "platform/Reporter.h"

namespace {

constexpr const char* kSection = "Log file";
constexpr const char* kCannotOpen = "The log file cannot be opened.";  // 19484
constexpr const char* kFileStarted = "Debug log file opened.";         // 19573

// The listener list is made and left on the GUI thread and walked by whichever thread logs: one
// lock for both, never held by the handler's own lock.
std::recursive_mutex& ListenerLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Runs on whichever thread logs, hence the reentrant calls. asctime_r ends its text with a
// newline, which is stripped so that the message can follow on the same line.
std::string Stamp(std::time_t when) {
    char text[64] = {};
    std::tm local{};
    localtime_r(&when, &local);
    asctime_r(&local, text);
    std::string stamp = text;
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
    return stamp;
}

std::string Expanded(const std::string& path) {
    std::string text = path, failed;
    IfExpandSingleArgVars(text, false, failed);
    return text;
}

void WarnCannotOpen(const std::string& path) {
    platform::ShowPrompt(
        {path + "\n" + kCannotOpen, "", platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Warning});
}

}  // namespace

// Each known severity has its own bit, so that a listener's mask can combine them; 0 marks a
// severity that OnLog drops.
int DgLogHandler::CategoryOf(std::uint32_t severity) {
    switch (severity) {
    case kDkLogOutput: return 8;
    case kDkLogMessage: return 4;
    case kDkLogWarning: return 2;
    case kDkLogError: return 1;
    default: return 0;
    }
}

DgLogHandler& DgLogHandler::Instance() {
    static DgLogHandler handler;
    return handler;
}

DgLogHandler::DgLogHandler(Clock clock) : clock_(std::move(clock)) {}

DgLogHandler::~DgLogHandler() {
    client_.UnregisterLogClient();
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
}

void DgLogHandler::OnLog(std::uint32_t severity, const std::string& text) {
    const int category = CategoryOf(severity);
    if (category == 0) return;
    Entry entry{0, category, Stamp(clock_()), text};
    int id = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        id = entry.id = nextId_++;
        if (static_cast<int>(entries_.size()) >= kLimit) entries_.pop_back();
        entries_.push_front(entry);
        client_.Log(4, entry.stamp + ": " + entry.text);
    }
    // lock_ is released by now: OnEntry calls LookUp, which takes it again, and one thread locking
    // a std::mutex twice can deadlock.
    std::lock_guard<std::recursive_mutex> listeners(ListenerLock());
    GeEvent<DgLogHandlerEvent>::Notify(DgLogHandlerEvent{0, category, id});
}

void DgLogHandler::StartLogSession() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.clear();
        nextId_ = 0;
    }
    client_.StartSession();
}

bool DgLogHandler::LookUp(int id, std::string& stamp, std::string& text) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Entry& entry : entries_) {
        if (entry.id != id) continue;
        stamp = entry.stamp;
        text = entry.text;
        return true;
    }
    return false;
}

class DgLogListener::Handler : public GeEvent<DgLogHandlerEvent>::Handler {
public:
    explicit Handler(DgLogListener& owner) : owner_(owner) {}
    void HandleEvent(const DgLogHandlerEvent& event) override { owner_.OnEntry(event); }

private:
    DgLogListener& owner_;
};

DgLogListener::DgLogListener(DgLogHandler& handler, IfPersistentStorage* storage)
    : handler_(handler), storage_(storage) {
    unsigned long enabled = 0, mask = 0;
    if (storage_) {
        storage_->Load(kSection, "LoggingEnabled", enabled);
        storage_->Load(kSection, "LogFile", path_);
        storage_->Load(kSection, "Category", mask);
    }
    mask_ = static_cast<unsigned>(mask);
    expanded_ = Expanded(path_);
    if (enabled != 0) {
        // Appends, so that logging resumed from stored settings keeps the earlier text, whereas
        // SetLogFile empties the file.
        if (Open(std::ios::app)) {
            logging_ = true;
            file_ << kFileStarted << '\n';
            file_.flush();
        } else {
            WarnCannotOpen(expanded_);
            path_.clear();
        }
    }
    // Made last, so that no entry arrives before the path, mask and file are set up.
    std::lock_guard<std::recursive_mutex> listeners(ListenerLock());
    events_ = std::make_unique<Handler>(*this);
}

DgLogListener::~DgLogListener() {
    {
        std::lock_guard<std::recursive_mutex> listeners(ListenerLock());
        events_.reset();
    }
    // Stored before StopLogging, which clears logging_ and would make the stored flag 0. path_ is
    // stored unexpanded, so its variables are expanded anew at the next load.
    if (storage_) {
        storage_->DeleteSection(kSection);
        storage_->Store(kSection, "LoggingEnabled", static_cast<unsigned long>(logging_ ? 1 : 0));
        storage_->Store(kSection, "LogFile", path_);
        storage_->Store(kSection, "Category", static_cast<unsigned long>(mask_));
    }
    StopLogging();
}

bool DgLogListener::Open(std::ios::openmode mode) {
    file_.open(platform::ToPosixPath(expanded_), std::ios::out | mode);
    return file_.is_open();
}

bool DgLogListener::SetLogFile(const std::string& path, unsigned mask) {
    std::lock_guard<std::recursive_mutex> listeners(ListenerLock());
    mask_ = mask;
    path_ = path;
    expanded_ = Expanded(path);
    // An open stream refuses a second open, so the old file is closed first, even when the path is
    // the same.
    if (logging_) {
        file_.flush();
        file_.close();
    }
    logging_ = Open(std::ios::trunc);
    if (!logging_) WarnCannotOpen(expanded_);
    return logging_;
}

void DgLogListener::StopLogging() {
    std::lock_guard<std::recursive_mutex> listeners(ListenerLock());
    if (!logging_) return;
    file_.flush();
    file_.close();
    logging_ = false;
}

bool DgLogListener::FileExists(const std::string& path) {
    std::ifstream in(platform::ToPosixPath(Expanded(path)));
    return in.is_open();
}

// Runs on the thread that logged, under the listener lock.
void DgLogListener::OnEntry(const DgLogHandlerEvent& event) {
    // A mask of 0 lets every category through. Mask 3 passes errors (1) and warnings (2) but skips
    // messages (4) and output (8).
    if (!logging_ || event.flag != 0 || (mask_ != 0 && !(mask_ & static_cast<unsigned>(event.category)))) return;
    std::string stamp, text;
    // The entry may be gone already, pushed out by newer ones or cleared by StartLogSession.
    if (!handler_.LookUp(event.id, stamp, text)) return;
    std::string line = stamp + ": " + text;
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) line.erase(at, 1);
    file_ << line << '\n';
    file_.flush();
}
