#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tavrowriter/TavroExeWriter.h"
#include "tests/tavrowriter/test/TavroSchema.h"

namespace tavroschema {

// One part of a walked executable: its record tags in order and where its check value lies.
struct WalkedPart {
    std::vector<int> tags;
    std::size_t begin = 0;
    std::size_t checkValue = 0;
    std::uint16_t stored = 0;
};

// Steps through a whole executable by the record layouts: the file header and version records,
// the header part, each module up to its end record, the check values and the final 0xFF.
// Records the loader reads in a form of its own (the name map 0xC9, T_ABS_VAR 0xBC, the macro
// group 0xBE with its bytes) are stepped over by that form. Fails the test on any byte that
// does not fit.
// Steps over a record of a tag declared in the size table.
inline bool SkipBySizeCode(Walker& walker, int code) {
    std::optional<std::uint64_t> length;
    if (code < 128)
        length = static_cast<std::uint64_t>(code);
    else if (code == 252)
        length = walker.Leb();
    else if (code == 253)
        length = walker.Fixed(1);
    else if (code == 254)
        length = walker.Fixed(2);
    else if (code == 255)
        length = walker.Fixed(4);
    if (!length)
        return false;
    for (std::uint64_t i = 0; i < *length; ++i) {
        if (!walker.Fixed(1))
            return false;
    }
    return true;
}

inline std::vector<WalkedPart> WalkExecutable(const Bytes& file, bool leb) {
    std::vector<WalkedPart> parts;
    Walker walker(file, leb);
    auto byte = [&]() -> int {
        const auto value = walker.Fixed(1);
        return value ? static_cast<int>(*value) : -1;
    };
    auto endPart = [&](WalkedPart& part) {
        part.checkValue = walker.Position();
        const auto stored = walker.Fixed(2);
        EXPECT_TRUE(stored.has_value()) << "no check value at " << part.checkValue;
        part.stored = static_cast<std::uint16_t>(stored.value_or(0));
        parts.push_back(part);
    };

    WalkedPart header;
    EXPECT_EQ(byte(), 0xA5);
    EXPECT_TRUE(walker.SkipBody(165));
    EXPECT_EQ(byte(), 0xBD);
    // Version, two bytes, then the size table: the length codes of the tags that the header
    // part carries without the loader knowing them.
    std::map<int, int> sizes;
    walker.Fixed(3);
    const int declared = byte();
    for (int i = 0; i < declared; ++i) {
        const int tag = byte();
        sizes[tag] = byte();
    }
    const std::set<int> known = {0x4A, 0x4F, 0xC1, 0xC6, 0xCD, 0xD3, 0xBE, 0xC0,
                                 0xD9, 0xC9, 0x4E, 0xBC, 0xD4, 0x4C, 0xCE};
    for (;;) {
        const std::size_t at = walker.Position();
        const int tag = byte();
        if (tag < 0) {
            ADD_FAILURE() << "the header part does not end";
            return parts;
        }
        header.tags.push_back(tag);
        if (tag == 0x3F)
            break;
        bool ok = false;
        if (tag == 0xC9) {
            ok = walker.SkipText("21[][3] 21[][3]");
        } else if (tag == 0xBE) {
            const auto length = walker.Fixed(4);
            ok = length && *length >= 2 && walker.Position() + *length <= file.size();
            if (ok)
                walker.Seek(walker.Position() + *length);
        } else if (tag == 0xBC) {
            ok = walker.SkipText("12 12 12 12");
        } else if (known.count(tag) != 0) {
            ok = walker.SkipBody(tag);
        } else if (sizes.count(tag) != 0) {
            ok = SkipBySizeCode(walker, sizes[tag]);
        }
        if (!ok) {
            ADD_FAILURE() << "header record " << tag << " at " << at << " does not fit its layout";
            return parts;
        }
    }
    endPart(header);

    for (;;) {
        const std::size_t begin = walker.Position();
        const int tag = byte();
        if (tag == 0xFF || tag < 0) {
            EXPECT_EQ(tag, 0xFF) << "the file does not end with 0xFF";
            EXPECT_EQ(walker.Position(), file.size()) << "bytes after the file end";
            return parts;
        }
        WalkedPart module;
        module.begin = begin;
        module.tags.push_back(tag);
        EXPECT_TRUE(tag == 0 || tag == 1) << "module begin tag " << tag;
        EXPECT_TRUE(walker.SkipBody(tag));
        for (;;) {
            const std::size_t at = walker.Position();
            const int record = byte();
            if (record < 0) {
                ADD_FAILURE() << "module at " << begin << " does not end";
                return parts;
            }
            module.tags.push_back(record);
            if (record == 0x3F)
                break;
            if (record == 0x3D) {
                EXPECT_TRUE(walker.SkipText("9 6"));
                break;
            }
            const bool ok = record == 0xBC ? walker.SkipText("12 12 12 12") : walker.SkipBody(record);
            if (!ok) {
                ADD_FAILURE() << "module record " << record << " at " << at << " does not fit its layout";
                return parts;
            }
        }
        endPart(module);
    }
}

}  // namespace tavroschema
