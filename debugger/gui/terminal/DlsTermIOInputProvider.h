#pragma once
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "ide/framework/gui/IfIdleChore.h"

// The bytes typed in buffered mode and not yet handed on, and whether a keypress is awaited
// (direct mode). Filled on the GUI thread, read by the provider's idle step.
class DlsInputKeeper {
public:
    void Add(const std::string& bytes);
    std::string TakeAll();
    void SetAwaitingKey(bool awaiting);
    bool AwaitingKey() const;

private:
    mutable std::mutex lock_;
    std::string bytes_;
    bool awaitingKey_ = false;
};

// The input file: opened in binary mode (one byte per request) or text mode (one non-empty
// line per request, with its line feed).
class DlsFileInput {
public:
    enum Result { kEndOfFile = 0, kCannotOpen = 1, kData = 2 };
    bool Open(const std::string& path, int mode);
    Result Read(const std::string& path, int mode, std::string& out);
    void Close();
    bool IsOpen() const { return open_; }

private:
    std::ifstream stream_;
    bool open_ = false;
};

// Supplies the Terminal I/O handler's reads: from the input file at once, or from the keyboard
// through the window in the GUI thread's idle time. A read on the kernel thread only sets flags
// and wakes the GUI thread; the window is touched on the GUI thread alone.
class DlsTermIOInputProviderImpl : public IfIdleChore,
                                   public DlsTermIOInputProvider,
                                   public GeEvent<DlsTermIOHandlerEvent>::Handler {
public:
    // What the provider asks of the Terminal I/O window, on the GUI thread.
    struct Window {
        std::function<bool()> exists;
        std::function<void()> open;                       // opens or raises it
        std::function<void(bool inputNeeded)> prompt;     // title, beep and focus
        std::function<std::string()> takeFirstCharacter;  // direct mode: from the input field
        std::function<void(const std::string&)> showFileInput;
        std::function<void(const std::string&)> message;  // a message box
    };

    DlsTermIOInputProviderImpl(DlsTermIOHandler& handler, DlsTermIOSettings& settings, DlsInputKeeper& keeper,
                               Window window, std::function<std::string(const std::string&)> expand = nullptr);
    ~DlsTermIOInputProviderImpl() override;

    bool RequestInput() override;
    bool DoIdleWork() override;
    void HandleEvent(const DlsTermIOHandlerEvent& event) override;
    // A key typed while direct mode awaits one: handed on at once.
    void KeyTyped(char c);
    bool InputNeeded() const;
    // The next file read opens the file the settings name then.
    void CloseInputFile();

private:
    struct Message {
        DlsFileInput::Result kind;
        std::string bytes;
    };
    // Reads from the file: true when it supplied data, which went to the handler.
    bool FileStep(bool deliver);
    void Queue(DlsFileInput::Result kind, std::string bytes = std::string());

    DlsTermIOHandler& handler_;
    DlsTermIOSettings& settings_;
    DlsInputKeeper& keeper_;
    Window window_;
    std::function<std::string(const std::string&)> expand_;
    // Both threads read the file: the kernel's reads and the idle step.
    std::mutex fileLock_;
    DlsFileInput file_;
    std::mutex queueLock_;
    std::deque<Message> queue_;
    mutable std::mutex flagLock_;
    bool inputNeeded_ = false;
    bool waitingForKey_ = false;
    bool promptPending_ = false;
};
