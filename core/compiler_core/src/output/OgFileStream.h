#pragma once
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace platform {
class OutputFile;
}

// An output file of the compilation that is kept only when it is committed complete. The text
// goes to a temporary file beside the target; Commit hands it to the run's outputs, which
// rename it over the target when the run ends, and announces the name. A stream destroyed
// uncommitted leaves neither a partial file nor a changed target. "-" is the standard output.
//
// Problems are the output generator's fatal messages, with the system's reason after them: the
// file cannot be started ("Couldn't open file %sq for writing"), or a write failed ("Problem
// writing to file %sq"); after a failed write no output of the run replaces or removes a file.
class OgFileStream {
public:
    OgFileStream(const std::string& name, bool binary);
    ~OgFileStream();
    OgFileStream(const OgFileStream&) = delete;
    OgFileStream& operator=(const OgFileStream&) = delete;

    std::ostream& Stream();
    void Commit();
    const std::string& Name() const { return name_; }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(platform::OutputFile& file) : file_(file) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;

    private:
        platform::OutputFile& file_;
    };

    std::string name_;
    std::unique_ptr<platform::OutputFile> file_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};
