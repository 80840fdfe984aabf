#pragma once
#include <functional>
#include <string>

#include "assembler/IoHooks.h"

// Streams over texts held in memory, for a caller that runs the engine as a library: an input
// reads a copy of its text, and an output hands its bytes to the caller when it is kept.
namespace quilla {

class TextInput final : public InputStream {
public:
    explicit TextInput(std::string text) : text_(std::move(text)) {}
    size_t Read(char* data, size_t size) override;

private:
    std::string text_;
    size_t pos_ = 0;
};

class TextOutput final : public OutputStream {
public:
    // `keep` receives the bytes when the output ends kept; `removeOld` is called when it ends
    // dropped with the old output removed.
    TextOutput(std::function<void(std::string&&)> keep, std::function<void()> removeOld)
        : keep_(std::move(keep)), removeOld_(std::move(removeOld)) {}
    void Write(const char* data, size_t size) override { text_.append(data, size); }
    bool Flush() override { return true; }
    bool Finish(OutputEnd end, std::string& reason) override;

private:
    std::string text_;
    std::function<void(std::string&&)> keep_;
    std::function<void()> removeOld_;
};

}  // namespace quilla
