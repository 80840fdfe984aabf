// podsim: an emulator pod on a pseudo-terminal. Prints the path of the terminal's slave on its
// first line of output (what NORVIK_COMn names for the driver) and serves it until it is ended
// by a signal or its standard input closes.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/PseudoTerminal.h"
#include "tests/tools/podsim/PodSimulator.h"

namespace {

// Set by the signal handler and the watcher thread, and polled by Serve, hence atomic.
std::atomic<bool> quit{false};

void OnSignal(int) { quit = true; }

int Usage() {
    std::fprintf(stderr,
                 "usage: podsim [--kind vade|revivez|i500|i2000] [--reset-pc HEX] [--silent] [--bad-checks N]\n"
                 "              [--lost-acks N] [--reset-text-at N] [--endless-at N] [--texts-at N] [--capture FILE]\n");
    return 2;
}

// Accepts a number only if it takes up the whole text and fits 16 bits, so "", "12x" and "-1"
// fail. A value too large for strtol comes back as the largest long and fails the range test too.
bool Number(const char* text, int base, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, base);
    return end != text && *end == 0 && value >= 0 && value <= 0xFFFF;
}

}  // namespace

int main(int argc, char** argv) {
    PodSimulator::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long n = 0;
        if (a == "--silent") options.silent = true;
        else if (a == "--kind" && hasValue) {
            const std::string kind = argv[++i];
            if (kind == "vade") options.banner = "VADE2+ pod simulator";
            else if (kind == "revivez") options.banner = "REVIvez pod simulator";
            else if (kind == "i500") options.banner = "REVIvez i500 pod simulator";
            else if (kind == "i2000") options.banner = "REVIvez i2000 pod simulator";
            else return Usage();
        } else if (a == "--capture" && hasValue) options.capture = argv[++i];
        else if (hasValue && Number(argv[i + 1], a == "--reset-pc" ? 16 : 10, n)) {
            ++i;
            if (a == "--reset-pc") options.resetPc = static_cast<std::uint16_t>(n);
            else if (a == "--bad-checks") options.badChecks = static_cast<int>(n);
            else if (a == "--lost-acks") options.lostAcks = static_cast<int>(n);
            else if (a == "--reset-text-at") options.resetTextAt = static_cast<int>(n);
            else if (a == "--endless-at") options.endlessAt = static_cast<int>(n);
            else if (a == "--texts-at") options.textsAt = static_cast<int>(n);
            else return Usage();
        } else {
            return Usage();
        }
    }
    std::string error;
    auto line = platform::PseudoTerminal::Open(error);
    if (!line) {
        std::fprintf(stderr, "podsim: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGHUP, OnSignal);
    std::printf("%s\n", line->SlavePath().c_str());
    // Output to a pipe is buffered, so without the flush the starter would wait for the path while
    // Serve runs.
    std::fflush(stdout);
    // The pod lives as long as whoever started it keeps its standard input open.
    std::thread watcher([] {
        char c;
        // What is read does not matter; end of input or an error ends the loop. Started with an
        // empty input, the pod therefore quits at once.
        while (::read(0, &c, 1) > 0) {
        }
        quit = true;
    });
    // After a signal the thread may still be blocked in read, so joining it could hang the exit.
    watcher.detach();
    PodSimulator pod(options);
    pod.Serve(*line, quit);
    return 0;
}
