#pragma once
#include <stdexcept>
#include <string>

// A call-frame record or instruction stream that cannot be read. The text has been reported as
// an internal error before the exception is raised (OgCfiFail), so callers only abandon the
// module's call-frame information.
class OgCfiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reports the text through GeInternalError and raises OgCfiFormatError with it.
[[noreturn]] void OgCfiFail(const std::string& text);
