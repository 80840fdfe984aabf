/*
 * Builds a simulated CPU with its interrupt engine, loads a tiny program and hands both to the
 * windows through a TduIrqServices. The constructor prepares registers, vectors and code, so a
 * test can add orders at once and call Run() to let the CPU take them. Warnings raised through the
 * services collect in one vector. The services' callbacks point back into the Device, which
 * therefore has to outlive each window built on it and must not be moved.
 */
#pragma once
// A small device for the interrupt windows' tests: two interrupt sources and a program that
// loops on NOPs; both vectors lead to an IRET.
#include <string>
#include <vector>

#include "debugger/simulator/gui/TduIrqServices.h"

namespace irqtest {

inline const std::vector<std::string> kLines = {
    "  Timer0   0x10  IRQ1  T0CON  HW",
    "Ext 0x12 IRQ5 P0CON INTPND",
    "Broken 1A IRQ9 T0CON HW",
};

struct Device {
    Device() : core(state), engine(core, state, 1) {
        state.Reset();
        state.SetPc(0x100);
        // Lines are asked for by index, and false past the last one ends the listing.
        context.interruptLine = [](std::uint16_t n, std::string& line) {
            if (n >= kLines.size()) return false;
            line = kLines[n];
            return true;
        };
        context.ddfPath = "dev.ddf";
        context.sfrPath = "dev.sfr";
        context.lookupRegister = [](const std::string& name, TdState::PendingSource& out) {
            if (name == "T0CON" || name == "P0CON")
                out = {TdState::kBank0, 0xE0, 0x01};
            else if (name == "INTPND")
                out = {TdState::kBank0, 0xF0, 0x04};
            else
                return false;
            return true;
        };
        std::vector<std::string> ddfLines = {"Interrupt0 = Timer0 0x10 IRQ1 T0CON HW"};
        state.LoadPendingSources(ddfLines, "dev.ddf", context.lookupRegister, [](const std::string&) {});
        state.Set1()[0xE0] = 0x01;
        // A vector holds its target high byte first: 0x03, 0x00 leads to 0x0300, where the IRET is
        // written below.
        for (std::uint16_t v : {0x10, 0x12}) {
            state.Code()[v] = 0x03;
            state.Code()[v + 1] = 0x00;
        }
        // The jump at 0x104 ends at 0x106, and its offset 0xFA is -6, so it lands on 0x100 again.
        const std::uint8_t program[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x8B, 0xFA};
        state.WriteMemory(TdState::kCode, 0x100, sizeof program, program, nullptr);
        const std::uint8_t iret = 0xBF;
        state.WriteMemory(TdState::kCode, 0x300, 1, &iret, nullptr);
        state.Set1()[TdState::kSpl] = 0x80;
        state.Set1()[TdState::kImr] = 0xFF;
        state.Set1()[TdState::kSym] = 0x01;
    }
    TduIrqServices Services() {
        TduIrqServices s;
        s.engine = &engine;
        s.state = &state;
        s.context = [this] { return context; };
        s.cycles = [this] { return core.Cycles(); };
        s.isRunning = [] { return false; };
        s.warn = [this](const std::string& text) { warnings.push_back(text); };
        return s;
    }
    void Run(int instructions) { core.Run(instructions, nullptr, &engine); }

    // Declared before core and engine because members are built in this order and both take state
    // in their constructors.
    TdState state;
    TdCore core;
    TduInterruptHandler engine;
    TdInterruptContext context;
    std::vector<std::string> warnings;
};

}  // namespace irqtest
