/*
 * Checks the serial port layer on a pseudo-terminal that the test itself reads and writes, with no
 * pod behind it. The tests go from parsing the set-up text, through the check against the
 * permitted choices at Open, to timed reads, buffered writes, waiting for silence and a stalled
 * transmitter. PodLine has to exist before a link opens, since it names the terminal that COM1
 * stands for. Refusals arrive as fatal errors, whose texts FatalText returns.
 */
#include "debugger/emulator/SerialPortLink.h"

#include <chrono>
#include <gtest/gtest.h>

#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/test/PodLine.h"

namespace {

using emutest::PodLine;
using emutest::ScriptedReporter;

using emutest::Fatal;
using emutest::FatalText;

// Fields left out keep their presets: "COM2:9600,e,7" still gets 2 stop bits and handshake 1.
// Letters count the same in either case, so n gives N and XonXoff gives 3. COM5 is well formed but
// not a valid port, while COMx is a syntax error.
TEST(SerialPortLink, SetUpTextsAreParsedOverThePresets) {
    struct Case {
        std::string text;
        PortSettings expected;
        const char* error;
    };
    const std::string longWord(1000, 'x');
    const Case cases[] = {
        {"COM3", {3, 19200, 'N', 8, 2, 1}, nullptr},
        {"COM1:115200,n,8,1,rtscts", {1, 115200, 'N', 8, 1, 2}, nullptr},
        {"COM2:9600,e,7", {2, 9600, 'E', 7, 2, 1}, nullptr},
        {"COM4:300,O,8,2,XonXoff", {4, 300, 'O', 8, 2, 3}, nullptr},
        {"COM5", {}, "Invalid COM port selected"},
        {"COM0:9600", {}, "Invalid COM port selected"},
        {"COM1:9600,N,8,1," + longWord, {}, "Invalid handshaking selected"},
        {"COM1:9600,N,8,1,hardware", {}, "Invalid handshaking selected"},
        {"LPT1", {}, "Syntax error in port parameters"},
        {"", {}, "Syntax error in port parameters"},
        {"COMx", {}, "Syntax error in port parameters"},
    };
    for (const Case& c : cases) {
        // New settings for each case, so that no value carries over from the one before.
        PortSettings s;
        const std::string error = FatalText([&] { SerialPortLink::ParseSetup(c.text, s); });
        if (c.error) {
            EXPECT_EQ(error, Fatal(c.error)) << c.text.substr(0, 40);
            continue;
        }
        EXPECT_EQ(error, "") << c.text;
        EXPECT_EQ(s.port, c.expected.port) << c.text;
        EXPECT_EQ(s.baud, c.expected.baud) << c.text;
        EXPECT_EQ(s.parity, c.expected.parity) << c.text;
        EXPECT_EQ(s.dataBits, c.expected.dataBits) << c.text;
        EXPECT_EQ(s.stopBits, c.expected.stopBits) << c.text;
        EXPECT_EQ(s.handshake, c.expected.handshake) << c.text;
    }
}

PortChoices Choices() {
    PortChoices c;
    c.ports = {1, 2, 3, 4};
    c.bauds = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
    c.parities = "NEOMS";
    c.dataBits = {7, 8};
    c.stopBits = {1, 2};
    c.handshakes = {1, 2, 3};
    return c;
}

// These texts have the right form; their values are what Choices() does not contain. A refused
// Open leaves bit 2 set in the state.
TEST(SerialPortLink, SettingsOutsideTheChoicesAreRefusedAtOpen) {
    PodLine line(false);
    const std::pair<const char*, const char*> cases[] = {
        {"COM1:12345", "Invalid baudrate selected"},
        {"COM1:9600,X", "Invalid parity selected"},
        {"COM1:9600,N,6", "Invalid number of data bits selected"},
        {"COM1:9600,N,8,3", "Invalid number of stop bits selected"},
    };
    for (const auto& [text, error] : cases) {
        SerialPortLink link;
        link.SetChoices(Choices(), "");
        PortSettings s;
        EXPECT_EQ(FatalText([&] { link.Open(text, s); }), Fatal(error)) << text;
        EXPECT_EQ(link.State() & 2, 2) << text;
    }
}

TEST(SerialPortLink, ASecondSessionOnThePortIsRefused) {
    PodLine line(false);
    SerialPortLink first, second;
    first.SetChoices(Choices(), "");
    second.SetChoices(Choices(), "");
    PortSettings s1, s2;
    EXPECT_EQ(FatalText([&] { first.Open("COM1", s1); }), "");
    EXPECT_EQ(first.State(), 1);
    EXPECT_EQ(FatalText([&] { second.Open("COM1", s2); }), Fatal("COM port already in use"));
    ::setenv("NORVIK_COM1", "/dev/no-such-port", 1);
    // The variable now names a missing device, so this attempt fails with a different text from
    // that of a port in use. The first link is already open and not affected.
    SerialPortLink third;
    third.SetChoices(Choices(), "");
    EXPECT_EQ(FatalText([&] { third.Open("COM1", s2); }), Fatal("Can not open COM port"));
    first.Close();
    EXPECT_EQ(first.State(), 0);
}

TEST(SerialPortLink, ReadsTimeOutWithoutErrorAndBytesPassInOrder) {
    PodLine line(false);
    SerialPortLink link;
    link.SetChoices(Choices(), "");
    PortSettings s;
    link.Open("COM1", s);
    // The result is 500, not the 200 being set.
    EXPECT_EQ(link.SetReadTimeout(200), 500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ReadByte(), SerialPortLink::kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    // 0xFE has its top bit set, so it would show if a byte were read as a negative number.
    line.Feed("\x01\xfe");
    EXPECT_EQ(link.ReadByte(), 0x01);
    EXPECT_EQ(link.ReadByte(), 0xFE);
    // Bytes that come while earlier ones wait to be taken: every byte, in order, then the time-out.
    std::string burst(6000, '\0');
    // Steps of 7 modulo 256 run through all 256 byte values before repeating, so a lost or swapped
    // byte shows up at its index.
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>(i * 7);
    line.Feed(burst.substr(0, 3000));
    for (std::size_t i = 0; i < burst.size(); ++i) {
        if (i == 1) {
            // The second half arrives while 2999 bytes of the first are still untaken.
            line.Feed(burst.substr(3000));
            EXPECT_EQ(link.Poll(), 1);
        }
        ASSERT_EQ(link.ReadByte(), static_cast<std::uint8_t>(burst[i])) << i;
    }
    EXPECT_EQ(link.Poll(), 0);
    EXPECT_EQ(link.ReadByte(), SerialPortLink::kTimedOut);

    // Buffered bytes go out only on a flush; a block larger than the buffer goes out whole.
    link.PutBlock(reinterpret_cast<const std::uint8_t*>("ab"), 2);
    std::uint8_t got[8192];
    EXPECT_EQ(line.Line().Read(got, sizeof got, 50), 0u);
    std::vector<std::uint8_t> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
    // The two bytes put earlier go out ahead of the block, which makes 2 + 5000 = 5002 bytes in
    // all.
    link.WriteBlock(big.data(), big.size());
    std::vector<std::uint8_t> all;
    while (all.size() < 5002) {
        // The terminal may deliver the data in pieces, so they are collected. A full second
        // without a byte fails the test instead of looping forever.
        const std::size_t n = line.Line().Read(got, sizeof got, 1000);
        ASSERT_GT(n, 0u);
        all.insert(all.end(), got, got + n);
    }
    EXPECT_EQ(all[0], 'a');
    EXPECT_EQ(std::vector<std::uint8_t>(all.begin() + 2, all.end()), big);
}

TEST(SerialPortLink, WaitingForSilenceDiscardsAndGivesUpOnEndlessInput) {
    PodLine line(false);
    SerialPortLink link;
    link.SetChoices(Choices(), "");
    PortSettings s;
    link.Open("COM1", s);
    line.Feed("garbage");
    EXPECT_EQ(link.ReadByte(), 'g');
    // What the read took from the port beyond its byte is thrown away too.
    link.WaitForSilence(50, 2000);
    EXPECT_EQ(link.Poll(), 0);
    line.Feed("n");
    EXPECT_EQ(link.ReadByte(), 'n');

    std::atomic<bool> stop{false};
    // Sends eight bytes about every millisecond, so 100 ms of silence never come and the wait has
    // to end by its 300 ms limit.
    std::thread flood([&] {
        while (!stop) {
            line.Feed("xxxxxxxx");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FatalText([&] { link.WaitForSilence(100, 300); }), Fatal("Timeout when waiting for silence"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Drain what the flood left, so that its last write returns.
    stop = true;
    link.SetReadTimeout(50);
    // The flood thread may be stuck in a write to a full terminal. Reading until 50 ms pass
    // without a byte makes room, so that the join below can finish.
    while (link.ReadByte() != SerialPortLink::kTimedOut) {
    }
    flood.join();
}

}  // namespace

namespace {

TEST(SerialPortLink, AStalledTransmitterEndsAfterThreeSecondsOrAsksWithHandshaking) {
    PodLine line(false);
    // A megabyte is more than the terminal takes while nobody reads, so the transmitter is bound
    // to stall.
    std::vector<std::uint8_t> big(1 << 20, 0x55);
    {
        SerialPortLink link;
        link.SetChoices(Choices(), "");
        PortSettings s;
        link.Open("COM1", s);
        const auto start = std::chrono::steady_clock::now();
        // The presets have handshake 1, and the stall ends in the error without a box.
        EXPECT_EQ(FatalText([&] { link.WriteBlock(big.data(), big.size()); }), Fatal("Transmission timed out"));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
        link.Close();
    }
    std::uint8_t drain[65536];
    // Takes out what the first attempt left in the terminal, so that the second link starts on an
    // empty one.
    while (line.Line().Read(drain, sizeof drain, 50) > 0) {
    }
    SerialPortLink link;
    link.SetChoices(Choices(), "");
    PortSettings s;
    link.Open("COM1:19200,N,8,2,XONXOFF", s);
    // With XONXOFF the link asks before it gives up. Abort turns the question into a fatal error
    // with the same text, without the spaces around it.
    ScriptedReporter reporter({platform::Reporter::Answer::Abort});
    platform::ScopedReporter scope(reporter);
    EXPECT_EQ(FatalText([&] { link.WriteBlock(big.data(), big.size()); }), Fatal("XON handshaking character not received"));
    EXPECT_EQ(reporter.texts, std::vector<std::string>{" XON handshaking character not received "});
    link.Close();
}

}  // namespace
