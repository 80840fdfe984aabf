#pragma once

// The stack plug-in's messages, by the numbers of its language resources.
inline constexpr const char* kStackTriggerDescription = "Stack plug-in trigger";  // 27648
inline constexpr const char* kStackTriggerMissing =
    "The stack plug-in cannot find the trigger function \"%1%\": stack pointers are not followed.";  // 27649
inline constexpr const char* kStackCaption = "Stack";  // 27650
inline constexpr const char* kStackStartsAtReset =
    "Stack usage analysis is on: it starts with the next reset.";  // 27651
// Name, percent, used bytes, size, threshold.
inline constexpr const char* kStackOverThreshold =
    "The stack '%1%' is filled to %2%%% (%3% of %4% bytes), above the warning threshold of %5%%%.";  // 27652
// Name, stack pointer, start, end.
inline constexpr const char* kStackPointerOutside =
    "The stack pointer of '%1%' (%2%) lies outside its stack (%3% to %4%).";  // 27653
inline constexpr const char* kStackWarningsLogged = "Stack warnings were written to the debug log.";  // 27654
inline constexpr const char* kStackTriggerEmpty = "Give the name of the trigger function, or switch the trigger off.";  // 27657
// Used bytes, size, percent, start, end.
inline constexpr const char* kStackToolTip = "%1% of %2% bytes used (%3%%%)\nfrom %4% to %5%";  // 27655
inline constexpr const char* kStackWindowTitle = "Stack";                                       // 27656
inline constexpr const char* kStackColumnHeaders[5] = {"Location", "Data", "Variable", "Value",
                                                       "Frame"};  // 27658 to 27662
