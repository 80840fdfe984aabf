/*
 * Checks how command ids, their texts, key names, accelerator tables and host constants are
 * resolved for modules. Two string tables with equal contents stand for two modules, so that only
 * the handle tells them apart. A test acquires a dynamic id for a module's own command number,
 * sends it through lookup or dispatch, and releases it again. Ids, accelerator tables and
 * constants live in process-wide stores, so tests take out what they put in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/resources/ResModuleState.h"
#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

// The first line feed ends the prompt; whatever follows, further line feeds included, is the tip.
constexpr ResStringEntry kTexts[] = {
    {0xD610, "Build the project\nBuild"},
    {0xD611, "Prompt only"},
    {0xD612, "Prompt\nTip\nsecond line"},
};
const ResStringTable gModule(kTexts);
const ResStringTable gOther(kTexts);

TEST(IfCmdResourceString, SplitsAtTheFirstLineFeed)
{
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(IfCmdResourceString(&gModule, 0xD610), Pair("Build the project", "Build"));
    EXPECT_EQ(IfCmdResourceString(&gModule, 0xD611), Pair("Prompt only", ""));
    EXPECT_EQ(IfCmdResourceString(&gModule, 0xD612), Pair("Prompt", "Tip\nsecond line"));
    EXPECT_EQ(IfCmdResourceString(&gModule, 0xD613), Pair());

    // The form without a module finds both the module and its own number from the dynamic id
    // alone.
    const uint32_t id = IfDynamicCmdAcquireID(&gModule, 0xD610);
    EXPECT_EQ(IfCmdResourceString(id), Pair("Build the project", "Build"));
    IfDynamicCmdReleaseID(id);
}

TEST(IfDynamicCmd, ModuleStringsOfDynamicIds)
{
    // Each module's resource helpers find their own string under a dynamic id, and refuse
    // another module's.
    ResModuleState own;
    own.CheckFrameworkVersion(&gModule);
    ResModuleState other;
    other.CheckFrameworkVersion(&gOther);
    const uint32_t id = IfDynamicCmdAcquireID(&gModule, 0xD611);
    // A refused lookup must leave the caller's text as it was, which a recognisable value makes
    // visible.
    std::string text = "untouched";
    EXPECT_TRUE(own.LoadResourceString(id, text));
    EXPECT_EQ(text, "Prompt only");
    text = "untouched";
    EXPECT_FALSE(other.LoadResourceString(id, text));
    EXPECT_EQ(text, "untouched");
    IfDynamicCmdReleaseID(id);
    // Once released, the id no longer leads to a string even in its own module.
    EXPECT_FALSE(own.LoadResourceString(id, text));
}

TEST(IfVirtKeyToString, NamesOfKeys)
{
    struct Case {
        uint16_t key;
        const char* name;
    };
    // Covers the computed ranges at their edges as well as the table: 0x67 - 0x60 gives Num 7, and
    // 0x87 - 0x6F gives F24.
    const Case cases[] = {
        {0x6E, "Num ."}, {0x0C, "Clear"},     {0x03, "Break"},   {0x13, "Pause"},   {0x11, "Ctrl"},
        {0x10, "Shift"}, {0x12, "Alt"},       {0x21, "Page Up"}, {0x2E, "Delete"},  {0x6F, "Num /"},
        {0x90, "Num Lock"}, {0x5D, "Application"}, {0x41, "A"}, {0x37, "7"},       {0x67, "Num 7"},
        {0x70, "F1"},    {0x87, "F24"},       {0xBB, "="},       {0x07, ""},
    };
    for (const Case& c : cases) {
        // The unnamed key 0x07 must come back as an empty text, so old contents have to be
        // cleared.
        std::string text = "stale";
        IfVirtKeyToString(c.key, text);
        EXPECT_EQ(text, c.name) << c.key;
    }
}

// Records the ids it is offered and claims a single one; a null module makes it a target without a
// numbering of its own.
struct Target : IfGlobalCmdTarget {
    Target(ResHandle module, uint32_t accepts) : module_(module), accepts_(accepts) {}
    ResHandle ModuleInstance() const override { return module_; }
    bool OnCmdMsg(uint32_t id) override
    {
        seen.push_back(id);
        return id == accepts_;
    }
    ResHandle module_;
    uint32_t accepts_;
    std::vector<uint32_t> seen;
};

TEST(IfGlobalCmdTarget, ModuleTargetsSeeTheirOwnNumbering)
{
    const uint32_t id = IfDynamicCmdAcquireID(&gModule, 0xD620);
    Target own(&gModule, 0xD620);
    // Neither of these claims anything, since 0 is never dispatched here; they only show which
    // number reached them.
    Target plain(nullptr, 0);
    Target other(&gOther, 0);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(id));
    // The target of the id's module gets 0xD620, translated back from the dynamic id.
    EXPECT_EQ(own.seen, std::vector<uint32_t>{0xD620});
    // Targets in address order: those before `own` saw the id; none after it.
    for (Target* t : {&plain, &other})
        for (uint32_t seen : t->seen)
            EXPECT_EQ(seen, id);
    // An id nobody claims is reported as unhandled, after a target without a module has seen it
    // unchanged.
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(0x9999));
    EXPECT_EQ(plain.seen.back(), 0x9999u);
    IfDynamicCmdReleaseID(id);
}

// Becomes the current manager by being constructed; `accept` decides its answer to both requests.
struct Manager : IfAccelManager {
    bool InstallAccelPart(IfAccelPartImpl& part) override { return accept; }
    bool UninstallAccelPart(IfAccelPartImpl& part) override { return accept; }
    bool accept = true;
};

TEST(IfAccelPartImpl, InstalledFlagFollowsTheManager)
{
    // The table is stored under the other module, while the part below names gModule, so Load has
    // to search further than the part's own module.
    IfGuiResources::AddAccelTable(&gOther, IfResourceKey(uint32_t{7}), {{'B', IfAccel::Ctrl, 0xD610}});
    IfAccelPartImpl part(&gModule, 7, 3);
    EXPECT_FALSE(part.Install());  // no manager yet
    Manager manager;
    manager.accept = false;
    // A manager's refusal leaves the part marked as not installed.
    EXPECT_FALSE(part.Install());
    EXPECT_FALSE(part.IsInstalled());
    manager.accept = true;
    EXPECT_TRUE(part.Install());
    EXPECT_TRUE(part.IsInstalled());
    // Not in its own module: found in the chain, which becomes the part's module.
    auto table = part.Load();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at(0).command, 0xD610u);
    EXPECT_EQ(IfAccelManager::ModuleInstance(part), &gOther);
    EXPECT_TRUE(part.Uninstall());
    EXPECT_FALSE(part.IsInstalled());
    IfAccelPartImpl missing(&gModule, "NoSuchTable", 0);
    EXPECT_EQ(missing.Load(), nullptr);
    // The table store is shared, so a table left behind could be found by later searches.
    IfGuiResources::RemoveModule(&gOther);
}

TEST(IfHostConstLookup, MissingKeyLeavesTheValue)
{
    auto key = static_cast<IfHostConstLookup::Key>(1);
    int value = 42;
    EXPECT_FALSE(IfHostConstLookup::Instance().GetValue(key, &value));
    EXPECT_EQ(value, 42);
    IfHostConstLookup::Instance().SetValue(key, 7);
    EXPECT_TRUE(IfHostConstLookup::Instance().GetValue(key, &value));
    EXPECT_EQ(value, 7);
    // Takes the constant out of the shared lookup again, after which the key counts as missing.
    IfHostConstLookup::Instance().RemoveValue(key);
    EXPECT_FALSE(IfHostConstLookup::Instance().GetValue(key, &value));
}

}  // namespace
