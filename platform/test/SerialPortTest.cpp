/*
 * Exercises the serial port against a pseudo terminal, so no hardware is needed. The port opens
 * the slave path while the test reads and writes at the other end. In each test the terminal is
 * declared before the port and so outlives it. The tests cover device naming, unaltered bytes,
 * waiting without load, exclusive use and the accepted line settings.
 */
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using platform::PseudoTerminal;
using platform::SerialPort;

std::unique_ptr<PseudoTerminal> Line() {
    std::string error;
    auto pty = PseudoTerminal::Open(error);
    EXPECT_TRUE(pty) << error;
    return pty;
}

double CpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    // User and system time of the whole process are added, with microseconds scaled to seconds.
    return use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

TEST(SerialPort, ComNIsTheDeviceTheEnvironmentNamesElseTheNthSystemPort) {
    ::unsetenv("NORVIK_COM3");
    // COM numbers start at 1 and ttyS numbers at 0, so COM3 is ttyS2.
    EXPECT_EQ(SerialPort::DevicePath(3), "/dev/ttyS2");
    ::setenv("NORVIK_COM3", "/dev/pts/77", 1);
    EXPECT_EQ(SerialPort::DevicePath(3), "/dev/pts/77");
    ::unsetenv("NORVIK_COM3");
}

TEST(SerialPort, BytesCrossTheLineBothWays) {
    auto pty = Line();
    SerialPort::OpenError error;
    auto port = SerialPort::OpenDevice(pty->SlavePath(), 2048, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->SetDataFormat(19200, 'N', 8, 2));
    ASSERT_TRUE(port->SetHandshake(SerialPort::Handshake::None));
    // Bytes a terminal in its usual mode could change or swallow: line feed, carriage return, and
    // the flow control characters 0x11 and 0x13.
    const std::uint8_t out[] = {0x00, 0x3A, 0xFF, 0x0A, 0x0D, 0x11, 0x13};
    EXPECT_EQ(port->Put(out, sizeof out), sizeof out);
    std::uint8_t got[16] = {};
    std::size_t n = 0;
    // A read may deliver only part of the bytes, so they are collected until complete. A read that
    // brings nothing within its second fails the test instead of looping forever.
    while (n < sizeof out) {
        const std::size_t more = pty->Read(got + n, sizeof got - n, 1000);
        ASSERT_GT(more, 0u);
        n += more;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + n), std::vector<std::uint8_t>(out, out + sizeof out));
    // Raw both ways: no byte is translated or eaten on the way in either.
    ASSERT_TRUE(pty->Write(out, sizeof out));
    ASSERT_TRUE(port->WaitReadable(1000));
    for (std::uint8_t expected : out) {
        ASSERT_TRUE(port->WaitReadable(1000));
        // The byte 0xFF must come back as 255, distinct from the -1 that means no data.
        EXPECT_EQ(port->GetChar(), expected);
    }
    EXPECT_EQ(port->GetChar(), -1);
    EXPECT_EQ(port->RxCount(), 0u);
}

TEST(SerialPort, WaitingSleepsInsteadOfSpinning) {
    auto pty = Line();
    SerialPort::OpenError error;
    auto port = SerialPort::OpenDevice(pty->SlavePath(), 2048, error);
    ASSERT_TRUE(port);
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port->WaitReadable(300));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Slightly under the 300 ms asked for, to allow for timer rounding.
    EXPECT_GE(elapsed, 0.29);
    EXPECT_LT(elapsed, 1.0);
    // A busy loop would use about 0.3 seconds of processor time here.
    EXPECT_LT(CpuSeconds() - cpu, 0.05);
}

TEST(SerialPort, ASecondUserIsToldThePortIsInUse) {
    auto pty = Line();
    SerialPort::OpenError error;
    auto first = SerialPort::OpenDevice(pty->SlavePath(), 2048, error);
    ASSERT_TRUE(first);
    EXPECT_FALSE(SerialPort::OpenDevice(pty->SlavePath(), 2048, error));
    EXPECT_EQ(error, SerialPort::OpenError::InUse);
    // Destroying the first port must release the device, or the next open would fail as in use.
    first.reset();
    EXPECT_TRUE(SerialPort::OpenDevice(pty->SlavePath(), 2048, error));

    EXPECT_FALSE(SerialPort::OpenDevice("/dev/no-such-port", 2048, error));
    EXPECT_EQ(error, SerialPort::OpenError::NotFound);
    // A regular file is no port.
    EXPECT_FALSE(SerialPort::OpenDevice("/proc/self/status", 2048, error));
    EXPECT_EQ(error, SerialPort::OpenError::NotFound);
}

TEST(SerialPort, DataFormatsAndHandshakesTheLinkOffersAreTaken) {
    auto pty = Line();
    SerialPort::OpenError error;
    auto port = SerialPort::OpenDevice(pty->SlavePath(), 2048, error);
    ASSERT_TRUE(port);
    // The list includes 14400 and 28800, for which Linux termios has no speed constant of its own.
    for (long baud : {300L, 600L, 1200L, 2400L, 4800L, 9600L, 14400L, 19200L, 28800L, 38400L, 57600L, 115200L})
        EXPECT_TRUE(port->SetDataFormat(baud, 'E', 7, 1)) << baud;
    for (char parity : {'N', 'E', 'O', 'M', 'S'}) EXPECT_TRUE(port->SetDataFormat(9600, parity, 8, 2)) << parity;
    // Each of these four calls has one value the port must refuse: the rate, the parity, the data
    // bits, then the stop bits.
    EXPECT_FALSE(port->SetDataFormat(12345, 'N', 8, 1));
    EXPECT_FALSE(port->SetDataFormat(9600, 'X', 8, 1));
    EXPECT_FALSE(port->SetDataFormat(9600, 'N', 6, 1));
    EXPECT_FALSE(port->SetDataFormat(9600, 'N', 8, 3));
    for (auto h : {SerialPort::Handshake::RtsCts, SerialPort::Handshake::XonXoff, SerialPort::Handshake::None}) {
        EXPECT_TRUE(port->SetHandshake(h));
        EXPECT_EQ(port->GetHandshake(), h);
    }
}

}  // namespace
