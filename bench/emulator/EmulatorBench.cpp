// Writes a 64 KB image into the pod simulator's code memory and reads it back through the
// emulator link on a pseudo-terminal, as the emulator driver downloads code (blocks of 250
// bytes) and reads it (32-byte blocks). Prints the seconds taken and the bytes that crossed
// the line, both ways, into the capture file when one is given ("-" for none: the capture
// costs the pod time).
//   emulator_bench CAPTURE_FILE|-
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "debugger/emulator/EmulatorLink.h"
#include "platform/PseudoTerminal.h"
#include "tests/tools/podsim/PodSimulator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emulator_bench CAPTURE_FILE|-\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<platform::PseudoTerminal> line = platform::PseudoTerminal::Open(error);
    if (!line) {
        std::fprintf(stderr, "emulator_bench: %s\n", error.c_str());
        return 1;
    }
    ::setenv("NORVIK_COM1", line->SlavePath().c_str(), 1);
    PodSimulator::Options options;
    if (std::string(argv[1]) != "-") options.capture = argv[1];
    PodSimulator pod(options);
    std::atomic<bool> quit{false};
    std::thread serving([&] { pod.Serve(*line, quit); });

    std::vector<std::uint8_t> image(0x10000);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : image) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);

    int status = 0;
    {
        EmulatorLink link([](const std::string&) {});
        link.Open("COM1", "");
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t done = 0; done < image.size(); done += 250) {
            const std::size_t count = std::min<std::size_t>(250, image.size() - done);
            if (link.WriteBlock(static_cast<std::uint16_t>(done), image.data() + done, count) != 0) status = 1;
        }
        std::vector<std::uint8_t> back(image.size());
        for (std::size_t done = 0; done < back.size(); done += 32)
            if (link.ReadBlock32(static_cast<std::uint16_t>(done), 4, back.data() + done) != 0) status = 1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (back != image) {
            std::fprintf(stderr, "emulator_bench: the image read back differs\n");
            status = 1;
        }
        std::printf("%.4f\n", seconds);
    }
    quit = true;
    serving.join();
    return status;
}
