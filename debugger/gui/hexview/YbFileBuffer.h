#pragma once
#include <cstdint>
#include <string>

#include "debugger/gui/hexview/HvAbstractDoc.h"
#include "debugger/gui/hexview/YbFileImage.h"

// A whole file in memory as a hex-view document of bytes that can grow and shrink. Every edit
// publishes its change, so that every view of the file follows it. Loading and saving move
// blocks of 2048 bytes; saving writes a temporary file beside the target and renames it, and
// empties the undo stack.
class YbFileBuffer : public HvAbstractDoc {
public:
    static constexpr std::size_t kBlock = 2048;

    std::uint64_t Length() const override { return image_.Total(); }
    std::uint64_t StartAddress() const override { return 0; }
    std::uint64_t EndAddress() const override { return image_.Total(); }
    std::uint16_t BitsPerUnit() const override { return 8; }
    std::uint16_t BytesPerUnit() const override { return 1; }
    bool DefaultByteOrder() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    std::uint16_t Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                       std::uint64_t& readCount, std::uint8_t* unreadable) override;
    void Write(std::uint64_t address, std::uint64_t count, const void* units) override;
    void Insert(std::uint64_t address, std::uint64_t count, const void* units) override;
    void Delete(std::uint64_t address, std::uint64_t count, void* removed) override;
    std::uint64_t Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits, std::uint64_t newCount,
                          const void* newUnits) override;
    std::uint16_t Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                       HvStopPoller* poller, bool forward) override;
    void BeginLongOperation() override {}
    void EndLongOperation() override {}

    void Clear();
    // Appends the file's bytes. A file of 4 GiB or more is refused before anything is read (the
    // image's offsets are 32-bit): false with the reason, and the buffer stays as it was.
    bool Load(const std::string& path, std::string& reason);
    // Writes the bytes to the file; on failure the old file stays and reason says why.
    bool Save(const std::string& path, std::string& reason);

    const YbFileImage& Image() const { return image_; }

private:
    static std::uint32_t Offset(std::uint64_t address);
    static std::uint32_t Count(std::uint64_t count);

    YbFileImage image_;
};
