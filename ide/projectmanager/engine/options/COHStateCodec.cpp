#include "ide/projectmanager/engine/options/COHStateCodec.h"

namespace {

constexpr const char* kState = "state";

}  // namespace

void WriteState(PxXmlNode node, uint8_t value) { node.AddValue(kState, static_cast<int>(static_cast<int8_t>(value))); }

void ReadState(PxXmlNode node, uint8_t& value) { node.GetValue(kState, value); }

void WriteState(PxXmlNode node, unsigned int value) { node.AddValue(kState, value); }

void ReadState(PxXmlNode node, unsigned int& value) { node.GetValue(kState, value); }

void WriteMultiLineState(PxXmlNode node, const std::string& text)
{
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
    node.GetMultiValue(kState, lines);
    text.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
}

void WriteTextState(PxXmlNode node, const std::string& text) { node.AddValue(kState, text); }

void ReadTextState(PxXmlNode node, std::string& text) { node.GetValue(kState, text); }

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
