// The simulator's side of bench/simulator/run.sh: runs a SAM8 image to its end, either through
// the whole debugger path (kernel, processor descriptor, simulator driver, Go until a
// breakpoint) or on the bare execution engine, and prints the seconds the run took and the
// instructions it executed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/simulator/TdSimulator.h"
#include "debugger/simulator/engine/TdCore.h"
#include "platform/DynamicLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The data records of an Intel hex file into a 64 KB image.
bool ReadHex(const std::string& path, std::vector<std::uint8_t>& image) {
    // The file is opened in text mode and read line by line; only a file that cannot be opened or
    // a truncated record makes the result false.
    std::ifstream in(path);
    if (!in) return false;
    // Addresses that no record covers stay 0xFF, and the image has the full 64 KB that Engine
    // copies into code memory.
    image.assign(0x10000, 0xFF);
    std::uint32_t base = 0;
    for (std::string line; std::getline(in, line);) {
        // The shortest record has 11 characters: the colon, two digits of count, four of address,
        // two of type and two of checksum. Shorter lines and lines without a colon are skipped,
        // not errors.
        if (line.size() < 11 || line[0] != ':') continue;
        // Byte i of a record stands at characters 1 + 2i and 2 + 2i, so the data begins at byte 4.
        // In :02010000AABB plus checksum, count is 2, address 0x0100 and type 0, which puts 0xAA
        // at image[0x100] and 0xBB at image[0x101].
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
        const std::uint32_t count = byte(0), address = byte(1) << 8 | byte(2), type = byte(3);
        if (line.size() < 11 + 2 * count) return false;
        // base holds for the data records that follow it. The mask folds addresses into 64 KB: a
        // type 2 value of 0x1000 gives base 0x10000, and address 0x20 still lands at image[0x20].
        if (type == 0)
            for (std::uint32_t i = 0; i < count; ++i) image[(base + address + i) & 0xFFFF] = static_cast<std::uint8_t>(byte(4 + i));
        else if (type == 2) base = (byte(4) << 8 | byte(5)) << 4;
        else if (type == 4) base = (byte(4) << 8 | byte(5)) << 16;
    }
    return true;
}

// Returns 2 when the image cannot be read, 1 when the run ends anywhere but at done, and 0 after
// printing the result.
int Engine(const std::string& hex, std::uint16_t done) {
    std::vector<std::uint8_t> image;
    if (!ReadHex(hex, image)) return 2;
    TdState state(CPU_CORE_SAM8);
    TdCore core(state);
    state.WriteMemory(TdState::kCode, 0, 0x10000, image.data(), nullptr);
    state.SetResetPc(state.DefaultResetPc());
    state.Reset();
    TduLocationFlagSet breaks;
    breaks.SetBit(DkLocationRecord{TdState::kCode, 0, done}, 0);
    // Only Run lies between the two clock readings; loading and reset are not timed.
    const auto start = Clock::now();
    const TdCore::Result result = core.Run(UINT64_MAX, &breaks, nullptr);
    const double seconds = Seconds(start);
    if (result != TdCore::Result::Break || state.GetPc() != done) return 1;
    std::printf("RESULT %.6f %llu\n", seconds, static_cast<unsigned long long>(core.InstructionCount()));
    return 0;
}

// Uses the same exit codes as Engine: 2 for a step that fails before or at the start of the run, 1
// for a stop at another address.
int Driver(const std::string& hex, std::uint16_t done, const char* kernel, const char* coredesc, const char* mimicdrv) {
    if (DkInit(kernel) || DkLoadProcessor(coredesc) || DkLoadDriver(mimicdrv)) return 2;
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
    if (DkStartSession(5, args, nullptr) || DkSessionStarted()) return 2;
    const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
    if (DkLoadApplication(hex.c_str(), options)) return 2;
    // The driver's library is opened here as well, to reach its function table: the PC and the
    // cycle counter are read from it directly after the run.
    std::string error;
    auto module = platform::DynamicLibrary::Load(mimicdrv, error);
    if (!module) return 2;
    const DbDriverFunctions_1* driver = module->EntryAs<const DbDriverFunctions_1*()>("DriverApi_3", error)();
    dkit::DkZone code;
    if (!dkit::DkZone::Find("Code", code)) return 2;
    DkBreakRecord b;
    b.location = DkLocationRecord{code.GetId(), 0, done};
    std::uint32_t handle = 0;
    DkExecutor owner;  // stops the run at its breakpoint
    if (DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner, &handle))) return 2;
    const auto start = Clock::now();
    if (DkGo()) return 2;
    while (DkIsTargetExecuting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The stop is noticed by polling, so the time can include the rest of a 1 ms sleep.
    const double seconds = Seconds(start);
    DkLocationRecord pc;
    driver->GetPc(&pc);
    std::uint64_t cycles = 0;
    driver->GetCycleCounter(&cycles);
    // The driver table comes from this module, so both readings have to be taken before it is
    // released.
    module.reset();
    DkExit();
    DkUnloadKernel();
    if (pc.address != done) return 1;
    std::printf("RESULT %.6f %llu\n", seconds, static_cast<unsigned long long>(cycles));
    return 0;
}

}  // namespace

// DONE is read as hexadecimal, with or without 0x, and cut to 16 bits: 1F0 means address 0x01F0.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "engine") == 0)
        return Engine(argv[2], static_cast<std::uint16_t>(std::stoul(argv[3], nullptr, 16)));
    if (argc == 7 && std::strcmp(argv[1], "driver") == 0)
        return Driver(argv[2], static_cast<std::uint16_t>(std::stoul(argv[3], nullptr, 16)), argv[4], argv[5], argv[6]);
    std::fprintf(stderr, "usage: simulator_bench engine HEX DONE | driver HEX DONE KERNEL COREDESC MIMICDRV\n");
    return 2;
}
