#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcDynamicLib.h"
#include "debugger/kit/DkClientFunctions.h"
#include "debugger/kit/DkKernelFunctions.h"

// The debugger kit's entry functions. Every library and host that talks to the kernel links
// its own copy of the kit: one kernel binding, one client handle and one plug-in registry per
// library.

// The binding of the kernel library: entry KernelApi_3, version 2.5.
class DkKernel : public DcDynamicLib<DkKernelFunctions_1> {
public:
    const char* EntryName() const override { return kDkKernelEntryName; }
    std::uint32_t ExpectedMajor() const override { return kDkKernelMajor; }
    std::uint32_t ExpectedMinor() const override { return kDkKernelMinor; }
    std::uint32_t ActualMajor() const override { return table->GetVersionMajor(); }
    std::uint32_t ActualMinor() const override { return table->GetVersionMinor(); }

    // The driver's metadata (code coverage and the like) through the kernel: an id by name (0
    // when the driver has no such data), statuses 0 for success.
    static std::uint32_t FindMetaData(const char* name);
    static std::uint16_t ClearMetaData(std::uint32_t id);
    static std::uint16_t EnableMetaData(std::uint32_t id, bool on);
    static bool IsMetaDataEnabled(std::uint32_t id);
    // Whether the driver keeps the data in session files.
    static bool HasMetaData(std::uint32_t id);
    static std::uint16_t SaveMetaData(std::uint32_t id, const char* path);
    static std::uint16_t LoadMetaData(std::uint32_t id, const char* path);
    // The bytes of an address range; for code coverage a byte that is not 0 means executed.
    static std::uint16_t ReadMetaData(std::uint32_t id, const DkLocationRecord& location, std::uint32_t length,
                                      std::uint8_t* values);
};

// The binding of a plug-in library: entry PluginApi_3, version 0.0.
class DkPlugin : public DcDynamicLib<DkPluginFunctions_1> {
public:
    const char* EntryName() const override { return kDkPluginEntryName; }
    std::uint32_t ExpectedMajor() const override { return 0; }
    std::uint32_t ExpectedMinor() const override { return 0; }
    std::uint32_t ActualMajor() const override { return static_cast<std::uint32_t>(table->GetApiMajorVersion()); }
    std::uint32_t ActualMinor() const override { return static_cast<std::uint32_t>(table->GetApiMinorVersion()); }
};

// The kernel table this library calls (null while the kit is unbound) and its client handle.
const DkKernelFunctions_1* DkKernelTable();
// A text the kernel allocated, copied and given back to the kernel; empty for null.
std::string DkTakeKernelText(char* text);
std::uint32_t DkClientHandle();

// How this library names itself to the kernel (client slot 2).
void DkSetClientIdentity(const char* name, const char* version);
DkClientIdentity DkGetClientIdentity();

// A host binds the kernel library at `path`: 0, or 0xffff with the library freed again.
std::uint16_t DkInit(const char* path);
// A library the kernel loaded: keeps the kernel's table and registers this library's client.
std::uint16_t DkInitWithTable(const DkKernelFunctions_1* kernel);
std::uint16_t DkUnregisterClient();

std::uint16_t DkLoadProcessor(const char* path);
std::uint16_t DkLoadDriver(const char* path);
std::uint16_t DkStartSession(std::int32_t argc, const char* const* argv, const char* sessionText);
std::uint16_t DkSessionStarted();
std::uint16_t DkBroadcastSessionStarted();
// Loads the application at `path`; null options mean reset after loading, normal mode, no
// load-kind flag, no reader flag.
std::uint16_t DkLoadApplication(const char* path, const std::uint8_t* options);
std::uint16_t DkBroadcastSessionEnding();
std::uint16_t DkBroadcastTargetUpdate();
std::uint32_t DkGetClientIdentities(std::vector<DkClientIdentity>& identities, std::uint32_t maximum);

// Plug-ins bound by this library, by path (compared exactly).
std::uint16_t DkLoadPlugin(const char* path);
std::uint16_t DkUnloadPlugin(const char* path);
bool DkIsPluginLoaded(const std::string& path);

// Ends this library's part of the session: stop, notify, drop plug-ins, end the kernel session.
std::uint16_t DkExit();
// Frees the kernel library (after DkExit: its threads are joined by then).
std::uint16_t DkUnloadKernel();
