#include "debugger/kernel/model/DuModelState.h"

#include <sstream>

#include "common/resources/ResFormat.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"

#include "debugger/kernel/model/DuAbsInfo.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"

namespace {

// Until the format readers are installed no first byte is claimed.
std::unique_ptr<DuDebugInfo> NoReader(std::uint8_t) { return nullptr; }

// The kernel-wide state of the model (one instance each, kernel lifetime).
struct ModelState {
    std::unique_ptr<DuDebugInfo> current;
    std::unique_ptr<DuDebugInfo> previous;
    std::vector<std::pair<std::string, std::uint32_t>> ranges;
    bool targetReady = false;
    DuReaderFactory factory = &NoReader;
    DuFileConverter converter = nullptr;
};

ModelState& State() {
    static ModelState state;
    return state;
}

}  // namespace

DuReaderFactory DuSetReaderFactory(DuReaderFactory factory) {
    return std::exchange(State().factory, factory ? factory : &NoReader);
}

DuFileConverter DuSetFileConverter(DuFileConverter converter) { return std::exchange(State().converter, converter); }

std::int16_t ConvertFile(const std::string& input, const std::string& output, std::uint8_t option) {
    auto logError = [](const char* format, const std::string& name) {
        DuKernel().Log(3, ResFormatStr(ResFormat(format) % name).c_str());
    };
    std::string bytes;
    std::string reason;
    platform::RunFiles files;
    if (!platform::ReadInputFile(platform::ToPosixPath(input), bytes, reason)) {
        logError("File conversion error: Failed to open input file %1%.", input);
        return -1;
    }
    files.AddInput(platform::ToPosixPath(input));
    // The image replaces the output only once it is whole: a failed conversion leaves the old
    // file as it was, and an output that is the input itself is refused.
    const std::unique_ptr<platform::OutputFile> out =
        platform::OutputFile::Create(platform::ToPosixPath(output), &files, reason);
    if (!out) {
        logError("File conversion error: Failed to open output file %1%.", output);
        return -1;
    }
    std::ostringstream image;
    std::int16_t status;
    try {
        std::istringstream in(bytes);
        DuReader reader(input, in);
        const std::uint8_t firstByte = reader.GetByte();
        // Debug files convert (ELF and Tavro executables); hex images are images already.
        if ((firstByte != 0x7F && firstByte != 0x4D && firstByte != 0xA5) || !State().converter) return -1;
        status = State().converter(firstByte, reader, image, option);
    } catch (...) {
        return -2;
    }
    if (status != 0) return status;
    if (!out->Write(image.str()) || !out->Commit(reason)) {
        logError("File conversion error: Failed to write output file %1%.", output);
        return -1;
    }
    return 0;
}

void InitDebugInfo() {
    State().previous.reset();
    State().current = std::make_unique<DuAbsInfo>();
    State().current->CreateParts();
}

void FreeDebugInfo() {
    State().current.reset();
    State().previous.reset();
}

std::int16_t LoadDebugInfo(const std::string& fileName, std::istream& stream, std::uint8_t option) {
    ModelState& state = State();
    std::unique_ptr<DuDebugInfo> old = std::move(state.current);
    std::int16_t status = -1;
    try {
        DuReader reader(fileName, stream);
        const std::uint8_t firstByte = reader.GetByte();
        state.current = state.factory(firstByte);
        if (state.current) {
            state.current->CreateParts();
            status = state.current->Read(firstByte, reader, option);
        }
    } catch (...) {
        // Whatever escapes a reader (a malformed file, an internal error, exhausted memory)
        // abandons this load only; the kernel keeps answering from the old model.
        status = -2;
    }
    if (status == 0) {
        state.previous = std::move(old);
    } else {
        state.current = std::move(old);
    }
    return status;
}

DuDebugInfo& DuCurrentModel() {
    if (!State().current) DuInternalError("No debug-information model");
    return *State().current;
}

DuDebugInfo* DuPreviousModel() { return State().previous.get(); }

void SetDebugInfoRanges(const std::vector<std::pair<std::string, std::uint32_t>>& items) { State().ranges = items; }

int GetDebugInfoRanges(std::vector<std::pair<std::string, std::uint32_t>>& out) {
    out = State().ranges;
    return static_cast<int>(out.size());
}

void SetTargetReady(bool ready) { State().targetReady = ready; }
bool IsTargetReady() { return State().targetReady; }

std::int32_t ToModelBasicType(std::int32_t code) { return code >= 0 && code <= 22 ? code : 23; }
std::int32_t FromModelBasicType(std::int32_t code) { return code >= 0 && code <= 22 ? code : 23; }
