#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/CGuByteStream.h"

// A byte stream on a file, buffered in blocks of 4096 bytes. Mode 0 reads an existing file;
// mode 1 writes a new content for the file, collected in a temporary file beside it that
// replaces the file at Close (or destruction), so a failed write never leaves half a file. Any
// other mode opens nothing, and every operation then fails.
class CGiFileStream : public CGuByteStream {
public:
    enum Mode { kLoad = 0, kStore = 1 };

    CGiFileStream(const std::string& path, int mode);
    ~CGiFileStream() override;
    CGiFileStream(const CGiFileStream&) = delete;
    CGiFileStream& operator=(const CGiFileStream&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void PutByte(uint8_t byte) override;
    uint8_t GetByte() override;
    void ReadCString(std::string& text) { text = ::ReadCString(*this); }
    // Writes what is buffered and puts the new file in place (mode 1); errors are thrown.
    void Close();

protected:
    std::optional<uint64_t> BytesLeft() const override;

private:
    void Flush();

    std::string path_;
    std::string temporary_;
    int mode_;
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    size_t position_ = 0;
    uint64_t fileLeft_ = 0;
};
