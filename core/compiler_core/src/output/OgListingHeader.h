#pragma once
#include <ctime>
#include <string>
#include <vector>

// The framed box at the top of both list files: banner lines (the first with the date and time
// the box is made), the key/value entries such as "Source file" and "List file" with long
// values wrapped under themselves, and a closing text, all 78 columns wide.
class OgListingHeader {
public:
    OgListingHeader() : OgListingHeader("#", '#') {}
    OgListingHeader(std::string prefix, char fill) : prefix_(std::move(prefix)), fill_(fill) {}

    void AddBannerLine(const std::string& line) { bannerLines_.push_back(line); }
    void AddEntry(const std::string& key, const std::string& value) {
        keys_.push_back(key);
        values_.push_back(value);
    }
    void SetClosingText(const std::string& text) { closingText_ = text; }

    // The box at the given moment, in local time; ends with an empty line.
    std::string Text(std::time_t now) const;

    // Left, then spaces up to the width, then right; longer than the width when they do not fit.
    static std::string PadBetween(const std::string& left, const std::string& right, std::size_t width);
    // Pieces of exactly the width (the last padded too), separated by newlines: each broken after
    // its last space, else after its last ',' or '=', unless that leaves less than half the
    // width; else cut at the width.
    static std::string WrapText(const std::string& text, std::size_t width);

private:
    std::string prefix_;
    char fill_;
    std::vector<std::string> bannerLines_;
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
    std::string closingText_;
};
