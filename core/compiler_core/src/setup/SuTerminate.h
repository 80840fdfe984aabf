#pragma once
#include <exception>

// Ends the set-up after its messages have been issued; the set-up then fails (exit code 2).
class SuTerminate : public std::exception {
public:
    const char* what() const noexcept override { return "SuTerminate"; }
};
