#pragma once
#include <memory>
#include <string_view>

// Where the tool-output protocol goes. Tools write to standard output; tests put a sink of
// their own in its place to see every byte. Each Write is one record (or the exit marker)
// and must reach the stream in one piece, so that records never interleave with other output.
class YtOutputSink {
public:
    virtual ~YtOutputSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// The process's standard output through the C stream, so that records keep their order with
// everything else the tool prints there (printf and std::cout included).
std::shared_ptr<YtOutputSink> YtStandardOutputSink();
