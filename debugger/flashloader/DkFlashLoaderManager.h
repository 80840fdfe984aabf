#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/shellkit/IfArgVarExpander.h"
#include "debugger/flashloader/FlashLoaderDescription.h"

// What a flash-loader run shows while the target runs, when it is not quiet: the debugger's
// progress dialog, the main frame's text and the abort keys. Every call comes on the thread
// that called Run.
class DkFlashLoaderUi {
public:
    virtual ~DkFlashLoaderUi() = default;
    // A progress dialog that appears only when the work lasts; closed by CloseProgress.
    virtual void OpenProgress(const std::string& text, std::uint32_t count) = 0;
    virtual void SetProgress(std::uint32_t position) = 0;
    virtual void CloseProgress() = 0;
    virtual void SetMainFrameText(const std::string& text) = 0;
    // Shift, Control and the period key are all held down.
    virtual bool AbortKeysDown() = 0;
};

// Runs the flash loaders of a session before its application is loaded: converts or finds the
// image to program, cuts each loader's input out of it, loads each loader through the kernel
// and lets it run to its end ("standalone") or drives it call by call through its parameter
// block ("functions"). While the manager lives, "$FLASH_FILEPATH$" and "$FLASH_LOADER_PATH$"
// expand to the current loader's input and program.
class DkFlashLoaderManager : public IfArgVarExpander {
public:
    // The sink gets the texts meant for the user; a null text means a failure already
    // described in the debug log.
    using ErrorSink = std::function<int(const char* text)>;

    DkFlashLoaderManager(ErrorSink sink, bool quiet, DkFlashLoaderUi* ui = nullptr);
    ~DkFlashLoaderManager() override;

    // A program path holding ".xml" names a description file, whose arguments and macro file
    // the given ones replace when they are not empty. False when the description is refused
    // (logged).
    bool AddLoader(const FlashLoaderDescription& description);
    bool AddLoaderFile(const std::string& path);
    // The loaders to run, in the order added.
    const std::vector<FlashLoaderDescription>& Descriptions() const;
    // The image is the debug file's path with the extension "sim": made by the kernel, or one
    // that exists already.
    bool ConvertImage(const std::string& debugFile);
    bool UseImageFile(const std::string& debugFile);
    // 0, -1 failure, -3 the arguments could not be passed, -4 a loader failed or was aborted,
    // or the status of a failed program load.
    std::int16_t Run();

    bool Expand(std::string& text) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Passes the lines of `text` (trimmed, empty ones dropped) to the loaded program through
// __argc, __argv and __argvbuf: 0, or -3 after telling the sink (when given) why.
std::int16_t DkSetProgramArguments(const std::string& text, const std::string& programPath,
                                   const DkFlashLoaderManager::ErrorSink& sink);
// Calls the macro function `name` when one of that name is defined: 0 (also when none is), or
// -1 after telling the sink.
std::int16_t DkCallMacroFunctionIfDefined(const std::string& name, const DkFlashLoaderManager::ErrorSink& sink);
// Reads a flash-loader description file; false after logging 21594 or 21595.
bool DkReadFlashLoaderFile(const std::string& path, FlashLoaderDescription& description);
