#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "ToolUtil/general/GeRcObjectShare.h"

// The identity of one source file, shared by reference count among the source line sequences
// and source positions that name it. Files compare by identity (the object), never by name.
//
// Besides its name the file carries two values set by its creator. The compiler puts the front
// end's own identity of the file in the first and a line count in the second (0 and 1 for the
// pseudo file of the options environment variable; the option-file reader stores the file's line
// count); the debugger's readers put the modification time and the line count there.
class DiFile : public GeRcObjectShare {
public:
    explicit DiFile(std::string name, std::int64_t modificationTime = 0, std::int32_t lineCount = 0)
        : name_(std::move(name)), modificationTime_(modificationTime), lineCount_(lineCount) {}
    ~DiFile() override = default;

    const std::string& Name() const { return name_; }
    std::int64_t ModificationTime() const { return modificationTime_; }
    std::int32_t LineCount() const { return lineCount_; }
    void SetLineCount(std::int32_t lineCount) { lineCount_ = lineCount; }

private:
    std::string name_;
    std::int64_t modificationTime_;
    std::int32_t lineCount_;
};
