#include <gtest/gtest.h>

#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/test/OptionTestSupport.h"

namespace {

class Handler : public COHConf::buttonHandler {
public:
    explicit Handler(std::string text) : text_(std::move(text)) {}
    void Handle(std::string& text, COHOptionMediator&) override { text = text_; }

private:
    std::string text_;
};

TEST(COHButtonKinds, ButtonsAndHandlers)
{
    COHConf::EditB twoControls("Lib", 0, {1, 2}, COHSwitch("-l"), "", "", 1, "Lib", 4, "Library Files (*.r18) | *.r18||");
    EXPECT_EQ(twoControls.Desc().BrowseControlId(), 0);
    EXPECT_EQ(twoControls.Desc().Browse().filter, "Library Files (*.r18) | *.r18||");

    COHConf::EditButton three("Out", 0, {10, 11, 12}, COHSwitch("-o"), "a", "a", 1, "d18", 0, "Output | *.d18||");
    // The pair holds the button's control id and the id after it, or 0 when there is no fourth
    // control: {12, 0} here, {22, 23} for the four controls below.
    EXPECT_EQ(three.Desc().Buttons(), (std::vector<std::pair<int, int>>{{12, 0}}));
    ASSERT_NE(three.Desc().FindHandler(12), nullptr);
    EXPECT_EQ(three.Desc().FindHandler(12)->iconId, 0);

    COHConf::EditButton plain("Plain", 0, {20, 21, 22, 23}, COHSwitch("-p"), "", "");
    EXPECT_EQ(plain.Desc().FindHandler(22), nullptr);
    Handler first("first");
    Handler second("second");
    auto& descriptor = const_cast<COHEditButtonDescriptor&>(plain.Desc());
    descriptor.SetButtonHandler(22, &first, 5);
    // Setting a handler for an id that already has one replaces it, so Buttons() still lists 22
    // once.
    descriptor.SetButtonHandler(22, &second, 0);
    EXPECT_EQ(plain.Desc().FindHandler(22)->handler, &second);
    EXPECT_EQ(plain.Desc().Buttons(), (std::vector<std::pair<int, int>>{{22, 23}}));

    TestOptionSet set;
    std::unique_ptr<COHOption> option(plain.Descriptor()->NewOption(false));
    EXPECT_NE(dynamic_cast<COHEditButtonOption*>(option.get()), nullptr);
    // Clone must keep the derived option type, not just the base.
    std::unique_ptr<COHOption> copy(option->Clone());
    EXPECT_NE(dynamic_cast<COHEditButtonOption*>(copy.get()), nullptr);
}

class Menu : public COHEditMenuSource {
public:
    void ValueForCommand(std::string& value, unsigned command) override { value = "k" + std::to_string(command); }
    bool IsValidValue(const std::string& value, COHOptionMediator&) override { return value.starts_with("k"); }
    void ReplacementValue(std::string& out, const std::string&, COHOptionMediator&) override { out = "k0\tdefault"; }
    void DisplayText(std::string& out, const std::string& value) override { out = "x"; }
};

class LogRecorder : public IfLogServer {
public:
    void Log(const Entry& entry) override { lines.push_back(entry.Text()); }
    std::vector<std::string> lines;
};

TEST(COHButtonKinds, MenuValuesAreReplacedWhenNoLongerValid)
{
    Menu menu;
    COHConf::EditMenu device("Device", 0, {30, 31, 32}, COHSwitch(), "", "", &menu, 1);
    TestOptionSet set;
    COHOption* option = set.Add(device.Descriptor());
    std::string text;
    device.ValueRef(set) = "k\td";
    option->GetText(text);
    // GetText adds a tab and the source's DisplayText to the stored value, so "k\td" becomes
    // "k\td\tx".
    EXPECT_EQ(text, "k\td\tx");

    LogRecorder log;
    EXPECT_FALSE(option->Update(set));
    // An empty value fails the "k" prefix test and is replaced without a log line; the non-empty
    // "old" below is replaced too, but logs the old text and then the new one.
    device.ValueRef(set) = "";
    EXPECT_TRUE(option->Update(set));
    EXPECT_EQ(device.ValueRef(set), "k0\tdefault");
    EXPECT_TRUE(log.lines.empty());
    device.ValueRef(set) = "old\tOld device";
    EXPECT_TRUE(option->Update(set));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("Old device"), std::string::npos);
    EXPECT_NE(log.lines[1].find("default"), std::string::npos);
    // Only the two updates that changed the value notified the set; the first, on a valid value,
    // did not.
    EXPECT_EQ(set.notified.size(), 2u);
    COHArgList args;
    EXPECT_EQ(option->AppendArgs(args, set), 0);
}

}  // namespace
