#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/codeview/DgRegSfrFilterFile.h"
#include "debugger/kit/DcLocation.h"

// A register as the processor descriptor describes it; a part of a register (bit field,
// sub-register) is named by the register's name, a dot and the part's name.
struct DgRegSfrRegister {
    std::string name;
    std::string displayText;
    DcLocation location;
    std::uint16_t bitCount = 0;
    std::uint16_t sizeInBits = 0;
    std::uint16_t displayBase = 16;
};

// A register of a group, with the registers named after it as its children.
struct DgRegSfrNode {
    int registerIndex = 0;
    std::vector<std::unique_ptr<DgRegSfrNode>> children;
};

struct DgRegSfrGroup {
    enum Origin : std::uint8_t { kProcessor = 0, kFilter = 1 };
    std::string name;
    Origin origin = kProcessor;
    std::vector<std::unique_ptr<DgRegSfrNode>> members;
};

// Told when the register groups were rebuilt.
struct DgRegSfrRegisterEvent {
    int kind;
};

// The processor's registers, their index by name and the register groups (the processor's and
// the filter file's), built once from the processor descriptor while any user exists and shared
// by all of them.
class DgRegSfrInfo : public GeEvent<DgRegSfrFilterEvent>::Handler {
public:
    DgRegSfrInfo();
    ~DgRegSfrInfo() override;
    void HandleEvent(const DgRegSfrFilterEvent& event) override;

    int GetGroupCount(bool processorGroupsOnly = false) const;
    std::string GetGroupName(int group) const;
    int GetMemberCount(int group) const;
    const DgRegSfrNode* GetMember(int group, int member) const;
    const DgRegSfrRegister& GetRegister(int index) const;
    // -1 when the name is unknown.
    int FindRegister(const std::string& name) const;
    int DisplayBase(const DgRegSfrRegister& description) const;
    int RegisterCount() const;
};
