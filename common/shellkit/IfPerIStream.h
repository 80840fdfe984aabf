#pragma once
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "common/shellkit/IfExport.h"
#include "common/shellkit/IfWindowTypes.h"

class IfPersistentStorage;

// Reads back the values an IfPerOStream stored, in the same order. The key is read once, at
// construction. A missing or empty key, or a value that a stream did not write (no leading
// '_'), leaves the stream not good; a stream that is not good reads nothing and leaves every
// target untouched, so callers read into their defaults and check IsGood afterwards.
class SHELLKIT_API IfPerIStream {
public:
    IfPerIStream(IfPersistentStorage& storage, const char* section, const char* key);
    virtual ~IfPerIStream();
    IfPerIStream(const IfPerIStream&) = delete;
    IfPerIStream& operator=(const IfPerIStream&) = delete;

    IfPerIStream& operator>>(bool& value);
    IfPerIStream& operator>>(short& value);
    IfPerIStream& operator>>(unsigned short& value);
    IfPerIStream& operator>>(int& value);
    IfPerIStream& operator>>(unsigned int& value);
    IfPerIStream& operator>>(long& value);
    IfPerIStream& operator>>(unsigned long& value);
    IfPerIStream& operator>>(long long& value);
    IfPerIStream& operator>>(unsigned long long& value);
    IfPerIStream& operator>>(float& value);
    IfPerIStream& operator>>(double& value);
    IfPerIStream& operator>>(long double& value);
    IfPerIStream& operator>>(char& value);
    IfPerIStream& operator>>(unsigned char& value);
    IfPerIStream& operator>>(std::string& text);
    // Into a caller's array: the string, cut to fit the array, always terminated.
    template <size_t N>
    IfPerIStream& operator>>(char (&array)[N])
    {
        std::string text;
        if (Readable() && (*this >> text, found_)) {
            size_t n = std::min(text.size(), N - 1);
            std::memcpy(array, text.data(), n);
            array[n] = '\0';
        }
        return *this;
    }

    IfPerIStream& get(char& byte);
    IfPerIStream& read(char* bytes, std::streamsize count);

    // End of the entry after its last value is no failure: the file keeps values trimmed.
    bool IsGood() const { return found_ && !text_.fail(); }
    bool Fail() const { return !found_ || text_.fail(); }
    bool operator!() const { return Fail(); }
    bool eof() const { return text_.eof(); }

private:
    // Whether a value can be read; reading past the entry's end fails the stream.
    bool Readable();
    template <typename T>
    IfPerIStream& Number(T& value);

    bool found_ = false;
    std::istringstream text_;
};

SHELLKIT_API IfPerIStream& operator>>(IfPerIStream& in, tagPOINT& point);
SHELLKIT_API IfPerIStream& operator>>(IfPerIStream& in, tagRECT& rect);
SHELLKIT_API IfPerIStream& operator>>(IfPerIStream& in, tagWINDOWPLACEMENT& placement);
