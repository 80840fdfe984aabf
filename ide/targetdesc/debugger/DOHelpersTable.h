#pragma once
#include <string>
#include <vector>

// The debugger library's table of dynamic drivers: the driver tools of the tool chain, as the
// engine lists them through the library's two exported entries before the debugger's options
// are used. The driver option builds its items from it once.
namespace DOHelpers {

struct DriverEntry {
    std::string name;     // the driver tool's name, the item's value ("MIMICDRV")
    std::string display;  // the item's label ("Simulator")
};

void ClearDynamicDrivers();
// Appends; the same name twice gives two entries.
void AddDynamicDriver(const char* name, const char* display);
std::vector<DriverEntry> DynamicDrivers();

}  // namespace DOHelpers
