#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/format.hpp>

#include "platform/TextConversion.h"

// A user message: a wide format object whose format string is a string resource or a given
// UTF-8 text, with %1%-style placeholders. All of boost.format's error reports are off, so
// building a message never throws: surplus arguments are dropped, placeholders without an
// argument come out empty, and a directive that cannot be parsed does not stop the rest.
//
//   throw SomeError(ResFormatStr(ResFormat(IDS_CANNOT_OPEN) % fileName % reason));
class ResFormat : public boost::wformat {
public:
    explicit ResFormat(int id);
    explicit ResFormat(const char* text);

    // Narrow texts are UTF-8 and are converted to wide before they are fed.
    ResFormat& operator%(const std::string& text) { return Feed(IfM2U(text)); }
    ResFormat& operator%(const char* text) { return Feed(IfM2U(text)); }

    // Every other argument goes to boost.format as it is; narrow strings of other types are
    // converted too. The result stays a ResFormat, so a text fed after a number is converted
    // like the first.
    template <class T>
    ResFormat& operator%(const T& value) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return Feed(IfM2U(std::string_view(value)));
        else
            return Feed(value);
    }

private:
    template <class T>
    ResFormat& Feed(const T& value) {
        boost::wformat::operator%(value);
        return *this;
    }
};

// The formatted message as narrow (UTF-8) text.
std::string ResFormatStr(const ResFormat& format);
