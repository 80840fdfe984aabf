#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"

class DkBreakpoint;
class DlsTarget;

// What the Terminal I/O handler tells its window, its log and its input provider.
struct DlsTermIOHandlerEvent {
    enum Kind : int { kOutputAppended = 0, kOutputTrimmed = 1, kInputTaken = 2, kInputChanged = 3, kReset = 4 };
    Kind kind;
    char character = 0;
    std::size_t first = 0, last = 0;
};

// Where typed or file input comes from when a read finds too little: asked on the thread of the
// read; true when it supplied input at once (it then is in the handler's input buffer).
class DlsTermIOInputProvider {
public:
    virtual ~DlsTermIOInputProvider() = default;
    virtual bool RequestInput() = 0;
};

// Takes input from the keyboard or a file, on the GUI thread.
class DlsTermIOInputSink {
public:
    virtual ~DlsTermIOInputSink() = default;
    // Adds input; with `deliver`, a waiting read is served at once.
    virtual void InputText(const char* bytes, std::size_t count, bool deliver) = 0;
};

// The host of the target's terminal in the debugger: buffers the target's output and the
// user's input and bridges the kernel's execution thread, where the target hooks write and
// read, and the GUI thread, where input is typed and output is shown.
//
// One lock guards both buffers, the pending read and the abort flag: the hooks write on the
// kernel thread while the GUI thread copies the output, so WriteOutput takes it too. A read that
// must wait does so on a condition variable under the same lock, so input delivered between
// the failed read and the wait cannot be missed.
class DlsTermIOHandler : public DlsTermIOInputSink, public DlsGeneric, public DkNotifySubscriber {
public:
    static constexpr std::size_t kTrimAt = 12289;
    static constexpr std::size_t kTrimBy = 2048;
    static constexpr std::uint32_t kStopRequested = 18;

    explicit DlsTermIOHandler(DlsTermIOInputProvider* provider = nullptr);
    ~DlsTermIOHandler() override;

    void SetProvider(DlsTermIOInputProvider* provider);
    // The convention the loaded program uses (owned); null: none.
    void SetTarget(std::unique_ptr<DlsTarget> target);
    // Shuts the convention down and deletes the exit breakpoints, before another is chosen.
    void ShutdownTarget();

    // DlsGeneric, on the kernel thread.
    void SetExitBreakpoints(const std::string& label) override;
    void WriteOutput(const char* bytes, std::size_t length) override;
    bool ReadInput(char* buffer, std::size_t count) override;
    // After a read that answered false: waits until input has been delivered since, or a stop
    // was requested since; false for the stop.
    bool WaitForInput();

    void InputText(const char* bytes, std::size_t count, bool deliver) override;
    void OnNotify(std::uint32_t code) override;
    // The target was reset: the input is dropped and everyone is told.
    void Reset();

    // Copies for the window and the log.
    std::string Output() const;
    std::size_t OutputSize() const;
    std::size_t InputSize() const;
    bool ReadPending() const;

private:
    void Broadcast(const DlsTermIOHandlerEvent& event);

    mutable std::recursive_mutex lock_;
    std::condition_variable_any inputReady_;
    std::deque<char> input_;
    std::string output_;
    bool readPending_ = false;
    std::size_t pendingCount_ = 0;
    bool abort_ = false;
    std::uint64_t inputSerial_ = 0;  // counts deliveries
    std::uint64_t waitSerial_ = 0;   // the deliveries before the last failed read
    DlsTermIOInputProvider* provider_;
    std::unique_ptr<DlsTarget> target_;
    std::vector<std::unique_ptr<DkBreakpoint>> exitBreakpoints_;
};
