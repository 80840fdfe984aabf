#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "debugger/kit/DcLocation.h"
#include "debugger/plugins/libsupport/DlsFileHandleMap.h"

class DlsGeneric;

// Target memory as the library functions reach it: the kernel's global context in the plug-ins,
// a fake in tests.
class DlsTargetAccess {
public:
    virtual ~DlsTargetAccess() = default;
    virtual bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) = 0;
    virtual bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) = 0;
};
// The kernel's target memory through this module's kit.
DlsTargetAccess& DlsKernelTarget();

// The target library's requests done on the host: files through the host's system calls, the
// console through the host of the library support, the pseudo-files "$MESSAGE_BOX$",
// "$DEBUG_LOG$" and "$PROGRESS_BAR$...", and the program's exit, abort and failed assertions.
// Operations that stop the target answer 1, those that let it go on 0.
class DlsDebugFuncs {
public:
    // `intBytes`: the size of the target's int, which bounds the file handles.
    DlsDebugFuncs(DlsGeneric& host, DlsTargetAccess& target, std::uint32_t intBytes);
    virtual ~DlsDebugFuncs() = default;

    virtual bool IsOpenHandle(std::int32_t handle) const;
    // The target library's mode word; a handle, or -1.
    virtual std::int32_t Open(const std::string& name, std::int32_t mode);
    virtual std::int32_t Close(std::int32_t handle);
    virtual std::int32_t Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin);
    virtual int Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read);
    virtual int Write(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& written);
    virtual int Exit(std::int32_t code);
    virtual int Abort(const std::string& text);
    virtual int ReportAssert(const std::string& file, const std::string& line, const std::optional<std::string>& function,
                             const std::string& expression, std::int32_t& flag, const std::string& text);
    virtual void DeliverInput(const char* bytes, std::size_t count) {}

    // The host's open flags of the target library's mode word; nothing for bits it does not
    // define, so that an unknown request is refused rather than misread.
    static std::optional<int> HostOpenFlags(std::int32_t mode);

protected:
    // A read of a host file (any handle but the console).
    int ReadFile(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read);
    DlsGeneric& Host() { return host_; }
    DlsTargetAccess& Target() { return target_; }

private:
    std::string FlashMessage(const std::string& request);

    DlsGeneric& host_;
    DlsTargetAccess& target_;
    DlsFileHandleMap handles_;
    std::int32_t messageBox_ = -1;
    std::int32_t debugLog_ = -1;
    std::int32_t progressBar_ = -1;
    std::string messageText_;
    std::map<std::uint32_t, std::string> flashMessages_;
};

// Formats a message text with its arguments in order.
std::string DlsFormat(const char* text, const std::string& a = std::string(), const std::string& b = std::string(),
                      const std::string& c = std::string(), const std::string& d = std::string());
