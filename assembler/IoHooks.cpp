#include "assembler/IoHooks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <map>
#include <memory>

#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace quilla {
namespace {

// The names the engine composes may use either separator; the system takes '/'.
std::string PosixName(const std::string& name) {
    std::string posix = name;
    for (char& c : posix)
        if (c == '\\') c = '/';
    return posix;
}

// The files of one plain run: every input read and every output in progress.
struct PlainFiles {
    platform::RunFiles files;
    std::map<FILE*, std::unique_ptr<platform::OutputFile>> outputs;
};

}  // namespace

IoHooks PlainIoHooks() {
    auto state = std::make_shared<PlainFiles>();
    IoHooks h;
    h.open = [state](const std::string& name, std::string& reason) -> FILE* {
        const std::string posix = PosixName(name);
        const int fd = platform::OpenInputFile(posix, reason);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) reason.clear();
            return nullptr;
        }
        if (std::optional<std::string> output = state->files.AddInput(posix, fd)) {
            ::close(fd);
            reason = "it is the same file as the output '" + *output + "'";
            return nullptr;
        }
        FILE* f = ::fdopen(fd, "r");
        if (!f) {
            reason = std::strerror(errno);
            ::close(fd);
        }
        return f;
    };
    h.create = [state](const std::string& name, std::string& reason) -> FILE* {
        std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(PosixName(name), &state->files, reason);
        if (!out) return nullptr;
        FILE* f = out->Stream();
        state->outputs[f] = std::move(out);
        return f;
    };
    h.close = [](FILE* f) { return std::fclose(f); };
    h.finish = [state](FILE* f, OutputEnd end, std::string& reason) {
        auto it = state->outputs.find(f);
        if (it == state->outputs.end()) return false;
        std::unique_ptr<platform::OutputFile> out = std::move(it->second);
        state->outputs.erase(it);
        switch (end) {
        case OutputEnd::Keep: return out->Commit(reason);
        case OutputEnd::Drop: out->Discard(); break;
        case OutputEnd::DropAndRemoveOld: out->DiscardAndRemoveTarget(); break;
        }
        return true;
    };
    h.sameFile = [](const std::string& a, const std::string& b) {
        const std::optional<platform::FileIdentity> ida = platform::IdentifyFile(PosixName(a));
        return ida && ida == platform::IdentifyFile(PosixName(b));
    };
    h.console = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    h.readStdin = []() { return std::fgetc(stdin); };
    return h;
}

}  // namespace quilla
