#include "core/compiler_core/src/setup/SuCommandFileArg.h"

#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/console/MsConsole.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kDefaultExtension = ".xcl";

[[noreturn]] void CannotOpen(const ClArgText& name) {
    MsConsole::Instance().Report(MsConsole::Level::CommandLineError, MsMessageId("Su", SuCannotOpenCommandFile),
                                 name.range, name.text.c_str(), nullptr);
    throw SuTerminate();
}

// The whole text of the file, or nothing when it cannot be read to its end. The stream library
// would take a read error for the end of the file, so the file is read with the system's calls.
std::optional<std::string> ReadAll(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::unique_ptr<std::istream> SuCommandFileArg::Open(const ClArgText& name, GeRcPtr<DiFile>& file) {
    std::string path = PaFullPath(name.text);
    if (path.empty())
        CannotOpen(name);
    if (!PaFileExists(path) && PaPathDefaultExtension(path, kDefaultExtension) != path)
        path = PaPathDefaultExtension(path, kDefaultExtension);
    if (!PaFileExists(path))
        CannotOpen(name);

    // A file that exists but cannot be read must not pass for an empty one: the run would go
    // on without the user's options.
    std::optional<std::string> text = ReadAll(path);
    if (!text)
        CannotOpen(name);

    file = new DiFile(path);
    MsConsole::Instance().ReportDependency(path);
    const auto lineFeeds = std::count(text->begin(), text->end(), '\n');
    file->SetLineCount(static_cast<std::int32_t>(std::min<std::ptrdiff_t>(lineFeeds + 1, INT32_MAX)));
    opened_.push_back(path);
    return std::make_unique<std::istringstream>(std::move(*text));
}
