/*
 * Exercises EmulatorLink through a pseudo-terminal named COM1, in most tests with a pod simulator
 * at the other end whose capture of the frames serves as evidence. Session joins the two and opens
 * the link. Where no simulator runs, the test feeds the reply bytes itself, which lets it send
 * wrong sums and unknown banners. Errors that end a session are caught as their fatal texts.
 */
#include "debugger/emulator/EmulatorLink.h"

#include <chrono>
#include <gtest/gtest.h>

#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/test/PodLine.h"

namespace {

using emutest::PodLine;
using emutest::ScriptedReporter;
using A = platform::Reporter::Answer;

// The order of the members matters: line sets up the terminal before link opens COM1 on it, and
// log stands before link because link's callback appends to it. Destruction runs backwards, so the
// link goes first.
struct Session {
    explicit Session(PodSimulator::Options options = {}, bool withPod = true) : line(withPod, std::move(options)) {
        link.Open("COM1", "");
    }
    PodLine line;
    std::vector<std::string> log;
    EmulatorLink link{[this](const std::string& text) { log.push_back(text); }};
};

using emutest::Fatal;
using emutest::FatalText;

// After the leading 00 a frame holds the data length, three header bytes (address and command),
// the data and a check byte that brings the sum to 0 modulo 256. For the fill of 0x0100,
// 05+01+00+04+00+00+04+A5+04 is B7 in hex, so its check is 49.
TEST(EmulatorLink, RequestsAndRepliesOnTheWire) {
    Session s;
    s.link.Identify();
    ASSERT_EQ(s.link.ReadEmulatorText(100, true), 0);
    EXPECT_EQ(s.link.Kind(), EmulatorLink::kVade);
    std::uint8_t block[32];
    ASSERT_EQ(s.link.Fill(0x0100, 4, 0xA5, 4), 0);
    ASSERT_EQ(s.link.ReadBlock32(0x0100, 4, block), 0);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[3], 0xA5);
    EXPECT_EQ(block[4], 0xFF) << "code memory is erased";
    const std::uint8_t code[] = {0xFF, 0xFF};  // two NOPs
    ASSERT_EQ(s.link.WriteBlock(0x0100, code, 2), 0);
    ASSERT_EQ(s.link.WriteControl(0x8004, 0xC4, 2), 0);
    ASSERT_EQ(s.link.SetPc(0x0100), 0);
    EXPECT_EQ(s.link.Step(), 0x0101);
    const std::vector<std::string> wire = s.line.Captured();
    const std::vector<std::string> expected = {
        "< 3B",
        // Identify: length 0, payload 00 00 40, check C0; the banner answers it.
        "> 00 00 00 00 40 C0",
        "< 7E 30 30 56 41 44 45 32 2B 20 70 6F 64 20 73 69 6D 75 6C 61 74 6F 72",
        "< 3B",
        "> 00 05 01 00 04 00 00 04 A5 04 49",
        "< 7C 7C",
        "< 3A 01 00 00 00 00 FF",
        "< 3B",
        "> 00 02 01 00 0C 04 00 ED",
    };
    // The size is asserted first because the next line takes expected.size() elements from the
    // front of wire. That front is compared in order; later frames are looked up wherever they
    // stand.
    ASSERT_GE(wire.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + expected.size()), expected);
    const auto has = [&](const std::string& line) { return std::find(wire.begin(), wire.end(), line) != wire.end(); };
    EXPECT_TRUE(has("> 00 02 01 00 20 FF FF DF")) << "write block";
    EXPECT_TRUE(has("> 00 03 80 04 06 00 C4 02 AD")) << "control write";
    EXPECT_TRUE(has("> 00 02 00 00 05 03 00 F6")) << "step";
    EXPECT_TRUE(has("< 3A 01 01 01 00 00 FD")) << "step reply: PC 0x0101, low byte first";
}

TEST(EmulatorLink, GoRunsUntilAHardwareBreakpointOrTheBreakByte) {
    Session s;
    // 0x100: NOP; 0x101: JR 0x100 (an endless loop through 0x101).
    const std::uint8_t loop[] = {0xFF, 0x8B, 0xFD};
    // The jump at 0x0101 is two bytes long, so its offset FD (-3) counts from 0x0103 and leads
    // back to 0x0100.
    ASSERT_EQ(s.link.WriteBlock(0x0100, loop, sizeof loop), 0);
    ASSERT_EQ(s.link.SetPc(0x0100), 0);
    ASSERT_EQ(s.link.SetBreakpointEntry(0x0101, 0x02, 0x01), 0);
    EXPECT_TRUE(s.line.Pod().HasBreakpoint(0x0101));
    ASSERT_EQ(s.link.Go(), 0);
    std::uint16_t pc = 0;
    ASSERT_EQ(s.link.ReceiveStopReply(pc, false), 0);
    EXPECT_EQ(pc, 0x0101);
    ASSERT_EQ(s.link.SetBreakpointEntry(0x0101, 0x02, 0x02), 0);
    EXPECT_FALSE(s.line.Pod().HasBreakpoint(0x0101));
    ASSERT_EQ(s.link.Go(), 0);
    EXPECT_EQ(s.link.ReceiveStopReply(pc, false), 1) << "still running";
    s.link.SendBreakByte();
    ASSERT_EQ(s.link.ReceiveStopReply(pc, false), 0);
    // Either address of the loop is right, since the break byte can arrive at any point of it.
    EXPECT_TRUE(pc == 0x0100 || pc == 0x0101) << pc;
}

TEST(EmulatorLink, RepliesAreCheckedByLengthSumAndBars) {
    Session s({}, false);
    std::uint8_t header[3], data[8];
    // The size is passed because the reply ends in a zero byte, which a plain C string would lose.
    // In hex 01+10+20+30+9F is 100, so 00 is the right check.
    s.line.Feed(std::string(":\x01\x10\x20\x30\x9F\x00", 7));
    EXPECT_EQ(s.link.ReceiveReply(header, data, 1), 0);
    EXPECT_EQ(header[0], 0x10);
    EXPECT_EQ(data[0], 0x9F);
    s.line.Feed(std::string(":\x01\x10\x20\x30\x9F\x01", 7));
    EXPECT_EQ(s.link.ReceiveReply(header, data, 1), 1);
    // The sum is right here (02+10+20+30+9F+00+FF is 200 in hex), so the refusal comes from the
    // length alone.
    s.line.Feed(std::string(":\x02\x10\x20\x30\x9F\x00\xFF", 8));
    EXPECT_EQ(s.link.ReceiveReply(header, data, 1), 1) << "a length other than the expected one";
    s.line.Feed(std::string("||:\x01\x10\x20\x30\x9F\x00", 9));
    EXPECT_EQ(s.link.ReceiveReply(header, data, 1), 0) << "two bars before the reply";
    s.line.Feed(std::string("|||:\x01\x10\x20\x30\x9F\x00", 10));
    EXPECT_EQ(s.link.ReceiveReply(header, data, 1), 1) << "three bars";
    EXPECT_EQ(s.link.Port().Poll(), 0) << "what followed was purged";
}

TEST(EmulatorLink, PodTextsAndBanners) {
    Session s({}, false);
    // The two digits after the tilde are the message code. In the text the hyphen becomes a space
    // and the bytes 01 and FF become dots, while 7F stays.
    s.line.Feed("~07a-b\x01\x7f\xff");
    ASSERT_EQ(s.link.ReadEmulatorText(50, false), 0);
    EXPECT_EQ(s.link.MessageCode(), 7);
    EXPECT_EQ(s.link.MessageText(), "a b.\x7f.");
    s.line.Feed("~~42" + std::string(600, 'z'));
    ASSERT_EQ(s.link.ReadEmulatorText(50, false), 0);
    EXPECT_EQ(s.link.MessageText(), std::string(511, 'z'));
    // Clears out whatever may remain of the long text, so that the next message is read from its
    // own tilde.
    s.link.Port().WaitForSilence(20, 1000);
    s.line.Feed("~x1");
    EXPECT_EQ(s.link.ReadEmulatorText(50, false), 1);
    EXPECT_EQ(s.link.MessageCode(), -1);
    EXPECT_EQ(s.link.MessageText(), "");
    s.link.Port().WaitForSilence(20, 1000);

    struct Banner {
        const char* text;
        EmulatorLink::PodKind kind;
        bool revivez;
    };
    for (const Banner& b : {Banner{"REVIvez i2000 x", EmulatorLink::kRevivezI2000, true},
                            Banner{"REVIvez i500", EmulatorLink::kRevivezI500, true},
                            Banner{"REVIvez i600", EmulatorLink::kRevivez, true},
                            Banner{"VADE2+ 1.0", EmulatorLink::kVade, false}}) {
        Session b1({}, false);
        b1.line.Feed(std::string("~00") + b.text);
        ASSERT_EQ(b1.link.ReadEmulatorText(50, true), 0) << b.text;
        EXPECT_EQ(b1.link.Kind(), b.kind) << b.text;
        EXPECT_EQ(b1.link.IsRevivez(), b.revivez) << b.text;
        EXPECT_EQ(b1.log.back(), std::string(b.text) + "\n");
    }
    // With true as the second argument, an unknown banner and no banner at all both end in a fatal
    // error rather than a return value.
    for (const char* banner : {"~00ICE 3000", ""}) {
        Session other({}, false);
        other.line.Feed(banner);
        EXPECT_EQ(FatalText([&] { other.link.ReadEmulatorText(50, true); }),
                  Fatal("VADE II+ or REVIvez emulator not found."));
    }
}

TEST(EmulatorLink, GarbledRepliesAndLostAcknowledgementsAreRetried) {
    PodSimulator::Options options;
    options.badChecks = 2;
    options.lostAcks = 2;
    Session s(options);
    // A box would mean the retries did not recover.
    ScriptedReporter reporter({A::No, A::Yes});
    // Should a box come up after all, No and then Yes would end the session instead of asking on.
    platform::ScopedReporter scope(reporter);
    std::uint8_t value = 0;
    ASSERT_EQ(s.link.WriteControl(0x0021, 0xAA, 2), 0);  // its acknowledgement is lost twice
    ASSERT_EQ(s.link.ReadControl(0x0021, value), 0);     // its reply is garbled twice
    EXPECT_EQ(value, 0xAA);
    int attentions = 0;
    for (const std::string& line : s.line.Captured()) attentions += line == "< 3B";
    // Each operation takes three attempts, two spoilt and one good, and the pod sends one 3B per
    // attempt: 3 + 3 = 6.
    EXPECT_EQ(attentions, 6);
    EXPECT_EQ(reporter.texts.size(), 0u);
}

TEST(EmulatorLink, APodThatNeverAnswersEndsInTheBoxAndTheAbortQuestion) {
    PodSimulator::Options options;
    options.silent = true;
    Session s(options);
    // Yes: five more attempts; No, then No to the abort question: the box again; No, Yes: fatal.
    ScriptedReporter reporter({A::Yes, A::No, A::No, A::No, A::Yes});
    platform::ScopedReporter scope(reporter);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FatalText([&] { s.link.WriteControl(0x8004, 0xC4, 2); }), Fatal("Emulator does not respond."));
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string noContact =
        "No contact with the emulator.\nMaybe the emulator needs to be reset.\n\nRetry to make contact ?\n\n"
        "(Pressing NO aborts debug session)";
    const std::string abort = "Are you sure you want to abort\nthis debug session ?";
    // Five attempts come before the first box and five after the Yes. Declining the abort brings
    // the box back without further attempts.
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{noContact, noContact, abort, noContact, abort}));
    // Ten attempts of three half-second waits each.
    EXPECT_GT(took, std::chrono::seconds(14));
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(EmulatorLink, APodResetEndsTheOperationWithItsText) {
    PodSimulator::Options options;
    options.resetTextAt = 1;
    Session s(options);
    s.link.SetOperationText("during memory read");
    std::uint8_t block[32];
    EXPECT_EQ(FatalText([&] { s.link.ReadBlock32(0, 4, block); }), Fatal("during memory read"));
}

TEST(EmulatorLink, ClockAndRunModeWrites) {
    Session s;
    // The divider is 0xFFFF - (count - 1): for 8 that is 0xFFF8, high byte in 0x000B and low byte
    // in 0x000A. Counts out of range are pulled to its ends, 0 to 2 and 5000 to 1000.
    s.link.SetClock(1, 4, 8);
    EXPECT_EQ(s.line.Pod().Control(0x000B), 0xFF);
    EXPECT_EQ(s.line.Pod().Control(0x000A), 0xF8);
    s.link.SetClock(1, 4, 0);
    EXPECT_EQ(s.link.ClockCount(), 2);
    s.link.SetClock(1, 4, 5000);
    EXPECT_EQ(s.link.ClockCount(), 1000);
    EXPECT_EQ(s.line.Pod().Control(0x000A), 0x18);  // 0xFFFF - 999 = 0xFC18

    // Picks the writes to 0x8004 out of the capture. The matched prefix has 19 characters and a
    // space follows, so the five from position 20 are the two data bytes, such as "84 02".
    const auto runControlWrites = [&] {
        std::vector<std::string> writes;
        for (const std::string& line : s.line.Captured())
            if (line.rfind("> 00 03 80 04 06 00", 0) == 0) writes.push_back(line.substr(20, 5));
        return writes;
    };
    const std::size_t before = runControlWrites().size();
    EXPECT_EQ(s.link.SetRunMode(1), 1);
    EXPECT_EQ(s.link.SetRunMode(1), 1);
    const std::vector<std::string> after = runControlWrites();
    // c | 0x80 once, c | 0xA0 each time (clock source 4).
    EXPECT_EQ(std::vector<std::string>(after.begin() + before, after.end()),
              (std::vector<std::string>{"84 02", "A4 02", "A4 02"}));
    EXPECT_EQ(s.link.SetRunMode(7), 1) << "refused: the programmed mode stays";
    EXPECT_EQ(FatalText([&] { s.link.SetClock(3, 4, 8); }), Fatal("Illegal sample source"));
    EXPECT_EQ(FatalText([&] { s.link.SetClock(1, 5, 8); }), Fatal("Illegal clock source"));
}

}  // namespace
