/*
 * Moves bytes between a file and a 4096-byte buffer, in one direction fixed at construction.
 * Loading refills the buffer once it has been read through; storing drains it into a temporary
 * file, which Close syncs and renames over the target. A failed open is not reported by the
 * constructor: IsOpen tells it, and the first PutByte or GetByte throws. A writer that must know
 * whether the target was replaced has to call Close itself.
 */
#include "ide/projectmanager/engine/options/CGiFileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace {

constexpr size_t kBufferSize = 4096;

CGuStreamError FileError(const std::string& path, const char* what)
{
    return CGuStreamError(CGuStreamError::kFileError, path + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

CGiFileStream::CGiFileStream(const std::string& path, int mode) : path_(platform::ToPosixPath(path)), mode_(mode)
{
    if (mode_ == kLoad) {
        file_ = std::fopen(path_.c_str(), "rb");
        // The size feeds BytesLeft, against which ReadString checks a stored length before it
        // reserves memory.
        struct stat info {};
        if (file_ != nullptr && ::fstat(::fileno(file_), &info) == 0)
            fileLeft_ = uint64_t(info.st_size);
    } else if (mode_ == kStore) {
        // Being in the target's directory keeps the rename within one file system; the process id
        // keeps two processes off the same name.
        temporary_ = path_ + ".tmp" + std::to_string(::getpid());
        file_ = std::fopen(temporary_.c_str(), "wb");
    }
}

CGiFileStream::~CGiFileStream()
{
    try {
        Close();
    } catch (const CGuStreamError&) {
        // The old file stays as it was; the caller that needed to know called Close itself.
    }
}

void CGiFileStream::PutByte(uint8_t byte)
{
    if (file_ == nullptr)
        throw CGuStreamError(CGuStreamError::kFileError, path_ + ": the file is not open");
    if (mode_ != kStore)
        throw CGuStreamError(CGuStreamError::kReadOnly, path_ + ": the file is open for reading");
    if (buffer_.size() >= kBufferSize)
        Flush();
    buffer_.push_back(byte);
}

uint8_t CGiFileStream::GetByte()
{
    if (file_ == nullptr)
        throw CGuStreamError(CGuStreamError::kFileError, path_ + ": the file is not open");
    if (mode_ != kLoad)
        throw CGuStreamError(CGuStreamError::kWriteOnly, path_ + ": the file is open for writing");
    if (position_ >= buffer_.size()) {
        buffer_.resize(kBufferSize);
        size_t n = std::fread(buffer_.data(), 1, kBufferSize, file_);
        buffer_.resize(n);
        position_ = 0;
        if (n == 0)
            throw CGuStreamError(CGuStreamError::kEndOfFile, path_ + ": unexpected end of file");
        fileLeft_ -= std::min<uint64_t>(fileLeft_, n);
    }
    return buffer_[position_++];
}

std::optional<uint64_t> CGiFileStream::BytesLeft() const
{
    if (mode_ != kLoad)
        return std::nullopt;
    // A 5000-byte file after one GetByte has 904 bytes unread in the file and 4095 in the buffer,
    // so 4999 are left.
    return fileLeft_ + (buffer_.size() - position_);
}

void CGiFileStream::Flush()
{
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        throw FileError(temporary_, "cannot write");
    buffer_.clear();
}

void CGiFileStream::Close()
{
    if (file_ == nullptr)
        return;
    if (mode_ != kStore) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    bool written = true;
    try {
        Flush();
    } catch (const CGuStreamError&) {
        written = false;
    }
    // The data has to be on disk before the rename, or a crash could leave the target incomplete.
    // Putting written last still attempts the flush, and below the fclose, after an earlier
    // failure.
    written = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0 && written;
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!written || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        CGuStreamError error = FileError(path_, "cannot write");
        ::unlink(temporary_.c_str());
        throw error;
    }
}
