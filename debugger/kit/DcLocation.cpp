/*
 * Keeps a local copy of the kernel's zones and answers zone and location questions. LoadZones
 * fills the shared kit state, which the DkZone getters then search by id. DcLocation instead
 * passes its record to the kernel on each validity, comparison or formatting call, and has a plain
 * fallback when there is no kernel table.
 */
#include "debugger/kit/DcLocation.h"

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"

namespace dkit {

// Takes the default zone current at construction; a later LoadZones does not change existing
// objects.
DkZone::DkZone() : id_(DkState().defaultZone) {}

void DkZone::LoadZones() {
    DkKitState& kit = DkState();
    // Clearing comes before the kernel check, so a load without a kernel leaves no stale zones.
    ClearZones();
    const DkKernelFunctions_1* kernel = kit.kernelTable;
    if (!kernel) return;
    // The count is asked again after each zone, as the kernel may learn of zones meanwhile.
    for (std::uint32_t i = 0; i < kernel->GetZoneCount(); ++i) {
        DkZoneInfo info;
        if (DkStatus(kernel->GetZoneInfo(i, &info)) != kDkOk) continue;
        // Find and GetName build or compare strings from this pointer, so it must not be null.
        if (!info.name) info.name = "";
        kit.zones.push_back(info);
        // The first zone stored becomes the default; if index 0 fails, that is the next one the
        // kernel describes.
        if (kit.zones.size() == 1) kit.defaultZone = info.id;
    }
}

void DkZone::ClearZones() {
    DkState().zones.clear();
    DkState().defaultZone = 0;
}

// The first match wins when names repeat; without a match the output zone is left untouched.
bool DkZone::Find(const std::string& name, DkZone& zone) {
    for (const DkZoneInfo& info : DkState().zones)
        if (name == info.name) {
            zone = DkZone(info.id);
            return true;
        }
    return false;
}

// Appends to the caller's vector without clearing it.
void DkZone::GetAllZones(std::vector<DkZone>& zones) {
    for (const DkZoneInfo& info : DkState().zones) zones.push_back(DkZone(info.id));
}

// The pointer refers into the shared vector, so it must not be kept across LoadZones or
// ClearZones.
const DkZoneInfo* DkZone::Info() const {
    for (const DkZoneInfo& info : DkState().zones)
        if (info.id == id_) return &info;
    return nullptr;
}

std::string DkZone::GetName() const { return Info() ? Info()->name : ""; }
std::uint64_t DkZone::GetStart() const { return Info() ? Info()->start : 0; }
std::uint64_t DkZone::GetEnd() const { return Info() ? Info()->end : 0; }
bool DkZone::IsSelectable() const { return Info() && Info()->selectable; }
std::uint16_t DkZone::GetUnitWidth() const { return Info() ? Info()->unitWidth : 8; }
std::uint32_t DkZone::GetBytesPerUnit() const { return DkBytesPerUnit(GetUnitWidth()); }

std::uint32_t DkBytesPerUnit(std::uint32_t bits) {
    // Widths round up to the next size: 24 bits take 4 bytes.
    if (bits <= 8) return 1;
    if (bits <= 16) return 2;
    if (bits <= 32) return 4;
    return 8;
}

bool DcLocation::IsValid() const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = Record();
    return kernel && kernel->IsValidLocation(&record) != 0;
}

bool DcLocation::operator==(const DcLocation& other) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord a = Record(), b = other.Record();
    if (!kernel) return zone_ == other.zone_ && address_ == other.address_;
    return kernel->IsSameLocation(&a, &b) != 0;
}

bool DcLocation::operator<(const DcLocation& other) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord a = Record(), b = other.Record();
    // Without a kernel, locations in different zones have no order: neither is less than the
    // other.
    if (!kernel) return zone_ == other.zone_ && address_ < other.address_;
    return kernel->IsLocationBefore(&a, &b) != 0;
}

std::string DcLocation::ToString() const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // Zeroed so that the result is an empty string when no kernel is there to write it.
    char buffer[256] = {};
    const DkLocationRecord record = Record();
    if (kernel) kernel->FormatLocation(&record, buffer, sizeof buffer);
    return buffer;
}

}  // namespace dkit
