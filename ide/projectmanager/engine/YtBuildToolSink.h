#pragma once
#include <string>

// Where a tool-output reader delivers what a tool reported: plain text, diagnostics, comments,
// and the files it read and wrote. Absent texts, tags and paths are null.
class YtBuildToolSink {
public:
    virtual ~YtBuildToolSink() = default;
    virtual void Text(const char* text) = 0;
    virtual void Message(int type, const char* text, const char* tag, const char* file, int pos1, int pos2, int pos3,
                         int pos4) = 0;
    virtual void Comment(int type, const char* text, const char* tag, const char* file, int pos1, int pos2, int pos3,
                         int pos4) = 0;
    virtual void Dependency(const char* path) = 0;
    virtual void Output(const char* path) = 0;
};
