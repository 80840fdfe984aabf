#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One coloured run of a hex view's row text. Colours are 0xRRGGBB; kSystemText and
// kSystemWindow stand for the desktop's window text and window colours, which the window
// resolves when it paints.
struct HvRowSegment {
    static constexpr std::uint32_t kSystemText = 0xFF000000u;
    static constexpr std::uint32_t kSystemWindow = 0xFF000001u;

    std::string text;
    std::uint32_t textColour = kSystemText;
    std::uint32_t backColour = kSystemWindow;
    std::uint8_t state = 0;  // the highlight state that chose the colours
};
using HvRow = std::vector<HvRowSegment>;

// Colours of a highlight state: bit 2 (4) asks for red text, the rest selects the background
// (0 normal, 1 to 3 the highlight colours); other base states leave the segment as it is.
void HvGetCellColors(std::uint8_t state, HvRowSegment& segment);
