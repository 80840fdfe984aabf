/*
 * Carries out a target program's file and console requests with host system calls. Open takes a
 * number from the handle map and pairs it with a host descriptor, or with -1 for a pseudo-file,
 * whose number is also kept in its own field so that Write and Close can tell the three apart.
 * Write copies bytes out of target memory to their destination and ReadFile goes the other way,
 * both through a host-side buffer. The byte count travels in a reference argument, apart from the
 * answer that stops the target or lets it go on. Flash messages come from a text file loaded on
 * demand.
 */
#include "debugger/plugins/libsupport/DlsDebugFuncs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfArgVars.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"
#include "debugger/plugins/libsupport/DlsTexts.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kMessageBox = "$MESSAGE_BOX$";
constexpr const char* kDebugLog = "$DEBUG_LOG$";
constexpr const char* kProgressBar = "$PROGRESS_BAR$";
constexpr std::uint8_t kFlashMessageMark = 11;
constexpr std::size_t kFlashRequestLength = 100;
constexpr std::size_t kFlashLineLength = 1023;

// The target library's open flags: the values of the host library the system was first built
// for, which the target passes as they stand.
struct OpenFlag {
    std::int32_t target;
    int host;
};
// The two low bits form one number rather than two flags: 0 reads, 1 writes, 2 does both, and 3 is
// refused.
constexpr std::int32_t kAccessMask = 0x0003;
constexpr OpenFlag kOpenFlags[] = {
    {0x0008, O_APPEND},
    {0x0100, O_CREAT},
    {0x0200, O_TRUNC},
    {0x0400, O_EXCL},
    {0x4000, 0},  // text mode: the host makes no difference
    {0x8000, 0},  // binary mode
};

// The kernel table and its global context are looked up again for each access, so nothing here
// goes stale between calls. Without a kernel table both accesses answer false.
class KernelTarget : public DlsTargetAccess {
public:
    bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        const DkLocationRecord record = at.Record();
        return kernel && DkStatus(kernel->ReadMemory8(Remapper(kernel), &record, count, bytes, 8, nullptr)) == kDkOk;
    }
    bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        const DkLocationRecord record = at.Record();
        return kernel && DkStatus(kernel->WriteMemory8(Remapper(kernel), &record, count, bytes, 8, nullptr)) == kDkOk;
    }

private:
    static void* Remapper(const DkKernelFunctions_1* kernel) {
        DkContextHandle* global = kernel->GetGlobalContext();
        return global ? kernel->ContextRemapperId(global) : nullptr;
    }
};

// The answer of the expansion is ignored: the name is used in whatever state the call leaves it,
// and a wrong one then shows up as a failed open.
std::string Expanded(const std::string& text) {
    std::string result = text, failed;
    IfExpandSingleArgVars(result, false, failed);
    return result;
}

// The project folder; the working folder when no one knows a project.
std::string ProjectFolder() {
    std::string folder = "$PROJ_DIR$", failed;
    if (IfExpandSingleArgVars(folder, false, failed)) return platform::ToPosixPath(folder);
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone has to leave here, since substr throws when it is given npos as its
    // start.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "\n" written as two characters in a message file is a line feed.
std::string WithLineFeeds(std::string text) {
    // The step past each replacement keeps the new line feed out of the next search. The four
    // characters a, backslash, n, b become three, and the search goes on at b.
    for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos; ++at) text.replace(at, 2, "\n");
    return text;
}

}  // namespace

// One stateless instance serves the whole module. It is built on first use, so callers need not
// care about the order of static initialisation.
DlsTargetAccess& DlsKernelTarget() {
    static KernelTarget target;
    return target;
}

std::string DlsFormat(const char* text, const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d) {
    ResFormat format(text);
    // Four arguments are fed in whatever the text asks for. Boost's format would throw on a text
    // with fewer placeholders, so its error bits are switched off.
    format.exceptions(boost::io::no_error_bits);
    return ResFormatStr(format % a % b % c % d);
}

DlsDebugFuncs::DlsDebugFuncs(DlsGeneric& host, DlsTargetAccess& target, std::uint32_t intBytes)
    : host_(host), target_(target), handles_(intBytes) {}

// Example: 0x0301 has access 1, create and truncate, and gives O_WRONLY | O_CREAT | O_TRUNC |
// O_CLOEXEC. O_CLOEXEC is added to every accepted mode so that programs the host starts do not
// inherit the target's files.
std::optional<int> DlsDebugFuncs::HostOpenFlags(std::int32_t mode) {
    const std::int32_t access = mode & kAccessMask;
    if (access == kAccessMask) return std::nullopt;
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    std::int32_t known = kAccessMask;
    for (const OpenFlag& f : kOpenFlags) {
        // Collects every bit the table defines, including the two text and binary bits that add no
        // host flag; without their rows such modes would be refused below. 0x0010 is in no row, so
        // a mode with it gets no flags.
        known |= f.target;
        if (mode & f.target) flags |= f.host;
    }
    if (mode & ~known) return std::nullopt;
    return flags | O_CLOEXEC;
}

// Handles 1 and 2 count as open without being in the map. Handle 0 does not, because this class
// has no console input.
bool DlsDebugFuncs::IsOpenHandle(std::int32_t handle) const {
    return handle == 1 || handle == 2 || handles_.Contains(handle);
}

// The number is reserved before the name is looked at, so each path below must either enter it in
// the map or release it; otherwise it would be lost for later opens.
std::int32_t DlsDebugFuncs::Open(const std::string& name, std::int32_t mode) {
    const std::int32_t handle = handles_.Allocate();
    if (handle == -1) return -1;
    if (name == kMessageBox) {
        messageBox_ = handle;
        messageText_.clear();
    } else if (name == kDebugLog) {
        // The message box and the log need the exact name, whereas the progress bar needs it only
        // as a prefix, so more text may follow it.
        debugLog_ = handle;
    } else if (name.rfind(kProgressBar, 0) == 0) {
        progressBar_ = handle;
    } else {
        // A relative name is the project folder's: joined to it, never by changing the process's
        // working folder, which other threads share.
        const std::optional<int> flags = HostOpenFlags(mode);
        const std::string path = platform::ResolvePath(ProjectFolder(), platform::ToPosixPath(Expanded(name)));
        // A refused mode skips the system call and takes the same way out as a failed open. The
        // permission bits 0600 matter only when the call creates the file.
        const int descriptor = flags ? ::open(path.c_str(), *flags, 0600) : -1;
        if (descriptor == -1) {
            handles_.Release(handle);
            return -1;
        }
        handles_.Enter(handle, descriptor);
        return handle;
    }
    // The pseudo-files end up here. Their descriptor of -1 makes Seek and ReadFile refuse them,
    // while Contains still finds the handle.
    handles_.Enter(handle, -1);
    return handle;
}

// The console handles are not in the map, so closing 1 or 2 answers -1 like an unknown handle. A
// pseudo-file forgets its field before its number is released, since the same number may next be
// handed to an ordinary file.
std::int32_t DlsDebugFuncs::Close(std::int32_t handle) {
    if (!handles_.Contains(handle)) return -1;
    if (handle == messageBox_) {
        // The batch host has no message box: the text goes nowhere.
        messageBox_ = -1;
        messageText_.clear();
    } else if (handle == debugLog_) {
        debugLog_ = -1;
    } else if (handle == progressBar_) {
        progressBar_ = -1;
    } else if (const std::int32_t descriptor = handles_.Descriptor(handle); descriptor != -1) {
        const int result = ::close(descriptor);
        // The number becomes free even when close reports an error, and that error is still passed
        // on to the target.
        handles_.Release(handle);
        return result;
    }
    handles_.Release(handle);
    return 0;
}

std::int32_t DlsDebugFuncs::Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin) {
    // One test covers unknown handles, the console and the pseudo-files, since none of them has a
    // descriptor.
    const std::int32_t descriptor = handles_.Descriptor(handle);
    if (descriptor == -1) return -1;
    // The origins 0, 1 and 2 are the host's SEEK_SET, SEEK_CUR and SEEK_END.
    if (origin < SEEK_SET || origin > SEEK_END) return -1;
    const off_t position = ::lseek(descriptor, offset, origin);
    // The target receives a 32-bit position, so one beyond 2,147,483,647 is answered as -1. A
    // failed lseek already yields -1 and passes through the cast unchanged.
    return position > 0x7fffffff ? -1 : static_cast<std::int32_t>(position);
}

// Target memory is the source here, so the transfer starts with target_.Read. Failures log an
// error and answer 1 with `written` at 0; a success answers 0.
int DlsDebugFuncs::Write(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& written) {
    written = 0;
    const bool console = handle == 1 || handle == 2;
    // The fields hold -1 while their pseudo-file is closed, so a handle of -1 from the target has
    // to be ruled out first or it would match all of them.
    const bool pseudo = handle != -1 && (handle == messageBox_ || handle == debugLog_ || handle == progressBar_);
    // An empty write to a console or file ends before the handle is checked, so even an unknown
    // handle answers 0. A pseudo-file goes on with an empty text.
    if (count == 0 && !pseudo) return 0;
    if (!console && !pseudo && !handles_.Contains(handle)) {
        DkLogError(DlsFormat(kDlsInvalidHandle, std::to_string(handle)).c_str());
        return 1;
    }
    std::vector<std::uint8_t> bytes(count);
    if (count > 0 && !target_.Read(at, count, bytes.data())) {
        if (pseudo)
            DkLogError(DlsFormat(kDlsPseudoFileFailed, handle == messageBox_ ? kMessageBox
                                                         : handle == debugLog_ ? kDebugLog
                                                                               : kProgressBar)
                           .c_str());
        else
            DkLogError(DlsFormat(kDlsWriteFailed, std::to_string(handle)).c_str());
        return 1;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (console) {
        host_.WriteOutput(text.data(), text.size());
        written = count;
    } else if (handle == messageBox_ || handle == debugLog_) {
        // A first byte of 11 marks the rest as the number of a flash message. The bytes 11, '4',
        // '2' look up message 42, and `written` becomes the length of the text found instead of 3.
        const bool flash = !text.empty() && static_cast<std::uint8_t>(text[0]) == kFlashMessageMark;
        const std::string message = flash ? FlashMessage(text.substr(1)) : text;
        written = flash ? static_cast<std::uint32_t>(message.size()) : count;
        if (handle == messageBox_) messageText_ += message;
        else DkLogError(message.c_str());
    } else if (handle == progressBar_) {
        written = count;  // the first byte is the bar's position: the batch host shows no bar
    } else {
        const ssize_t result = ::write(handles_.Descriptor(handle), bytes.data(), count);
        if (result < 0) {
            DkLogError(DlsFormat(kDlsWriteFailed, std::to_string(handle)).c_str());
            return 1;
        }
        // The host may accept fewer bytes than asked. That is no error: the target learns the
        // smaller count and can write the rest itself.
        written = static_cast<std::uint32_t>(result);
    }
    return 0;
}

// The file is read into a host buffer first, and only the bytes that really arrived are copied to
// the target. `read` is set last, so it stays 0 on each failure.
int DlsDebugFuncs::ReadFile(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) {
    read = 0;
    if (count == 0) return 0;
    const std::int32_t descriptor = handles_.Descriptor(handle);
    const auto fail = [&] {
        DkLogError(DlsFormat(kDlsReadFailed, std::to_string(handle)).c_str());
        return 1;
    };
    if (descriptor == -1) return fail();  // unknown handles and pseudo-files alike
    std::vector<std::uint8_t> bytes(count);
    const ssize_t n = ::read(descriptor, bytes.data(), count);
    if (n < 0) return fail();
    // End of file: the target goes on and sees a count of 0, which sets it apart from an error,
    // where the answer is 1.
    if (n == 0) return 0;
    if (!target_.Write(at, static_cast<std::uint32_t>(n), bytes.data())) return fail();
    read = static_cast<std::uint32_t>(n);
    return 0;
}

// Without console input, handle 0 takes the file path too and fails there, as it is not in the
// map.
int DlsDebugFuncs::Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) {
    return ReadFile(handle, at, count, read);
}

int DlsDebugFuncs::Exit(std::int32_t code) {
    // The code is stored before the answer 1 stops the target, so "$EXIT_CODE$" is already up to
    // date when the stop is noticed.
    DlsSetExitCode(code);
    DkLogMessage(kDlsExitReached);
    return 1;
}

int DlsDebugFuncs::Abort(const std::string& text) {
    DkLogWarning(DlsFormat(kDlsNotImplemented, text).c_str());
    return 0;
}

int DlsDebugFuncs::ReportAssert(const std::string&, const std::string&, const std::optional<std::string>&,
                                const std::string&, std::int32_t&, const std::string& text) {
    DkLogWarning(DlsFormat(kDlsNotImplemented, text).c_str());
    return 0;
}

// Loads the message file on first use and keeps it. While the map is empty, a later request tries
// the file again, so one that appears afterwards is still picked up.
std::string DlsDebugFuncs::FlashMessage(const std::string& request) {
    if (flashMessages_.empty()) {
        std::string path = "$FLASH_LOADER_PATH$", failed;
        if (IfExpandSingleArgVars(path, false, failed)) {
            const std::size_t dot = path.rfind('.');
            const std::size_t slash = path.find_last_of("/\\");
            // A dot counts as the start of an extension only after the last separator.
            // "/a/load.out" becomes "/a/load.msg", but "/a.b/load" keeps its folder name and
            // becomes "/a.b/load.msg".
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
            path += ".msg";
            std::ifstream file(platform::ToPosixPath(path));
            for (std::string line; std::getline(file, line);) {
                if (line.size() > kFlashLineLength) line.resize(kFlashLineLength);
                if (line.empty() || line[0] == '#') continue;
                std::size_t end = 0;
                unsigned long number = 0;
                try {
                    // `end` marks where the number stops and the text begins, so "12 Erase failed"
                    // stores "Erase failed" and a line feed under 12. A line that does not start
                    // with a number throws and is skipped; of two lines with the same number the
                    // later one wins.
                    number = std::stoul(line, &end, 10);
                } catch (const std::exception&) {
                    continue;
                }
                // The text keeps its line feed; blanks around it go.
                flashMessages_[static_cast<std::uint32_t>(number)] = WithLineFeeds(Trimmed(line.substr(end) + "\n"));
            }
        }
    }
    if (flashMessages_.empty()) return kDlsNoFlashMessages;
    const std::string digits = request.substr(0, std::min(request.size(), kFlashRequestLength));
    const bool numeric = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    // Nine digits reach 999,999,999 at most, which fits the 32-bit key; ten could overflow it.
    // Longer or non-numeric requests get the text for a missing message.
    if (numeric && digits.size() < 10) {
        const auto it = flashMessages_.find(static_cast<std::uint32_t>(std::stoul(digits)));
        if (it != flashMessages_.end()) return it->second;
    }
    return DlsFormat(kDlsFlashMessageMissing, digits);
}
