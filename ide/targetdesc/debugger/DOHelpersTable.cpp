#include "ide/targetdesc/debugger/DOHelpersTable.h"

#include <mutex>

namespace DOHelpers {

namespace {

// The engine fills the table while a build thread may be building the driver items.
std::mutex gMutex;
std::vector<DriverEntry> gDrivers;

}  // namespace

void ClearDynamicDrivers()
{
    std::lock_guard lock(gMutex);
    gDrivers.clear();
}

void AddDynamicDriver(const char* name, const char* display)
{
    std::lock_guard lock(gMutex);
    gDrivers.push_back({name, display});
}

std::vector<DriverEntry> DynamicDrivers()
{
    std::lock_guard lock(gMutex);
    return gDrivers;
}

}  // namespace DOHelpers
