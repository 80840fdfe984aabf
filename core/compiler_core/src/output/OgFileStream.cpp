#include "core/compiler_core/src/output/OgFileStream.h"

#include <cstdio>
#include <iostream>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "platform/OutputFile.h"

namespace {

constexpr std::uint16_t kReasonIndent = 10;

// Output generator messages about files.
enum : std::uint16_t { kCannotOpen = 2, kCannotWrite = 3 };

// Reports the message with the file's name and, on a line of its own, the system's reason. The
// message is fatal: the console ends the compilation after delivering it.
[[noreturn]] void ReportFileProblem(std::uint16_t number, const std::string& name, const std::string& reason) {
    MsConsole& console = MsConsole::Instance();
    MsMessageArguments arguments;
    arguments.string1 = name;
    std::unique_ptr<MsMessage> message =
        console.CreateMessage(MsConsole::Level::Fatal, MsMessageId("Og", number), DiSourceRange(), arguments);
    MsMessageArguments because;
    because.string1 = reason;
    message->AddPart("%s", because, kReasonIndent);
    console.IssueMessage(std::move(message));
    throw MsConsoleException(false);  // a console that did not end the compilation still must not go on
}

}  // namespace

OgFileStream::Buffer::int_type OgFileStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return file_.Write(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize OgFileStream::Buffer::xsputn(const char* data, std::streamsize size) {
    return file_.Write(std::string_view(data, static_cast<std::size_t>(size))) ? size : 0;
}

OgFileStream::OgFileStream(const std::string& name, bool) : name_(name) {
    // Text and binary are one on this system: no line-end translation either way.
    if (name_ == "-")
        return;
    std::string reason;
    file_ = platform::OutputFile::Create(name_, &PaRunFiles(), reason);
    if (!file_)
        ReportFileProblem(kCannotOpen, name_, reason);
    buffer_ = std::make_unique<Buffer>(*file_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

OgFileStream::~OgFileStream() = default;

std::ostream& OgFileStream::Stream() {
    if (committed_)
        MsConsole::Instance().InternalError("OgFileStream", "OgFileStream -- already committed");
    return stream_ ? *stream_ : std::cout;
}

void OgFileStream::Commit() {
    if (committed_)
        MsConsole::Instance().InternalError("OgFileStream", "OgFileStream::Commit -- already committed");
    if (file_) {
        std::fflush(file_->Stream());
        const bool failed = file_->Failed() || !stream_->good();
        const std::string reason = file_->Failed() ? file_->FailureReason() : "the stream failed";
        PaAdoptOutputFile(std::move(file_));
        if (failed)
            ReportFileProblem(kCannotWrite, name_, reason);
    } else {
        std::cout.flush();
        if (!std::cout.good())
            ReportFileProblem(kCannotWrite, name_, "the standard output failed");
    }
    committed_ = true;
    MsConsole::Instance().ReportOutput(name_);
}
