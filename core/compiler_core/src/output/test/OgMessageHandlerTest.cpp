/*
 * Checks that a message handler on the console collects diagnostics, sorts them on request and
 * leaves the console when it is deleted. Messages go through the one console instance, as in real
 * use, and the tests read back the end of each stored range.
 */
#include <memory>

#include "core/compiler_core/src/output/OgMessageHandler.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"

namespace {

class OgMessageHandlerTest : public OutputTest {
protected:
    // The start is fixed at entry 1, so only the end of the range can decide the sorted order.
    DiSourceRange Line(std::uint32_t end) { return DiSourceRange(DiSourcePosition(1, 0, &lines_), DiSourcePosition(end, 0, &lines_)); }
    void Warn(std::uint32_t end, const char* text) {
        MsConsole::Instance().Report(MsConsole::Level::Warning, MsMessageId("Og", 9), Line(end), text, nullptr);
    }
    static std::vector<std::uint32_t> Ends(const OgMessageHandler& handler) {
        std::vector<std::uint32_t> ends;
        for (const MsMessage& m : handler.Messages()) ends.push_back(m.Range().End().Entry());
        return ends;
    }

    OneFileSequence lines_;
};

TEST_F(OgMessageHandlerTest, KeepsDiagnosticsOnlyAndSortsThemByTheEndOfTheirRanges) {
    OgMessageHandler handler(MsConsole::Instance());
    Warn(7, "a");
    // This and the output report reach the console as well, but must leave no entry in the
    // handler.
    MsConsole::Instance().SendInformation("not a diagnostic");
    MsConsole::Instance().ReportOutput("a.r18");
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Og", 9), Line(3), "b", nullptr);
    Warn(5, "c");
    // Until it is asked to sort, the handler keeps the order of reporting.
    EXPECT_EQ(Ends(handler), (std::vector<std::uint32_t>{7, 3, 5}));
    handler.SortByPosition();
    EXPECT_EQ(Ends(handler), (std::vector<std::uint32_t>{3, 5, 7}));
    // Later diagnostics join the earlier ones; sorting again puts them in place.
    Warn(4, "d");
    handler.SortByPosition();
    EXPECT_EQ(Ends(handler), (std::vector<std::uint32_t>{3, 4, 5, 7}));
}

TEST_F(OgMessageHandlerTest, ADeletedHandlerIsNoLongerOnTheConsole) {
    auto handler = std::make_unique<OgMessageHandler>(MsConsole::Instance());
    Warn(2, "seen");
    EXPECT_EQ(handler->Messages().size(), 1u);
    handler.reset();
    Warn(2, "after");  // would reach freed memory if the handler were still listed
    Capture probe;
    EXPECT_EQ(MsConsole::Instance().AddListener(&probe), 1u);
    // The probe is a local while the console lives on, so it has to be taken off before the test
    // returns.
    MsConsole::Instance().RemoveListener(&probe);
}

}  // namespace
