#include "ide/projectmanager/engine/options/COHStateCodec.h"

namespace {

constexpr const char* kState = "state";

// A text option not yet set holds one character of code 1, which XML 1.0 cannot carry (files of
// earlier versions hold it as the reference "&#01;", which XML tools refuse). Such a value is
// written as the option without a state and read back from it; the earlier form reads the same.
constexpr std::string_view kUnsetMark = "\x01";

}  // namespace

void WriteState(PxXmlNode node, uint8_t value) { node.AddValue(kState, static_cast<int>(static_cast<int8_t>(value))); }

void ReadState(PxXmlNode node, uint8_t& value) { node.GetValue(kState, value); }

void WriteState(PxXmlNode node, unsigned int value) { node.AddValue(kState, value); }

void ReadState(PxXmlNode node, unsigned int& value) { node.GetValue(kState, value); }

void WriteMultiLineState(PxXmlNode node, const std::string& text)
{
    if (text == kUnsetMark)
        return;
    if (text.find_first_of("\r\n") == std::string::npos) {
        node.AddValue(kState, text);
        return;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        node.AddValue(kState, text.substr(at, end - at));
        at = text.find_first_not_of("\r\n", end);
        if (at == std::string::npos)
            break;
    }
}

void ReadMultiLineState(PxXmlNode node, std::string& text)
{
    std::vector<std::string> lines;
    if (node.GetMultiValue(kState, lines) == 0) {
        text = kUnsetMark;
        return;
    }
    text.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
}

void WriteTextState(PxXmlNode node, const std::string& text)
{
    if (text != kUnsetMark)
        node.AddValue(kState, text);
}

void ReadTextState(PxXmlNode node, std::string& text)
{
    if (!node.GetValue(kState, text))
        text = kUnsetMark;
}

void WriteState(PxXmlNode node, const std::vector<uint8_t>& flags)
{
    std::string text;
    for (uint8_t flag : flags)
        text += flag ? '1' : '0';
    node.AddValue(kState, text);
}

void ReadState(PxXmlNode node, std::vector<uint8_t>& flags)
{
    std::string text;
    if (!node.GetValue(kState, text))
        return;
    for (size_t i = 0; i < text.size() && i < flags.size(); ++i)
        flags[i] = text[i] == '1' ? 1 : 0;
}

bool FlagsEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a == b; }
