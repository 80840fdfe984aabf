#pragma once
#include <vector>

#include "ide/projectmanager/engine/options/COHOptionKinds.h"

// The items of the serial link lists, which the emulator's set and the debugger's earlier
// levels declare alike: labels only, no switches, each item's value its position (the serial
// set-up behaviour reads the positions).
namespace dbgserial {

std::vector<COHListItem> PortItems();
std::vector<COHListItem> BaudItems();
std::vector<COHListItem> ParityItems();
std::vector<COHListItem> DataBitsItems();
std::vector<COHListItem> StopBitsItems();
std::vector<COHListItem> HandshakeItems();

}  // namespace dbgserial
