/*
 * Holds the text of the target's terminal and passes the user's input to the program. WriteOutput
 * appends to the output and tells listeners which range is new. ReadInput takes buffered
 * characters or marks a read as pending; InputText then hands over the whole buffer through the
 * target and wakes WaitForInput, which a stop request ends as well. A serial number counts
 * deliveries, so one that comes before the wait begins is not missed. The lock is recursive, so
 * code called while it is held can call back on the same thread.
 */
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"

#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/libsupport/DlsTarget.h"

DlsTermIOHandler::DlsTermIOHandler(DlsTermIOInputProvider* provider)
    : DkNotifySubscriber(kDkSubscribeLater), provider_(provider) {
    // Subscribing here rather than in the base constructor makes sure that the members exist
    // before OnNotify can be called.
    Subscribe();
}

DlsTermIOHandler::~DlsTermIOHandler() {
    // Notifications end first, so that none arrives while the target and the breakpoints are being
    // taken down.
    Unsubscribe();
    if (target_) target_->Shutdown();
    target_.reset();
    exitBreakpoints_.clear();
}

void DlsTermIOHandler::SetProvider(DlsTermIOInputProvider* provider) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    provider_ = provider;
}

void DlsTermIOHandler::SetTarget(std::unique_ptr<DlsTarget> target) {
    // The old target removes its hooks before the new one takes its place. A null target just ends
    // the old one.
    if (target_) target_->Shutdown();
    target_ = std::move(target);
}

void DlsTermIOHandler::ShutdownTarget() {
    SetTarget(nullptr);
    exitBreakpoints_.clear();
}

void DlsTermIOHandler::Broadcast(const DlsTermIOHandlerEvent& event) { GeEvent<DlsTermIOHandlerEvent>::Notify(event); }

void DlsTermIOHandler::SetExitBreakpoints(const std::string& label) {
    std::vector<DkAsmLabelSymbol> labels;
    DkAsmLabelSymbol::FindByName(label, labels);
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        DcLocation at;
        if (!it->GetLocation(at)) continue;
        auto exit = std::make_unique<DlsExitBreak>(at);
        // A breakpoint that could not be set is destroyed at the end of the turn. Repeated calls
        // add to the list, which ShutdownTarget empties.
        if (exit->Set() == 0) exitBreakpoints_.push_back(std::move(exit));
    }
}

// Trimming comes before `first` is taken, so the range in the event refers to the text as it
// stands after the cut.
void DlsTermIOHandler::WriteOutput(const char* bytes, std::size_t length) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (output_.size() >= kTrimAt) {
        output_.erase(0, kTrimBy);
        Broadcast({DlsTermIOHandlerEvent::kOutputTrimmed});
    }
    const std::size_t first = output_.size();
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        // For the first byte the previous one is the end of the stored text, so a "\r" that ended
        // the last write and a "\n" that starts this one stay one pair. "a\nb" is stored as the
        // four characters "a\r\nb".
        const char previous = i > 0 ? bytes[i - 1] : (output_.empty() ? '\0' : output_.back());
        if (c == '\n' && previous != '\r') output_ += '\r';
        output_ += c;
    }
    Broadcast({DlsTermIOHandlerEvent::kOutputAppended, 0, first, output_.size()});
}

bool DlsTermIOHandler::ReadInput(char* buffer, std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::size_t taken = 0;
    while (taken < count) {
        // The whole count, not the rest: a read is served from one delivery.
        if (input_.size() < count) {
            readPending_ = true;
            pendingCount_ = count;
            // The provider is asked with the lock held. When it answers true, the loop takes what
            // is buffered and asks again if that is still too little.
            if (!provider_ || !provider_->RequestInput()) {
                // The wait that follows ends with the next delivery after this point, or a stop
                // requested after it.
                waitSerial_ = inputSerial_;
                abort_ = false;
                return false;
            }
        }
        while (taken < count && !input_.empty()) {
            const char c = input_.front();
            input_.pop_front();
            buffer[taken++] = c;
            Broadcast({DlsTermIOHandlerEvent::kInputTaken, c});
            Broadcast({DlsTermIOHandlerEvent::kInputChanged});
        }
    }
    return true;
}

// Must be entered without the lock held by this thread, because the wait gives up one level only
// and InputText could then never get in. If the serial was 4 at the failed read and a delivery has
// made it 5, this returns true without sleeping.
bool DlsTermIOHandler::WaitForInput() {
    std::unique_lock<std::recursive_mutex> guard(lock_);
    inputReady_.wait(guard, [&] { return abort_ || inputSerial_ != waitSerial_; });
    if (abort_) {
        abort_ = false;
        return false;
    }
    return true;
}

void DlsTermIOHandler::InputText(const char* bytes, std::size_t count, bool deliver) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    input_.insert(input_.end(), bytes, bytes + count);
    // Without a pending read, or with `deliver` false, the characters stay buffered. Otherwise the
    // older ones go along: with "ab" buffered, "c\n" delivers "abc\n". The serial and the delivery
    // change under one hold of the lock, so the woken reader finds the characters already handed
    // over.
    if (readPending_ && deliver) {
        std::string delivered(input_.begin(), input_.end());
        input_.clear();
        for (char c : delivered) Broadcast({DlsTermIOHandlerEvent::kInputTaken, c});
        readPending_ = false;
        ++inputSerial_;
        if (target_) target_->DeliverInput(delivered.data(), delivered.size());
        inputReady_.notify_all();
    }
    Broadcast({DlsTermIOHandlerEvent::kInputChanged});
}

void DlsTermIOHandler::OnNotify(std::uint32_t code) {
    if (code != kStopRequested) return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The flag stays set when nobody is waiting; ReadInput clears it before the next wait.
    abort_ = true;
    inputReady_.notify_all();
}

void DlsTermIOHandler::Reset() {
    {
        // The lock ends with this block, so listeners are called without this hold on it. The
        // output text is kept.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        input_.clear();
        readPending_ = false;
    }
    Broadcast({DlsTermIOHandlerEvent::kInputChanged});
    Broadcast({DlsTermIOHandlerEvent::kReset});
}

// Answers a copy, so the caller can use it while the target goes on writing.
std::string DlsTermIOHandler::Output() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return output_;
}

std::size_t DlsTermIOHandler::OutputSize() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return output_.size();
}

std::size_t DlsTermIOHandler::InputSize() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return input_.size();
}

bool DlsTermIOHandler::ReadPending() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return readPending_;
}
