#pragma once
#include <mutex>
#include <string>

#include "platform/xmlkit/PxXmlNode.h"

class IfContentStorage;

// Where Terminal I/O input comes from and what is echoed where: one per module, read by the
// kernel thread's reads and changed on the GUI thread, so every field is behind its lock.
class DlsTermIOSettings {
public:
    enum Source : int { kKeyboard = 1, kFile = 2 };
    enum Mode : int { kBinaryFile = 1, kTextFile = 2, kDirectKeyboard = 4, kBufferedKeyboard = 8 };
    enum Echo : int { kEchoToLog = 1, kEchoToWindow = 2 };

    DlsTermIOSettings() = default;
    // The defaults, then the values of the section's "TerminalIO" child where present.
    explicit DlsTermIOSettings(const PxXmlNode& staticSection);

    int InputSource() const;
    void SetInputSource(int source);
    int InputMode() const;
    void SetInputMode(int mode);
    int InputEcho() const;
    void SetInputEcho(int echo);
    bool ShowReset() const;
    void SetShowReset(bool show);
    std::string Filename() const;
    void SetFilename(const std::string& name);

    // The window's content storage, under storage level 3.
    bool Save(IfContentStorage& storage) const;
    // Without "InputSource" every field returns to its default and the answer is false.
    bool Restore(IfContentStorage& storage);

private:
    mutable std::mutex lock_;
    int source_ = kKeyboard;
    int mode_ = kTextFile | kBufferedKeyboard;
    int echo_ = kEchoToLog;
    bool showReset_ = false;
    std::string filename_ = "$PROJ_DIR$\\TermIOInput.txt";
};
