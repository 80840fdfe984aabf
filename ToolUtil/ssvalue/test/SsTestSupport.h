#pragma once
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"

// Collects the internal errors reported while it lives, instead of printing them.
class ReportCapture {
public:
    ReportCapture() : previous_(GeSetInternalErrorHandler(&Record)) { Reports().clear(); }
    ~ReportCapture() { GeSetInternalErrorHandler(previous_); }
    const std::vector<std::string>& Texts() const { return Reports(); }

private:
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Record(const char* text) { Reports().push_back(text); }
    GeInternalErrorHandler previous_;
};
