/*
 * Supplies terminal input from a file or from the keyboard. RequestInput answers at once from the
 * file when it can; otherwise it records the need and wakes the GUI thread, where DoIdleWork shows
 * messages, prompts and delivers typed text, and KeyTyped completes a wait for a single key. What
 * the window has to show travels through queue_. File, flags and queue have a lock each, and none
 * of them is held while the handler receives input.
 */
#include "debugger/gui/terminal/DlsTermIOInputProvider.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Wakes the GUI thread with a plain event, so that its idle chores run: a queued call of this
// library's code could stay in the queue after the library was unloaded, and its destruction
// there would run code that is gone.
void WakeGuiThread() {
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::User));
}

constexpr const char* kEndOfFileText =
    "Terminal I/O : Reached the end of input file.\nChanging input mode to keyboard.";
constexpr const char* kCannotOpenText = "Terminal I/O : Can't open file %1%\nChanging input mode to keyboard.";

}  // namespace

void DlsInputKeeper::Add(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    bytes_ += bytes;
}

// Swapping under the lock empties the store in the same step, so bytes added meanwhile are either
// in this result or kept for the next call, never lost or returned twice.
std::string DlsInputKeeper::TakeAll() {
    std::lock_guard<std::mutex> guard(lock_);
    std::string all;
    all.swap(bytes_);
    return all;
}

void DlsInputKeeper::SetAwaitingKey(bool awaiting) {
    std::lock_guard<std::mutex> guard(lock_);
    awaitingKey_ = awaiting;
}

bool DlsInputKeeper::AwaitingKey() const {
    std::lock_guard<std::mutex> guard(lock_);
    return awaitingKey_;
}

// Closes what was open first, so opening again starts at the beginning of the file. With both mode
// bits set, binary wins.
bool DlsFileInput::Open(const std::string& path, int mode) {
    Close();
    if (mode & DlsTermIOSettings::kBinaryFile)
        stream_.open(path, std::ios::in | std::ios::binary);
    else if (mode & DlsTermIOSettings::kTextFile)
        stream_.open(path, std::ios::in);
    open_ = stream_.good();
    return open_;
}

void DlsFileInput::Close() {
    if (stream_.is_open()) stream_.close();
    // Drops the end-of-file or failure state a previous read left on the stream.
    stream_.clear();
    open_ = false;
}

// Opens the file on first use and returns one piece per call: a single byte in binary mode, a line
// in text mode. The end closes the file, so a later call opens it again from the start. On
// kCannotOpen the output is left untouched.
DlsFileInput::Result DlsFileInput::Read(const std::string& path, int mode, std::string& out) {
    if (!open_ && !Open(path, mode)) return kCannotOpen;
    out.clear();
    if (mode & DlsTermIOSettings::kBinaryFile) {
        char c;
        if (!stream_.get(c)) {
            Close();
            return kEndOfFile;
        }
        out.assign(1, c);
        return kData;
    }
    if (!(mode & DlsTermIOSettings::kTextFile)) return kEndOfFile;
    std::string line;
    while (std::getline(stream_, line)) {
        // Text lines lose a trailing carriage return, and empty ones are skipped: "ab\r\n\r\ncd"
        // is returned as "ab\n", then "cd\n", then the end of the file.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        out = line + "\n";
        return kData;
    }
    Close();
    return kEndOfFile;
}

DlsTermIOInputProviderImpl::DlsTermIOInputProviderImpl(DlsTermIOHandler& handler, DlsTermIOSettings& settings,
                                                       DlsInputKeeper& keeper, Window window,
                                                       std::function<std::string(const std::string&)> expand)
    : IfIdleChore(false), handler_(handler), settings_(settings), keeper_(keeper), window_(std::move(window)),
      expand_(std::move(expand)) {
    handler_.SetProvider(this);
}

DlsTermIOInputProviderImpl::~DlsTermIOInputProviderImpl() { handler_.SetProvider(nullptr); }

bool DlsTermIOInputProviderImpl::InputNeeded() const {
    std::lock_guard<std::mutex> guard(flagLock_);
    return inputNeeded_;
}

void DlsTermIOInputProviderImpl::Queue(DlsFileInput::Result kind, std::string bytes) {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back({kind, std::move(bytes)});
}

// Reads one piece and queues the result even when it is a failure, since DoIdleWork is what shows
// the data or the message on the GUI thread. Returns true only if data went to the handler; the
// deliver flag is passed on to it.
bool DlsTermIOInputProviderImpl::FileStep(bool deliver) {
    std::string bytes;
    DlsFileInput::Result result;
    {
        std::lock_guard<std::mutex> guard(fileLock_);
        std::string path = settings_.Filename();
        if (expand_) path = expand_(path);
        result = file_.Read(path, settings_.InputMode(), bytes);
    }
    Queue(result, bytes);
    {
        std::lock_guard<std::mutex> guard(flagLock_);
        inputNeeded_ = false;
    }
    if (result != DlsFileInput::kData) return false;
    handler_.InputText(bytes.data(), bytes.size(), deliver);
    return true;
}

// True means the file has already supplied the input. False means it comes later: both flags are
// set before the GUI thread is woken, so the idle pass finds them. They are set after FileStep,
// which clears inputNeeded_ even when it fails.
bool DlsTermIOInputProviderImpl::RequestInput() {
    if (settings_.InputSource() == DlsTermIOSettings::kFile && FileStep(false)) return true;
    {
        std::lock_guard<std::mutex> guard(flagLock_);
        inputNeeded_ = true;
        promptPending_ = true;
    }
    WakeGuiThread();
    return false;
}

// Works in a fixed order: queued messages, then the prompt, then input from the file or the
// keyboard. For a request that met the end of the file, one pass shows the message, switches to
// the keyboard, opens the window and, if it then exists, prompts in it.
bool DlsTermIOInputProviderImpl::DoIdleWork() {
    std::deque<Message> messages;
    {
        // Taken out under the lock, handled without it: a message box must not hold it.
        std::lock_guard<std::mutex> guard(queueLock_);
        messages.swap(queue_);
    }
    for (const Message& m : messages) {
        if (m.kind == DlsFileInput::kData) {
            if (window_.exists && window_.exists() && window_.showFileInput) window_.showFileInput(m.bytes);
            continue;
        }
        std::string text = kEndOfFileText;
        if (m.kind == DlsFileInput::kCannotOpen) {
            text = kCannotOpenText;
            text.replace(text.find("%1%"), 3, settings_.Filename());
        }
        if (window_.message) window_.message(text);
        settings_.SetInputSource(DlsTermIOSettings::kKeyboard);
        if (window_.open) window_.open();
    }

    // Read only after the messages, because handling one may just have switched the source to the
    // keyboard.
    bool keyboard = settings_.InputSource() == DlsTermIOSettings::kKeyboard;
    bool prompt = false, needed = false;
    {
        std::lock_guard<std::mutex> guard(flagLock_);
        // The prompt is used up only when the keyboard is the source; otherwise it stays pending
        // until the source changes.
        prompt = promptPending_ && keyboard;
        if (prompt) promptPending_ = false;
        needed = inputNeeded_;
    }
    if (prompt) {
        if (window_.exists && window_.exists()) {
            if (window_.prompt) window_.prompt(true);
        } else if (window_.open) {
            window_.open();
        }
        return false;
    }
    if (!keyboard) {
        if (needed) FileStep(true);
        return false;
    }
    if (!window_.exists || !window_.exists()) return false;
    int mode = settings_.InputMode();
    std::string taken;
    if (mode & DlsTermIOSettings::kBufferedKeyboard) {
        taken = keeper_.TakeAll();
    } else if (mode & DlsTermIOSettings::kDirectKeyboard) {
        // The lock covers both the test and the setting of waitingForKey_, so a key typed in
        // between cannot slip past. takeFirstCharacter therefore runs with flagLock_ held and must
        // not call back into KeyTyped or InputNeeded, which take the same lock.
        std::lock_guard<std::mutex> guard(flagLock_);
        if (inputNeeded_ && !waitingForKey_) {
            if (window_.takeFirstCharacter) taken = window_.takeFirstCharacter();
            if (taken.empty()) {
                // Nothing typed yet: the request stays open, and KeyTyped answers it with the next
                // key. Later passes skip this branch while the wait lasts.
                waitingForKey_ = true;
                keeper_.SetAwaitingKey(true);
            }
        }
    }
    if (taken.empty()) return false;
    {
        std::lock_guard<std::mutex> guard(flagLock_);
        inputNeeded_ = false;
    }
    handler_.InputText(taken.data(), taken.size(), true);
    return false;
}

// Ignores keys unless a wait is on. The wait is ended under the lock before the key is delivered,
// so one wait takes exactly one key.
void DlsTermIOInputProviderImpl::KeyTyped(char c) {
    {
        std::lock_guard<std::mutex> guard(flagLock_);
        if (!waitingForKey_) return;
        waitingForKey_ = false;
        inputNeeded_ = false;
    }
    keeper_.SetAwaitingKey(false);
    handler_.InputText(&c, 1, true);
}

void DlsTermIOInputProviderImpl::HandleEvent(const DlsTermIOHandlerEvent& event) {
    if (event.kind != DlsTermIOHandlerEvent::kReset) return;
    {
        // Closing the file makes the next read start from its beginning. This lock is released
        // before flagLock_ is taken, so the two are never held together here.
        std::lock_guard<std::mutex> guard(fileLock_);
        file_.Close();
    }
    std::lock_guard<std::mutex> guard(flagLock_);
    inputNeeded_ = false;
}

void DlsTermIOInputProviderImpl::CloseInputFile() {
    std::lock_guard<std::mutex> guard(fileLock_);
    file_.Close();
}
