/*
 * Keeps the scanner's nested inputs and moves the reading position between them. A push saves the
 * caller's location in the input on top, builds a new input with its own scanner buffer and
 * resumes it, which switches the scanner and overwrites the caller's location. Pop drops the top
 * input and resumes the one below, so reading goes on where it stopped. The scanner buffer and the
 * location record therefore have to change together, which Resume does.
 */
#include "ide/projectmanager/engine/browse/PbIncludeStack.h"

#include <unistd.h>

#include <stdexcept>

#include "ide/projectmanager/engine/browse/PbScannerBuffers.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"

namespace {

constexpr int kFileBufferSize = 131072;

}  // namespace

PbIncludeStack::Handle::~Handle()
{
    if (buffer_ != nullptr)
        PbDeleteBuffer(buffer_, scanner_);
}

void PbIncludeStack::Handle::Resume(PbLocationRecord& location)
{
    location = saved_;
    PbSwitchToBuffer(buffer_, scanner_);
}

PbIncludeStack::FileHandle::FileHandle(const PbFileRecord* file, void* scanner) : Handle(scanner), file_(file)
{
    saved_ = PbLocationRecord{-1, 1, 1, 1, 1, file->Path().c_str()};
    std::string reason;
    const int descriptor = platform::OpenInputFile(platform::ToPosixPath(file->Path()), reason);
    if (descriptor < 0)
        return;
    stream_ = ::fdopen(descriptor, "r");
    // No stream owns the descriptor yet, so it is closed by hand; buffer_ stays null and IsOpen
    // answers false.
    if (stream_ == nullptr) {
        ::close(descriptor);
        return;
    }
    buffer_ = PbCreateFileBuffer(stream_, kFileBufferSize, scanner);
}

PbIncludeStack::FileHandle::~FileHandle()
{
    // The buffer goes before the stream it reads from, and clearing the pointer keeps the base
    // destructor from deleting it a second time.
    if (buffer_ != nullptr) {
        PbDeleteBuffer(buffer_, scanner_);
        buffer_ = nullptr;
    }
    if (stream_ != nullptr)
        std::fclose(stream_);
}

PbIncludeStack::TextHandle::TextHandle(const std::string& text, const PbLocationRecord& location, void* scanner)
    : Handle(scanner)
{
    // The text starts at the location of its use, so Resume hands that same location back.
    saved_ = location;
    buffer_ = PbScanText(text, scanner);
}

bool PbIncludeStack::PushFile(const PbFileRecord* file, PbLocationRecord& location)
{
    if (!handles_.empty())
        handles_.back()->Save(location);
    PbRef<Handle> handle(new FileHandle(file, scanner_));
    if (!handle->IsOpen())
        return false;
    handles_.push_back(handle);
    ++fileDepth_;
    handle->Resume(location);
    return true;
}

void PbIncludeStack::PushText(const std::string& text, PbLocationRecord& location)
{
    if (!handles_.empty())
        handles_.back()->Save(location);
    PbRef<Handle> handle(new TextHandle(text, location, scanner_));
    handles_.push_back(handle);
    handle->Resume(location);
}

void PbIncludeStack::Pop(PbLocationRecord& location)
{
    // The bottom input stays; only Clear removes it.
    if (handles_.size() <= 1)
        return;
    if (handles_.back()->AsFileHandle() != nullptr)
        --fileDepth_;
    handles_.pop_back();
    handles_.back()->Resume(location);
}

PbIncludeStack::Handle* PbIncludeStack::Top() const
{
    if (handles_.empty())
        throw std::logic_error("Include stack is empty!");
    return handles_.back().get();
}

PbIncludeStack::Handle* PbIncludeStack::Bottom() const
{
    if (handles_.empty())
        throw std::logic_error("Include stack is empty!");
    return handles_.front().get();
}

const PbFileRecord* PbIncludeStack::CurrentFile() const
{
    if (handles_.empty())
        throw std::logic_error("Include stack is empty!");
    // Replacement texts on top are skipped, so the answer is the file they are used in; null if no
    // input is a file.
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it)
        if (const FileHandle* file = (*it)->AsFileHandle())
            return file->File();
    return nullptr;
}

const PbFileRecord* PbIncludeStack::MainFile() const
{
    const FileHandle* file = Bottom()->AsFileHandle();
    return file != nullptr ? file->File() : nullptr;
}

void PbIncludeStack::Clear()
{
    while (!handles_.empty())
        handles_.pop_back();
    fileDepth_ = 0;
}
