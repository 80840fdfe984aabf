/*
 * Lays out the framed box as text. Text builds the rows between the separators by giving
 * PadBetween a left and a right part, the right one ending in the fill character, which puts that
 * character in the last column as long as the parts fit. Entry values first pass through WrapText,
 * and each piece it returns becomes a row.
 */
#include "core/compiler_core/src/output/OgListingHeader.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr std::size_t kWidth = 78;

std::string DateTime(std::time_t now) {
    std::tm fields{};
    if (localtime_r(&now, &fields) == nullptr)
        fields = std::tm{};
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%d/%b/%Y  %H:%M:%S", &fields);
    return std::string(text, n);
}

}  // namespace

std::string OgListingHeader::PadBetween(const std::string& left, const std::string& right, std::size_t width) {
    std::string result = left;
    // Compared before subtracting because the sizes are unsigned: the difference would wrap around
    // for parts longer than the width.
    if (width > left.size() + right.size())
        result.append(width - left.size() - right.size(), ' ');
    return result + right;
}

std::string OgListingHeader::WrapText(const std::string& text, std::size_t width) {
    std::string result;
    std::string rest = text;
    // A width of 0 would cut nothing off and loop forever, so it gives an empty result.
    while (!rest.empty() && width > 0) {
        std::size_t cut = rest.size();
        if (rest.size() > width) {
            const std::string window = rest.substr(0, width);
            std::size_t at = window.rfind(' ');
            if (at == std::string::npos || at == 0)
                at = window.find_last_of(",=");
            // With width 10, a space at index 4 cuts after 5 characters; one at index 3 would
            // leave only 4, so the cut falls at 10.
            cut = at == std::string::npos || at + 1 < width / 2 ? width : at + 1;
        }
        std::string piece = rest.substr(0, cut);
        piece.resize(std::max(piece.size(), width), ' ');
        result += piece;
        rest.erase(0, cut);
        if (!rest.empty())
            result += '\n';
    }
    return result;
}

std::string OgListingHeader::Text(std::time_t now) const {
    const std::string fill(1, fill_);
    std::string separator(kWidth, fill_);
    separator.replace(0, std::min(prefix_.size(), kWidth), prefix_.substr(0, kWidth));
    const std::string frame = PadBetween(prefix_, fill, kWidth);
    std::ostringstream out;
    out << separator << '\n' << frame << '\n';
    for (std::size_t i = 0; i < bannerLines_.size(); ++i) {
        const std::string right = (i == 0 ? DateTime(now) : std::string()) + " " + fill;
        out << PadBetween(prefix_ + " " + bannerLines_[i], right, kWidth) << '\n';
    }
    out << frame << '\n';
    std::size_t keyWidth = 0;
    for (const std::string& key : keys_)
        keyWidth = std::max(keyWidth, key.size());
    const std::string indent = prefix_ + "    ";
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        std::string keyPart = keys_[i];
        keyPart.resize(keyWidth, ' ');
        keyPart += " =  ";
        // The 2 stands for the space and fill character after the value. With prefix "#" and a
        // longest key of 11 characters, 2 + 5 + 15 = 22 columns are used and 56 remain.
        const std::size_t used = 2 + indent.size() + keyPart.size();
        const std::size_t valueWidth = kWidth > used ? kWidth - used : 1;
        std::istringstream pieces(WrapText(values_[i], valueWidth));
        std::string piece;
        bool first = true;
        // The test of first gives an empty value its row too, so the key still appears. Later rows
        // leave the key out; their pieces, padded to full width, line up under the first.
        while (std::getline(pieces, piece) || first) {
            out << PadBetween(indent + (first ? keyPart : std::string()), piece + " " + fill, kWidth) << '\n';
            first = false;
        }
    }
    out << frame << '\n';
    out << PadBetween(prefix_, closingText_ + " " + fill, kWidth) << '\n';
    out << separator << "\n\n";
    return out.str();
}
