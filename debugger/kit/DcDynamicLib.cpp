/*
 * Opens a run-time library, calls its one entry for a function table, and accepts or refuses that
 * table by version. Load fills the state that GetTable, Path and Unload share, while the derived
 * binding supplies the expected and actual numbers that CheckVersion compares. A refusal is worded
 * from resources or built-in text, then goes to the debug log and the user's prompt.
 */
#include "debugger/kit/DcDynamicLib.h"

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkRecords.h"
#include "platform/DynamicLibrary.h"
#include "platform/Reporter.h"

namespace {

using Entry = const void* (*)();

// The library's own wording when its language resources do not carry the text.
std::string Text(unsigned id) {
    // A failed resource lookup falls through to English text, so a refusal can be worded without
    // language resources. The numbered placeholders follow the argument order in
    // ReportVersionError.
    std::string text;
    if (LoadResourceString(id, text)) return text;
    switch (id) {
    case kDcVersionMessageId:
        return "The library %1% cannot be used: %2%\nExpected version: %3%\nFound version: %4%\nEntry: %5%";
    case kDcMinorVersionTextId: return "its minor interface version does not match.";
    default: return "its major interface version is not supported.";
    }
}

}  // namespace

struct DcDynamicLibHelper::Impl {
    std::unique_ptr<platform::DynamicLibrary> module;
    std::string path;
    Entry entry = nullptr;
    const void* table = nullptr;
};

DcDynamicLibHelper::DcDynamicLibHelper() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr cannot delete the incomplete type the
// header declares.
DcDynamicLibHelper::~DcDynamicLibHelper() = default;

std::uint16_t DcDynamicLibHelper::Load(const char* path, const char* entryName) {
    if (!path || !*path) return kDkFailed;
    // Stored before loading, so Path names the library even when loading it fails.
    impl_->path = path;
    if (impl_->module) return kDkOk;
    std::string error;
    impl_->module = platform::DynamicLibrary::Load(path, error);
    if (!impl_->module) return kDkCannotLoad;
    impl_->entry = impl_->module->EntryAs<const void*()>(entryName, error);
    if (!impl_->entry) return kDkNoEntry;
    impl_->table = impl_->entry();
    return kDkOk;
}

const void* DcDynamicLibHelper::GetTable() const { return impl_->table; }

bool DcDynamicLibHelper::IsLoaded() const { return impl_->module != nullptr; }

const std::string& DcDynamicLibHelper::Path() const { return impl_->path; }

void DcDynamicLibHelper::Unload() {
    // Once the module is gone, a later Load opens the library again instead of returning early.
    impl_->module.reset();
    impl_->entry = nullptr;
}

std::uint16_t DcDynamicLibHelper::CheckVersion(DcVersionPolicy policy) {
    const std::uint32_t actualMajor = ActualMajor(), expectedMajor = ExpectedMajor();
    if (actualMajor == expectedMajor) {
        // No policy relaxes the minor version: with 2.4 expected, 2.3 is refused even under
        // AcceptOlderMajor, and the message shows 4 and 3.
        if (ActualMinor() == ExpectedMinor()) return kDkOk;
        ReportVersionError(Text(kDcMinorVersionTextId), impl_->path, ExpectedMinor(), ActualMinor(), EntryName());
        return kDkVersionRefused;
    }
    // Across different majors the minor is not compared: with major 2 expected, AcceptOlderMajor
    // takes any 1.x.
    if (actualMajor < expectedMajor && policy == DcVersionPolicy::AcceptOlderMajor) return kDkOk;
    if (actualMajor > expectedMajor && policy == DcVersionPolicy::AcceptNewerMajor) return kDkOk;
    ReportVersionError(Text(kDcMajorVersionTextId), impl_->path, expectedMajor, actualMajor, EntryName());
    return kDkVersionRefused;
}

void DcDynamicLibHelper::ReportVersionError(const std::string& text, const std::string& path, std::uint32_t expected,
                                            std::uint32_t actual, const char* entryName) {
    const std::string message =
        ResFormatStr(ResFormat(Text(kDcVersionMessageId).c_str()) % path % text % expected % actual % entryName);
    // The debug log keeps the refusal too; in a batch run the reporter writes it to standard
    // error instead of waiting on a box that nobody answers.
    DkLogText(kDkLogError, message);
    platform::Reporter::Prompt prompt;
    prompt.text = message;
    prompt.caption = "Error";
    prompt.icon = platform::Reporter::Icon::Error;
    platform::ShowPrompt(prompt);
}
