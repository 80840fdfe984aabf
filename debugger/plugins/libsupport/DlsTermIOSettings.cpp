/*
 * Keeps the Terminal I/O settings behind one mutex and moves them between memory and two stores.
 * The constructor reads them from an XML section, while Save and Restore exchange them with a
 * window's content storage under the same key names. Each accessor locks for one field only, so
 * two calls in a row may see the values of different changes. The mutex is not recursive, so Save
 * and Restore touch the fields directly instead of calling the accessors.
 */
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"

#include "common/shellkit/IfContentStorage.h"

namespace {

constexpr const char* kSource = "InputSource";
constexpr const char* kMode = "InputMode";
constexpr const char* kFilename = "Filename";
constexpr const char* kEcho = "InputEcho";
constexpr const char* kShowReset = "ShowReset";
constexpr int kStorageLevel = 3;

}  // namespace

DlsTermIOSettings::DlsTermIOSettings(const PxXmlNode& staticSection) {
    if (!staticSection) return;
    PxXmlNode node = staticSection.FirstChild("TerminalIO");
    if (!node) return;
    node.GetValue(kSource, source_);
    node.GetValue(kMode, mode_);
    node.GetValue(kFilename, filename_);
    node.GetValue(kEcho, echo_);
    node.GetValue(kShowReset, showReset_);
}

int DlsTermIOSettings::InputSource() const {
    std::lock_guard<std::mutex> guard(lock_);
    return source_;
}
void DlsTermIOSettings::SetInputSource(int source) {
    std::lock_guard<std::mutex> guard(lock_);
    source_ = source;
}
int DlsTermIOSettings::InputMode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return mode_;
}
void DlsTermIOSettings::SetInputMode(int mode) {
    std::lock_guard<std::mutex> guard(lock_);
    mode_ = mode;
}
int DlsTermIOSettings::InputEcho() const {
    std::lock_guard<std::mutex> guard(lock_);
    return echo_;
}
void DlsTermIOSettings::SetInputEcho(int echo) {
    std::lock_guard<std::mutex> guard(lock_);
    echo_ = echo;
}
bool DlsTermIOSettings::ShowReset() const {
    std::lock_guard<std::mutex> guard(lock_);
    return showReset_;
}
void DlsTermIOSettings::SetShowReset(bool show) {
    std::lock_guard<std::mutex> guard(lock_);
    showReset_ = show;
}
std::string DlsTermIOSettings::Filename() const {
    std::lock_guard<std::mutex> guard(lock_);
    return filename_;
}
void DlsTermIOSettings::SetFilename(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    filename_ = name;
}

// One lock spans the five writes, so a setter on another thread cannot leave a half-changed set in
// the storage.
bool DlsTermIOSettings::Save(IfContentStorage& storage) const {
    std::lock_guard<std::mutex> guard(lock_);
    storage.Save(kStorageLevel, kSource, source_);
    storage.Save(kStorageLevel, kMode, mode_);
    storage.Save(kStorageLevel, kFilename, filename_);
    storage.Save(kStorageLevel, kEcho, echo_);
    storage.Save(kStorageLevel, kShowReset, showReset_);
    return true;
}

bool DlsTermIOSettings::Restore(IfContentStorage& storage) {
    std::lock_guard<std::mutex> guard(lock_);
    int source = kKeyboard;
    // The input source doubles as the marker of a stored set: without it the other keys are not
    // looked at.
    if (!storage.Restore(kSource, source, kKeyboard)) {
        source_ = kKeyboard;
        // 2 | 8 gives 10, the same value as the member's initializer.
        mode_ = kTextFile | kBufferedKeyboard;
        echo_ = kEchoToLog;
        showReset_ = false;
        filename_ = "$PROJ_DIR$\\TermIOInput.txt";
        return false;
    }
    source_ = source;
    storage.Restore(kMode, mode_, 1);
    std::string name;
    // An empty stored name counts as none, so the present file name stays.
    if (storage.Restore(kFilename, name, std::string()) && !name.empty()) filename_ = name;
    storage.Restore(kEcho, echo_, 1);
    storage.Restore(kShowReset, showReset_, false);
    return true;
}
