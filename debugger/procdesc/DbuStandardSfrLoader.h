#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kit/DkRecords.h"

// Reads the special-function registers of a SAM8 part from the "[Sfr]" and "[SfrGroupInfo]"
// sections of a device description file into register items, and reads and writes an item's
// value, bit fields included. What a file gives is bounded: a file beyond the bounds is refused
// (the caller warns), never followed into unbounded tables.
class DbuStandardSfrLoader {
public:
    // Bounds on what a file may define.
    static constexpr std::size_t kMaxLineLength = 16383;
    static constexpr std::size_t kMaxItems = 4096;
    static constexpr std::size_t kMaxGroups = 256;
    static constexpr std::size_t kMaxMembers = 4096;
    static constexpr std::size_t kMaxNameLength = 255;

    // The zone of a name (exact), with its bits per address unit; false for an unknown zone.
    using ZoneLookup = std::function<bool(const std::string& name, std::uint32_t& zone, std::uint16_t& unitBits)>;
    // The basic type code of a register of a bit size.
    using TypeOfBits = std::function<std::int32_t(std::uint16_t bits)>;
    // One value of `bits` bits at a location (64-bit reads and writes of the processor): 0, or
    // the status of the failed access.
    struct Memory {
        virtual ~Memory() = default;
        virtual std::int32_t Read(const DkLocationRecord& location, std::uint16_t bits, std::uint64_t& value) = 0;
        virtual std::int32_t Write(const DkLocationRecord& location, std::uint16_t bits, std::uint64_t value) = 0;
    };

    class Item {
    public:
        virtual ~Item() = default;
        const std::string& Name() const { return name_; }
        const std::string& DisplayText() const { return display_; }
        const DkLocationRecord& MemoryLocation() const { return memory_; }
        const DkLocationRecord& RegisterLocation() const { return register_; }
        // The set bits of the mask when there is one, else the size in bits.
        std::uint16_t BitCount() const;
        std::uint16_t SizeInBits() const { return bits_; }
        std::uint16_t SizeInUnits() const { return units_; }
        bool ReadOnly() const { return readOnly_; }
        bool WriteOnly() const { return writeOnly_; }
        bool Shown() const { return shown_; }
        std::uint16_t DisplayBase() const { return base_; }
        std::int32_t TypeCode() const { return type_; }
        std::uint16_t Reserved() const { return reserved_; }
        bool HasBitMask() const { return hasMask_; }
        std::uint64_t BitMask() const { return mask_; }

        void SetName(std::string name) { name_ = std::move(name); }
        void SetDisplayText(std::string text) { display_ = std::move(text); }
        void SetRegisterLocation(const DkLocationRecord& l) { register_ = l; }
        void SetMemoryLocation(const DkLocationRecord& l) { memory_ = l; }
        // Units and bits stay consistent through the zone's bits per unit.
        void SetSizeInUnits(std::uint16_t units, std::uint16_t unitBits);
        void SetSizeInBits(std::uint16_t bits, std::uint16_t unitBits);
        void SetHasBitMask(bool has) { hasMask_ = has; }
        void SetBitMask(std::uint64_t mask) { mask_ = mask; }
        void SetReadOnly(bool v) { readOnly_ = v; }
        void SetWriteOnly(bool v) { writeOnly_ = v; }
        void SetDisplayBase(std::uint16_t base) { base_ = base; }
        void SetTypeCode(std::int32_t code) { type_ = code; }
        void SetReserved(std::uint16_t word) { reserved_ = word; }
        void SetShown(bool shown) { shown_ = shown; }
        // The defaults a definition starts from.
        void Reset();

    private:
        std::string name_, display_;
        DkLocationRecord register_, memory_;
        std::uint16_t units_ = 0, bits_ = 0;
        bool hasMask_ = false;
        std::uint64_t mask_ = 0;
        bool readOnly_ = false, writeOnly_ = false, shown_ = true;
        std::uint16_t base_ = 16;
        std::int32_t type_ = 0;
        std::uint16_t reserved_ = 0xffff;
    };

    DbuStandardSfrLoader(ZoneLookup zones, TypeOfBits types) : zones_(std::move(zones)), types_(std::move(types)) {}
    virtual ~DbuStandardSfrLoader() = default;

    void SetRegisterZone(std::uint32_t zone) { registerZone_ = zone; }
    // True when the section was read to its end without error; items before an error stay.
    bool LoadSfrs(const std::string& path);
    bool LoadGroups(const std::string& path);
    // Takes the item: its register location is the register zone and the running index. False
    // (the item dropped) beyond the bound on items.
    bool AddItem(std::unique_ptr<Item> item);
    bool AddGroupMember(const std::string& group, const std::string& member);

    std::uint64_t Counter() const { return counter_; }
    std::size_t ItemCount() const { return items_.size(); }
    const Item* ItemAt(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    const Item* ItemByRegisterLocation(const DkLocationRecord& location) const;
    std::size_t GroupCount() const { return groups_.size(); }
    std::string GroupName(std::size_t index) const { return index < groups_.size() ? groups_[index].first : ""; }
    std::size_t MemberCount(std::size_t group) const {
        return group < groups_.size() ? groups_[group].second.size() : 0;
    }
    std::string MemberName(std::size_t group, std::size_t member) const {
        return member < MemberCount(group) ? groups_[group].second[member] : "";
    }

    // The value of an item: masked bits packed from bit 0 up. Writes spread the value over the
    // mask and keep the other bits of the register. 0, or the failed access's status (-1 for a
    // failed write).
    static std::int32_t ReadValue(const Item& item, Memory& memory, std::uint64_t& value);
    static std::int32_t WriteValue(const Item& item, Memory& memory, std::uint64_t value);

protected:
    virtual std::unique_ptr<Item> NewItem() { return std::make_unique<Item>(); }

private:
    bool ParseDefinition(const std::string& line, Item& item, std::uint16_t& unitBits);
    bool ParseAttributes(std::string_view& rest, Item& item, bool continuation);

    ZoneLookup zones_;
    TypeOfBits types_;
    std::vector<std::unique_ptr<Item>> items_;
    std::map<std::uint64_t, Item*> byIndex_;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
    std::size_t members_ = 0;
    std::uint32_t registerZone_ = 0;
    std::uint64_t counter_ = 0;
};

// The processor's loader: its items read and write their registers through memory operations.
class DbuMemOpStdSfrLoader : public DbuStandardSfrLoader {
public:
    using DbuStandardSfrLoader::DbuStandardSfrLoader;
    class MemOpSfrLoaderItem : public Item {};

protected:
    std::unique_ptr<Item> NewItem() override { return std::make_unique<MemOpSfrLoaderItem>(); }
};
