/*
 * Checks the table-driven or otherwise implemented Crc16Xmodem against three references: a
 * published check value, a plain bit-by-bit division and Python's CRC functions. Both tests draw
 * the same pseudo-random buffers, so a disagreement in one can be compared with the other. The
 * Python test passes the buffers through files in a temporary folder and reads one line of results
 * per buffer.
 */
#include "debugger/flashloader/Crc16Xmodem.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The register shifted one bit at a time, as the polynomial division is written on paper.
std::uint16_t BitwiseCrc(const std::vector<std::uint8_t>& data) {
    std::uint16_t crc = 0;
    for (std::uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            // The message bit, highest first, is folded into the register's top bit, so no 16 zero
            // bits need appending to the data. For the single byte 0x01 the first seven steps
            // leave 0, and the last gives 0x1021.
            const bool top = ((crc >> 15) ^ (byte >> bit)) & 1;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (top) crc ^= 0x1021;
        }
    }
    return crc;
}

std::vector<std::vector<std::uint8_t>> RandomBuffers() {
    // The fixed seed makes each call return identical buffers, so a failure repeats.
    std::mt19937 random(20261219);
    std::vector<std::vector<std::uint8_t>> buffers;
    for (std::size_t size : {1, 2, 3, 7, 64, 255, 256, 1000, 4096}) {
        std::vector<std::uint8_t> buffer(size);
        for (std::uint8_t& b : buffer) b = static_cast<std::uint8_t>(random());
        buffers.push_back(buffer);
    }
    return buffers;
}

std::uint16_t Crc(const std::vector<std::uint8_t>& data) { return Crc16Xmodem(data.data(), data.size()); }

TEST(Crc16Xmodem, GivesTheCheckValueAndMatchesTheBitwiseDivision) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
    EXPECT_EQ(Crc16Xmodem(nullptr, 0), 0);
    EXPECT_EQ(Crc({0xFF, 0xFF}), BitwiseCrc({0xFF, 0xFF}));
    for (const auto& buffer : RandomBuffers()) EXPECT_EQ(Crc(buffer), BitwiseCrc(buffer)) << buffer.size();
}

// Python's own CRC-CCITT (binascii.crc_hqx with a zero start is this CRC), and the crcmod
// package's "xmodem" where it is installed.
TEST(Crc16Xmodem, MatchesPython) {
    char folder[] = "/tmp/crc16XXXXXX";
    // mkdtemp fills in the X's in place, which is why the template is a writable array.
    const std::filesystem::path dir = ::mkdtemp(folder);
    const auto buffers = RandomBuffers();
    std::string command = "python3 -c '"
                          "import sys, binascii\n"
                          "try:\n"
                          "    import crcmod.predefined\n"
                          "    other = crcmod.predefined.mkCrcFun(\"xmodem\")\n"
                          "except ImportError:\n"
                          "    other = lambda d: binascii.crc_hqx(d, 0)\n"
                          "for p in sys.argv[1:]:\n"
                          "    d = open(p, \"rb\").read()\n"
                          "    print(binascii.crc_hqx(d, 0), other(d))\n"
                          "'";
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const std::string path = (dir / std::to_string(i)).string();
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before Python opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffers[i].data()), static_cast<std::streamsize>(buffers[i].size()));
        command += " " + path;
    }
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
        EXPECT_EQ(::pclose(pipe), 0);
    }
    // The folder goes before the results are parsed, because a failing ASSERT_TRUE leaves the test
    // at once.
    std::filesystem::remove_all(dir);
    std::istringstream lines(output);
    for (const auto& buffer : buffers) {
        unsigned hqx = 0, other = 0;
        ASSERT_TRUE(lines >> hqx >> other) << output;
        EXPECT_EQ(Crc(buffer), hqx) << buffer.size();
        EXPECT_EQ(Crc(buffer), other) << buffer.size();
    }
}

}  // namespace
