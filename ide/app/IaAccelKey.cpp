/*
 * Translates key combinations between Qt's key numbering and the virtual key codes that bindings
 * store, and spells them as text. Both single-key conversions try the contiguous ranges first and
 * then search one shared table; the conversions of whole accelerators build on them and carry the
 * modifier bits across. No state is kept between calls.
 */
#include "ide/app/IaAccelKey.h"

#include <Qt>

#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

// The keys whose codes differ between the two numberings; letters and digits coincide, the
// function keys and the number pad are ranges.
struct KeyPair {
    uint32_t qt;
    uint16_t vk;
};
// Searched from the top in both directions, so order matters where a code appears twice: Return
// and Enter both give 0x0D, and 0x0D goes back to Return, which is listed first.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},       {Qt::Key_Clear, 0x0C},        {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},       {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},       {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},          {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},       {Qt::Key_Help, 0x2F},
    {Qt::Key_Menu, 0x5D},        {Qt::Key_Asterisk, 0x6A},  {Qt::Key_Plus, 0x6B},         {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},        {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},       {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},        {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

void AppendName(uint16_t key, std::string& text)
{
    std::string name;
    IfVirtKeyToString(key, name);
    text += name;
}

}  // namespace

void AccelKeyText(uint8_t flags, uint16_t key, std::string& text)
{
    // Flags 0x0C (Shift and Control) give the Control name, "+", the Shift name, "+" and the key's
    // name.
    if (flags & kFControl)
        AppendName(kVkControl, text), text += '+';
    if (flags & kFShift)
        AppendName(kVkShift, text), text += '+';
    if (flags & kFAlt)
        AppendName(kVkMenu, text), text += '+';
    AppendName(key, text);
}

uint16_t IaQtKeyToVirtualKey(uint32_t qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(qtKey);
    // The function keys are consecutive in both numberings, so the offset carries over: F5 is 0x70
    // + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    for (const KeyPair& pair : kKeys)
        if (pair.qt == qtKey)
            return pair.vk;
    return 0;
}

uint32_t IaVirtualKeyToQtKey(uint16_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    // The number pad shares Qt's plain digits, so this does not reverse: 0x65 gives Qt::Key_5,
    // which converts back to 0x35.
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return Qt::Key_0 + (virtualKey - 0x60);
    for (const KeyPair& pair : kKeys)
        if (pair.vk == virtualKey)
            return pair.qt;
    return 0;
}

AccelKey IaAccelKeyOf(const IfAccel& accel)
{
    // AccelKey compares its whole flag byte, so these two bits belong to the key's identity.
    // Ctrl+S becomes flags 0x0B, key 0x53.
    AccelKey key{static_cast<uint8_t>(kFVirtKey | kFNoInvert), IaQtKeyToVirtualKey(accel.key)};
    if (accel.modifiers & IfAccel::Ctrl)
        key.flags |= kFControl;
    if (accel.modifiers & IfAccel::Shift)
        key.flags |= kFShift;
    if (accel.modifiers & IfAccel::Alt)
        key.flags |= kFAlt;
    return key;
}

IfAccel IaAccelOf(const AccelKey& key, uint32_t command)
{
    IfAccel accel{IaVirtualKeyToQtKey(key.key), 0, command};
    if (key.flags & kFControl)
        accel.modifiers |= IfAccel::Ctrl;
    if (key.flags & kFShift)
        accel.modifiers |= IfAccel::Shift;
    if (key.flags & kFAlt)
        accel.modifiers |= IfAccel::Alt;
    return accel;
}
