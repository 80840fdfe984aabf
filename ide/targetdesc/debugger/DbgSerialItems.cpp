/*
 * Builds the item lists for the serial link options from plain labels, numbering them by position
 * because the serial set-up behaviour works with positions and not with label texts.
 */
#include "ide/targetdesc/debugger/DbgSerialItems.h"

namespace dbgserial {

namespace {

std::vector<COHListItem> Items(std::initializer_list<const char*> labels)
{
    std::vector<COHListItem> items;
    for (const char* label : labels)
        items.push_back({label, 0, COHSwitch(), int(items.size()), "", {}});
    return items;
}

}  // namespace

std::vector<COHListItem> PortItems() { return Items({"COM 1", "COM 2", "COM 3", "COM 4"}); }
std::vector<COHListItem> BaudItems()
{
    // Keep in step with kBaudRates in DbgBehaviors.cpp.
    return Items({"100", "150", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
}
std::vector<COHListItem> ParityItems() { return Items({"None"}); }
std::vector<COHListItem> DataBitsItems() { return Items({"8 data bits"}); }
std::vector<COHListItem> StopBitsItems() { return Items({"2 stop bits"}); }
std::vector<COHListItem> HandshakeItems() { return Items({"None", "RTSCTS"}); }

}  // namespace dbgserial
