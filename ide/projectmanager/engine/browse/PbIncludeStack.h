#pragma once
#include <cstdio>
#include <deque>
#include <string>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ide/projectmanager/engine/browse/PbLocation.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

struct yy_buffer_state;

// The inputs of the scanner: the translation unit's file at the bottom, each file opened by
// an include directive above the file that included it, and each macro replacement text being
// rescanned above the input it was used in. Each input owns one scanner buffer and remembers
// the location at which reading it stopped.
class PbIncludeStack {
public:
    class FileHandle;

    class Handle : public GeRcObjectShare {
    public:
        virtual FileHandle* AsFileHandle() { return nullptr; }
        virtual const FileHandle* AsFileHandle() const { return nullptr; }
        bool IsOpen() const { return buffer_ != nullptr; }
        // Makes this input the scanner's current one and gives back the saved location.
        void Resume(PbLocationRecord& location);
        void Save(const PbLocationRecord& location) { saved_ = location; }

    protected:
        explicit Handle(void* scanner) : scanner_(scanner) {}
        ~Handle() override;

        PbLocationRecord saved_;
        yy_buffer_state* buffer_ = nullptr;
        void* scanner_;
    };

    class FileHandle : public Handle {
    public:
        FileHandle(const PbFileRecord* file, void* scanner);
        FileHandle* AsFileHandle() override { return this; }
        const FileHandle* AsFileHandle() const override { return this; }
        const PbFileRecord* File() const { return file_; }

    protected:
        ~FileHandle() override;

    private:
        std::FILE* stream_ = nullptr;
        const PbFileRecord* file_;
    };

    class TextHandle : public Handle {
    public:
        TextHandle(const std::string& text, const PbLocationRecord& location, void* scanner);
    };

    explicit PbIncludeStack(void* scanner) : scanner_(scanner) {}
    ~PbIncludeStack() { Clear(); }
    PbIncludeStack(const PbIncludeStack&) = delete;
    PbIncludeStack& operator=(const PbIncludeStack&) = delete;

    // False (nothing pushed) when the file cannot be opened.
    bool PushFile(const PbFileRecord* file, PbLocationRecord& location);
    void PushText(const std::string& text, PbLocationRecord& location);
    void Pop(PbLocationRecord& location);
    Handle* Top() const;
    Handle* Bottom() const;
    const PbFileRecord* CurrentFile() const;
    const PbFileRecord* MainFile() const;
    bool IsEmpty() const { return handles_.empty(); }
    bool IsNested() const { return handles_.size() > 1; }
    void Clear();
    // How many of the inputs are files.
    int FileDepth() const { return fileDepth_; }

private:
    std::deque<PbRef<Handle>> handles_;
    void* scanner_;
    int fileDepth_ = 0;
};
