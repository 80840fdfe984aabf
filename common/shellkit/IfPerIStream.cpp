/*
 * Parses typed values out of one settings text, which the constructor loads whole. Reads pass
 * through Readable first, and two things stop the ones that follow: found_ turned false, or the
 * failbit of text_. Numbers go through Number, characters and strings undo percent escapes, and
 * window structures are read as chains of their fields. The text holds no type names, so reads
 * must repeat the order and types of the writes.
 */
#include "common/shellkit/IfPerIStream.h"

#include "common/shellkit/IfPersistentStorage.h"

namespace {

// The character an escape letter stands for, or 0 when the letter is not one.
char EscapedControl(int letter)
{
    switch (letter) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
    }
}

}  // namespace

IfPerIStream::IfPerIStream(IfPersistentStorage& storage, const char* section, const char* key)
{
    std::string value;
    found_ = storage.Load(section, key, value);
    if (!value.empty()) {
        // Of a stored "_ 5 7" only the underscore goes; the blank after it stays as the separator
        // that the string operator takes off before the opening quote.
        if (value.front() == '_')
            value.erase(0, 1);
        else
            found_ = false;  // not written by a stream
    }
    text_.str(value);
}

IfPerIStream::~IfPerIStream() = default;

bool IfPerIStream::Readable()
{
    // Reading a number at the very end sets eofbit alone, which IsGood accepts. The next read
    // turns that into a failure here; otherwise a missing value would be passed over with IsGood
    // still true.
    if (found_ && text_.eof() && !text_.fail())
        text_.setstate(std::ios::failbit);
    return found_ && text_.good();
}

template <typename T>
IfPerIStream& IfPerIStream::Number(T& value)
{
    if (!Readable())
        return *this;
    // A failed extraction can still write to its target, such as 0 for text that is no number, so
    // a local takes it and the caller's default survives.
    T read{};
    if (text_ >> read)
        value = read;
    return *this;
}

// Only 0 and 1 are accepted as a bool; a 2 fails the stream.
IfPerIStream& IfPerIStream::operator>>(bool& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(short& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(unsigned short& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(int& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(unsigned int& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(long& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(unsigned long& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(float& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(double& value) { return Number(value); }
IfPerIStream& IfPerIStream::operator>>(long double& value) { return Number(value); }

IfPerIStream& IfPerIStream::operator>>(unsigned long long& value)
{
    unsigned high = 0;
    unsigned low = 0;
    if (!Readable() || !(text_ >> high >> low))
        return *this;
    // The high half comes first: "1 2" gives 1 * 4294967296 + 2 = 4294967298.
    value = (static_cast<unsigned long long>(high) << 32) | low;
    return *this;
}

IfPerIStream& IfPerIStream::operator>>(long long& value)
{
    // Starting from the present value means that a failed read writes the same number back.
    unsigned long long bits = static_cast<unsigned long long>(value);
    *this >> bits;
    value = static_cast<long long>(bits);
    return *this;
}

IfPerIStream& IfPerIStream::operator>>(char& value)
{
    if (!Readable())
        return *this;
    char ch = 0;
    if (!(text_ >> std::ws).get(ch))
        return *this;
    if (ch == '%') {
        int next = text_.peek();
        if (next == '"' || next == '%') {
            ch = static_cast<char>(text_.get());
        } else if (char control = EscapedControl(next)) {
            text_.get();
            ch = control;
        }
        // When the percent sign ends the text, peek sets eofbit; clearing it leaves the stream as
        // it is after any other last character.
        text_.clear(text_.rdstate() & ~std::ios::eofbit & ~std::ios::failbit);
    }
    value = ch;
    return *this;
}

IfPerIStream& IfPerIStream::operator>>(unsigned char& value)
{
    char ch = static_cast<char>(value);
    *this >> ch;
    value = static_cast<unsigned char>(ch);
    return *this;
}

IfPerIStream& IfPerIStream::operator>>(std::string& out)
{
    if (!Readable())
        return *this;
    text_.get();  // the separator
    int quote = text_.get();
    if (quote != '"') {
        if (quote != std::char_traits<char>::eof())
            text_.unget();
        found_ = false;
        return *this;
    }
    std::string text;
    for (;;) {
        int ch = text_.get();
        if (ch == std::char_traits<char>::eof()) {
            found_ = false;  // cut short: no closing quote
            return *this;
        }
        if (ch == '"')
            break;
        if (ch == '%') {
            int next = text_.peek();
            if (next == '"' || next == '%') {
                text += static_cast<char>(text_.get());
                continue;
            }
            if (char control = EscapedControl(next)) {
                text_.get();
                text += control;
                continue;
            }
        }
        // A percent sign that starts no known escape lands here as itself, and the character after
        // it is read as usual.
        text += static_cast<char>(ch);
    }
    // The text 50% is stored as "50%% ", which decodes to 50% and a blank; that blank is dropped
    // here.
    if (text.size() >= 2 && text.ends_with("% "))
        text.pop_back();
    out = std::move(text);
    return *this;
}

IfPerIStream& IfPerIStream::get(char& byte)
{
    // Blanks are not skipped as they are for a char value, so a separator counts as a byte.
    if (Readable())
        text_.get(byte);
    return *this;
}

IfPerIStream& IfPerIStream::read(char* bytes, std::streamsize count)
{
    if (Readable())
        text_.read(bytes, count);
    return *this;
}

IfPerIStream& operator>>(IfPerIStream& in, tagPOINT& point) { return in >> point.x >> point.y; }

IfPerIStream& operator>>(IfPerIStream& in, tagRECT& rect)
{
    // Fields are filled one by one: if the text ends after two numbers, left and top are new while
    // right and bottom keep their values.
    return in >> rect.left >> rect.top >> rect.right >> rect.bottom;
}

IfPerIStream& operator>>(IfPerIStream& in, tagWINDOWPLACEMENT& placement)
{
    return in >> placement.length >> placement.flags >> placement.showCmd >> placement.ptMinPosition >>
           placement.ptMaxPosition >> placement.rcNormalPosition;
}
