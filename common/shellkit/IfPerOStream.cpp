/*
 * Collects values as text in memory and hands the finished string to the storage at Flush. Numbers
 * go through Number, strings through EscapeString, and window structures are written as chains of
 * their fields. Nothing reaches the storage before Flush, so the storage must outlive the stream,
 * whose destructor flushes too. The format is a contract with IfPerIStream: a change to escapes,
 * separators or field order must be made on both sides.
 */
#include "common/shellkit/IfPerOStream.h"

#include "common/shellkit/IfPersistentStorage.h"

namespace {

// The escape letter of a control character, or 0.
char ControlLetter(char ch)
{
    // This must stay the inverse of EscapedControl in IfPerIStream.cpp, or a stored escape would
    // come back as a percent sign and a letter.
    switch (ch) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return 0;
    }
}

}  // namespace

IfPerOStream::IfPerOStream(IfPersistentStorage& storage, const char* section, const char* key)
    : storage_(storage), section_(section ? section : ""), key_(key ? key : "")
{
}

// A derived class's Flush is not reached from here, as virtual calls in a destructor stop at this
// class. The text is not cleared by an earlier Flush, so it is stored again, and a failure at this
// point goes unreported.
IfPerOStream::~IfPerOStream() { Flush(); }

template <typename T>
IfPerOStream& IfPerOStream::Number(T value)
{
    text_ << value << ' ';
    return *this;
}

IfPerOStream& IfPerOStream::operator<<(bool value) { return Number(value ? 1 : 0); }
IfPerOStream& IfPerOStream::operator<<(short value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(unsigned short value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(int value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(unsigned int value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(long value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(unsigned long value) { return Number(value); }
// The bit pattern is kept, so -1 is written as 4294967295 4294967295 and the reader's cast
// restores the sign.
IfPerOStream& IfPerOStream::operator<<(long long value) { return *this << static_cast<unsigned long long>(value); }
IfPerOStream& IfPerOStream::operator<<(unsigned long long value)
{
    Number(static_cast<unsigned>(value >> 32));
    return Number(static_cast<unsigned>(value & 0xFFFFFFFFu));
}
IfPerOStream& IfPerOStream::operator<<(float value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(double value) { return Number(value); }
IfPerOStream& IfPerOStream::operator<<(long double value) { return Number(value); }

IfPerOStream& IfPerOStream::operator<<(char value)
{
    if (char letter = ControlLetter(value))
        text_ << '%' << letter;
    else if (value == '"')
        text_ << "%\"";
    else
        text_ << value;  // a percent sign stands alone: the reader keeps it when no letter follows
    text_ << ' ';
    return *this;
}

IfPerOStream& IfPerOStream::operator<<(unsigned char value) { return *this << static_cast<char>(value); }

// Percent signs are doubled so that a literal %n becomes %%n and is not read back as a newline.
std::string IfPerOStream::EscapeString(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (char ch : text) {
        if (ch == '%')
            escaped += "%%";
        else if (ch == '"')
            escaped += "%\"";
        else if (char letter = ControlLetter(ch))
            escaped += {'%', letter};
        else
            escaped += ch;
    }
    // Stored files carry one blank after a final percent sign, which the reader drops.
    if (!escaped.empty() && escaped.back() == '%')
        escaped += ' ';
    return escaped;
}

IfPerOStream& IfPerOStream::operator<<(const char* text) { return *this << std::string(text ? text : ""); }

IfPerOStream& IfPerOStream::operator<<(const std::string& text)
{
    // The quotes let the reader find the end of a text that has blanks in it; an empty string
    // still leaves a pair of quotes.
    text_ << '"' << EscapeString(text) << "\" ";
    return *this;
}

IfPerOStream& IfPerOStream::put(char byte)
{
    // No escape and no separator is added, so whatever is written next follows directly.
    text_.put(byte);
    return *this;
}

IfPerOStream& IfPerOStream::write(const char* bytes, std::streamsize count)
{
    text_.write(bytes, count);
    return *this;
}

bool IfPerOStream::Flush()
{
    std::string value = text_.str();
    if (!value.empty()) {
        if (value.back() == ' ')
            value.pop_back();
        // The number 3 and the string a b are stored as _ 3 "a b". With nothing written the value
        // stays empty, without the underscore, and the reader reports it as not good.
        value.insert(0, "_ ");
    }
    return storage_.Store(section_.c_str(), key_.c_str(), value);
}

IfPerOStream& operator<<(IfPerOStream& out, const tagPOINT& point) { return out << point.x << point.y; }

IfPerOStream& operator<<(IfPerOStream& out, const tagRECT& rect)
{
    return out << rect.left << rect.top << rect.right << rect.bottom;
}

IfPerOStream& operator<<(IfPerOStream& out, const tagWINDOWPLACEMENT& placement)
{
    // The order must match the reader's, field by field.
    return out << placement.length << placement.flags << placement.showCmd << placement.ptMinPosition
               << placement.ptMaxPosition << placement.rcNormalPosition;
}
