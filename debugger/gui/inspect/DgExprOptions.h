#pragma once

// The debugger options the expression windows follow, handed in by the debugger module when it
// starts and whenever the user changes them (the options themselves belong to the module).
struct DgExprOptions {
    int containerDepth = 10;      // elements per chunk of an iterated container
    int globalIntegerFormat = 2;  // 0 binary, 1 octal, 2 decimal, 3 hexadecimal
    int updateInterval = 1000;    // Live Watch refresh, milliseconds
    friend bool operator==(const DgExprOptions&, const DgExprOptions&) = default;
};

// Announced (GeEvent<DgExprOptionsChanged>) when the options changed.
struct DgExprOptionsChanged {};

const DgExprOptions& DgGetExprOptions();
void DgSetExprOptions(const DgExprOptions& options);
