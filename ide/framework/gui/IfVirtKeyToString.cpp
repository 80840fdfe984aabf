#include <array>
#include <string>

#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

// The names of the virtual keys as the key-binding texts show them (the names of a US
// keyboard's keys). Keys that share a scan code with a number-pad key (the cursor block, the
// Windows keys, Num / and Num Lock) are named as the extended keys they are; Cancel is the
// extended Scroll Lock key, Break.
struct KeyName {
    uint16_t code;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {0x03, "Break"},       {0x08, "Backspace"},   {0x09, "Tab"},          {0x0C, "Clear"},
    {0x0D, "Enter"},       {0x10, "Shift"},       {0x11, "Ctrl"},         {0x12, "Alt"},
    {0x13, "Pause"},       {0x14, "Caps Lock"},   {0x1B, "Esc"},          {0x20, "Space"},
    {0x21, "Page Up"},     {0x22, "Page Down"},   {0x23, "End"},          {0x24, "Home"},
    {0x25, "Left"},        {0x26, "Up"},          {0x27, "Right"},        {0x28, "Down"},
    {0x2C, "Prnt Scrn"},   {0x2D, "Insert"},      {0x2E, "Delete"},       {0x2F, "Help"},
    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
    {0x6A, "Num *"},       {0x6B, "Num +"},       {0x6D, "Num -"},        {0x6E, "Num ."},
    {0x6F, "Num /"},       {0x90, "Num Lock"},    {0x91, "Scroll Lock"},
    {0xBA, ";"},           {0xBB, "="},           {0xBC, ","},            {0xBD, "-"},
    {0xBE, "."},           {0xBF, "/"},           {0xC0, "`"},            {0xDB, "["},
    {0xDC, "\\"},          {0xDD, "]"},           {0xDE, "'"},
};

}  // namespace

void IfVirtKeyToString(uint16_t key, std::string& text)
{
    text.clear();
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        text.assign(1, static_cast<char>(key));
    } else if (key >= 0x60 && key <= 0x69) {
        text = "Num " + std::to_string(key - 0x60);
    } else if (key >= 0x70 && key <= 0x87) {
        text = "F" + std::to_string(key - 0x6F);
    } else {
        for (const KeyName& entry : kKeyNames) {
            if (entry.code == key) {
                text = entry.name;
                break;
            }
        }
    }
}
