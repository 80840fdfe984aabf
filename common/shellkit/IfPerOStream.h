#pragma once
#include <sstream>
#include <string>

#include "common/shellkit/IfExport.h"
#include "common/shellkit/IfWindowTypes.h"

class IfPersistentStorage;

// Packs a sequence of typed values into one settings value: "_ " and then the values, each
// followed by one blank except the last. Numbers are decimal (a 64-bit integer as its high and
// low 32-bit halves), characters and strings are escaped so that blanks, quotes, percent signs
// and control characters read back unchanged, raw bytes go in as they are. The value is stored
// once, at Flush (normally the destructor), even when nothing was written.
class SHELLKIT_API IfPerOStream {
public:
    IfPerOStream(IfPersistentStorage& storage, const char* section, const char* key);
    virtual ~IfPerOStream();
    IfPerOStream(const IfPerOStream&) = delete;
    IfPerOStream& operator=(const IfPerOStream&) = delete;

    IfPerOStream& operator<<(bool value);
    IfPerOStream& operator<<(short value);
    IfPerOStream& operator<<(unsigned short value);
    IfPerOStream& operator<<(int value);
    IfPerOStream& operator<<(unsigned int value);
    IfPerOStream& operator<<(long value);
    IfPerOStream& operator<<(unsigned long value);
    IfPerOStream& operator<<(long long value);
    IfPerOStream& operator<<(unsigned long long value);
    IfPerOStream& operator<<(float value);
    IfPerOStream& operator<<(double value);
    IfPerOStream& operator<<(long double value);
    IfPerOStream& operator<<(char value);
    IfPerOStream& operator<<(unsigned char value);
    IfPerOStream& operator<<(const char* text);
    IfPerOStream& operator<<(const std::string& text);

    IfPerOStream& put(char byte);
    IfPerOStream& write(const char* bytes, std::streamsize count);

    bool IsGood() const { return text_.good(); }
    bool Fail() const { return text_.fail(); }
    bool operator!() const { return Fail(); }

    // Stores what was written; true when the store succeeded.
    virtual bool Flush();

    // The escaped form of a string (without the enclosing quotes), as the stream writes it.
    static std::string EscapeString(const std::string& text);

private:
    template <typename T>
    IfPerOStream& Number(T value);

    IfPersistentStorage& storage_;
    std::string section_;
    std::string key_;
    std::ostringstream text_;
};

SHELLKIT_API IfPerOStream& operator<<(IfPerOStream& out, const tagPOINT& point);
SHELLKIT_API IfPerOStream& operator<<(IfPerOStream& out, const tagRECT& rect);
SHELLKIT_API IfPerOStream& operator<<(IfPerOStream& out, const tagWINDOWPLACEMENT& placement);
