/*
 * Serves a whole file held in memory to the hex views: their 64-bit addresses and counts are
 * clamped to the image's 32-bit range, and the image does the byte work. Edits change the image
 * first and then publish the address with the old and new counts, so a listener that reads back
 * sees the new bytes. Load appends a file block by block and publishes once at the end, while Save
 * streams the image into an output that takes effect on commit.
 */
#include "debugger/gui/hexview/YbFileBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <cstring>

#include "debugger/gui/hexview/HvTexts.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

// Clamps instead of truncating: a plain cast would turn 0x100000000 into 0 and edit the start of
// the file, while the clamped value ends up at the image's end.
std::uint32_t YbFileBuffer::Offset(std::uint64_t address) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(address, YbFileImage::kMaxLength));
}

namespace {

// The bytes of a unit buffer, which may be null when it holds none.
std::string Bytes(const void* units, std::uint32_t count) {
    return count == 0 ? std::string() : std::string(static_cast<const char*>(units), count);
}

}  // namespace

std::uint32_t YbFileBuffer::Count(std::uint64_t count) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, YbFileImage::kMaxLength));
}

// The end test uses the 64-bit address, before it is narrowed. The marks and unreadable flags are
// left as the caller set them.
std::uint16_t YbFileBuffer::Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t*,
                                 std::uint64_t& readCount, std::uint8_t*) {
    readCount = address >= image_.Total() ? 0 : image_.CopyOut(units, Count(count), Offset(address));
    return 0;
}

void YbFileBuffer::Write(std::uint64_t address, std::uint64_t count, const void* units) {
    image_.Replace(Offset(address), Count(count), Bytes(units, Count(count)));
    Publish({kContentsChanged, address, count, count});
}

void YbFileBuffer::Insert(std::uint64_t address, std::uint64_t count, const void* units) {
    image_.Insert(Offset(address), Bytes(units, Count(count)));
    Publish({kContentsChanged, address, 0, count});
}

// The old bytes are copied out before the erase. The image clips the range, so removed receives
// only the bytes that existed, which can be fewer than count.
void YbFileBuffer::Delete(std::uint64_t address, std::uint64_t count, void* removed) {
    const std::string old = image_.Read(Offset(address), Count(count));
    image_.Erase(Offset(address), Count(count));
    Publish({kContentsChanged, address, count, 0});
    if (removed != nullptr) std::memcpy(removed, old.data(), old.size());
}

std::uint64_t YbFileBuffer::Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits,
                                    std::uint64_t newCount, const void* newUnits) {
    const std::string old = image_.Read(Offset(address), Count(oldCount));
    image_.Replace(Offset(address), Count(oldCount), Bytes(newUnits, Count(newCount)));
    Publish({kContentsChanged, address, oldCount, newCount});
    if (oldUnits != nullptr) std::memcpy(oldUnits, old.data(), old.size());
    return oldCount;
}

// An empty pattern gives kNotFound, and found is written only on a match.
std::uint16_t YbFileBuffer::Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                                 HvStopPoller*, bool forward) {
    const std::string text(static_cast<const char*>(pattern), Count(count));
    const auto at = forward ? image_.FindForward(text, Offset(start)) : image_.FindBackward(text, Offset(start));
    if (!at) return kNotFound;
    found = *at;
    return kFound;
}

void YbFileBuffer::Clear() { image_.Clear(); }

bool YbFileBuffer::Load(const std::string& path, std::string& reason) {
    const int fd = platform::OpenInputFile(path, reason);
    if (fd < 0) return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // errno is read before close, which may overwrite it.
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    const std::uint64_t previous = image_.Total();
    if (static_cast<std::uint64_t>(status.st_size) + previous > YbFileImage::kMaxLength) {
        reason = (boost::format(HvText::kTooLarge) % path).str();
        ::close(fd);
        return false;
    }
    char block[kBlock];
    std::uint64_t done = 0;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    while (done < size) {
        // Asks for no more than fstat reported, so a file that grows meanwhile cannot pass the
        // limit checked above. In full reads, 5000 bytes arrive as 2048, 2048 and 904.
        const ssize_t got = ::read(fd, block, std::min<std::uint64_t>(kBlock, size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        // The file shrank since fstat: what was read is kept.
        if (got == 0) break;
        image_.Append(block, static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    Publish({kContentsChanged, 0, previous, image_.Total()});
    return true;
}

bool YbFileBuffer::Save(const std::string& path, std::string& reason) {
    auto output = platform::OutputFile::Create(path, nullptr, reason);
    if (!output) return false;
    char block[kBlock];
    for (std::uint32_t offset = 0; offset < image_.Total();) {
        const std::uint32_t n = image_.CopyOut(block, kBlock, offset);
        output->Write(std::string_view(block, n));
        offset += n;
    }
    if (!output->Commit(reason)) return false;
    // The undo stack is emptied only after the commit, so a failed save keeps it.
    ClearActions();
    return true;
}
