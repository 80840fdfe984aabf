#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdCore.h"
#include "debugger/simulator/engine/TdState.h"
#include "debugger/simulator/engine/TduLocationFlagSet.h"
#include "platform/PseudoTerminal.h"

// An emulator pod on the master side of a pseudo-terminal, for tests of the emulator driver:
// it speaks the pods' serial protocol in full (attention, framed requests with their check,
// acknowledgements, replies, texts, the banner), keeps the pod's memories, and runs the target
// on the simulator's execution engine, so that run, step, stop and hardware breakpoints behave
// as on a pod. Options make it misbehave on purpose.
class PodSimulator {
public:
    struct Options {
        std::string banner = "VADE2+ pod simulator";
        std::uint16_t resetPc = 0x100;
        bool silent = false;        // answers nothing at all
        int badChecks = 0;          // so many replies carry a wrong check byte
        int lostAcks = 0;           // so many acknowledgements (and their replies) are lost
        int resetTextAt = 0;        // the n-th attention is answered by a reset text
        int endlessAt = 0;          // from the n-th attention on the pod sends bytes for ever
        int textsAt = 0;            // from the n-th attention on every attention gets a text
        std::string capture;        // file of the frames received and the replies sent
    };

    explicit PodSimulator(Options options);
    ~PodSimulator();

    // Serves the line until `quit` is set.
    void Serve(platform::PseudoTerminal& line, const std::atomic<bool>& quit);

    // The pod's memories, for tests that compare them with what the driver reads.
    TdState& Target() { return state_; }
    std::uint8_t Control(std::uint16_t reg) const;
    bool HasBreakpoint(std::uint16_t address) const;
    // The trigger points by address: bit 0 a start, bit 1 a stop.
    std::map<std::uint16_t, int> TriggerPoints() const;

private:
    enum class Phase { Idle, Frame };
    struct Request {
        std::vector<std::uint8_t> p;  // the payload
        std::uint8_t At(std::size_t i) const { return i < p.size() ? p[i] : 0; }
        std::uint16_t Field() const { return static_cast<std::uint16_t>(At(0) << 8 | At(1)); }
    };

    void OnByte(std::uint8_t byte);
    void OnFrame(const std::vector<std::uint8_t>& frame);
    void Dispatch(const Request& r);
    void Send(const std::vector<std::uint8_t>& bytes);
    void SendText(int code, const std::string& text);
    void Ack();
    void Reply(std::uint8_t h0, std::uint8_t h1, std::uint8_t h2, const std::vector<std::uint8_t>& data);
    void Capture(char direction, const std::vector<std::uint8_t>& bytes);
    void StartRun(int kind);
    void RunSlice();
    void StopRun();
    std::vector<std::uint8_t>& Space(std::uint8_t space);
    std::uint8_t ReadTarget(std::uint8_t space, std::uint8_t page, std::uint8_t address);
    void WriteTarget(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t value);

    Options options_;
    TdState state_;
    TdCore core_;
    TduLocationFlagSet breaks_;
    platform::PseudoTerminal* line_ = nullptr;
    std::FILE* capture_ = nullptr;
    Phase phase_ = Phase::Idle;
    std::vector<std::uint8_t> frame_;
    std::size_t frameLength_ = 0;
    int attentions_ = 0;
    bool endless_ = false;
    // A run: 0 none, else the run command that started it.
    int running_ = 0;
    bool resumed_ = false;
    std::uint64_t runStartCycles_ = 0;
    // The reply of the request being handled: sent after its acknowledgement, once the
    // request has taken effect.
    std::vector<std::uint8_t> reply_;
    // Tests look at the pod's state from their own thread.
    mutable std::mutex mutex_;
    std::map<std::uint16_t, std::uint8_t> controls_;
    std::map<std::uint8_t, std::vector<std::uint8_t>> spaces_;
    std::map<std::uint16_t, int> triggers_;
    // The trace: executed addresses, 32768 records in a ring.
    std::vector<std::uint16_t> trace_;
    std::uint16_t traceWrite_ = 0;
};
