/*
 * Checks how settings saved at numbered levels are found again: a restore begins at the storage's
 * current level and goes on to higher numbers until a level has the value. It also covers levels
 * that have no node to hold a value, and the lifetime of a node published by name.
 */
#include <gtest/gtest.h>

#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfStorage.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

TEST(IfContentStorage, RestoreLooksFromTheStartLevelUp)
{
    PxXmlTree layout("Desktop");
    PxXmlNode window = layout.Root().NewChild("Window");
    window.SetValue("Identity", "Editor1");
    PxXmlNode second = layout.Root().NewChild("Content");
    second.NewChild("Editor");

    IfContentStorage::IdentityRoot().GetChild("Editor1");
    IfContentStorage storage("Editor", window, second, 1);
    storage.Save(1, "width", 10);
    storage.Save(2, "width", 20);
    storage.Save(3, "width", 30);
    storage.Save(3, "name", std::string("three"));
    storage.Save(2, "big", int64_t(1) << 40);

    int width = 0;
    EXPECT_TRUE(storage.Restore("width", width, -1));
    EXPECT_EQ(width, 10);
    // From level 2 on, the 10 saved at level 1 is passed over and 20 is found; "name" exists just
    // at level 3 and is still reached.
    storage.SetMode(2);
    EXPECT_TRUE(storage.Restore("width", width, -1));
    EXPECT_EQ(width, 20);
    std::string name;
    EXPECT_TRUE(storage.Restore("name", name, "none"));
    EXPECT_EQ(name, "three");
    int64_t big = 0;
    EXPECT_TRUE(storage.Restore("big", big, 0));
    EXPECT_EQ(big, int64_t(1) << 40);
    bool flag = true;
    EXPECT_FALSE(storage.Restore("missing", flag, false));
    EXPECT_FALSE(flag);

    PxXmlNode node;
    EXPECT_FALSE(storage.GetXmlNode(1, node));
    // The answer and the node are separate results: level 4 gives true with a null node, so a
    // caller must test the node too.
    EXPECT_TRUE(storage.GetXmlNode(4, node));
    EXPECT_TRUE(node.IsNull());
    EXPECT_TRUE(storage.GetXmlNode(2, node));
    EXPECT_EQ(node.Name(), "Session");
}

TEST(IfContentStorage, LevelsWithoutNodes)
{
    PxXmlTree layout("Desktop");
    PxXmlNode window = layout.Root().NewChild("Window");
    IfContentStorage storage("Missing", window, layout.Root(), 1);
    EXPECT_TRUE(storage.Save(1, "x", 1));
    EXPECT_TRUE(storage.Save(3, "x", 3));
    int x = 0;
    // Both saves answered true although nothing was kept, so the restore fails and sets the
    // default 7.
    EXPECT_FALSE(storage.Restore("x", x, 7));
    EXPECT_EQ(x, 7);
}

TEST(IfStorage, PublishesANodeWhileItLives)
{
    PxXmlTree tree("Root");
    {
        IfStorage published("Shared", tree.Root());
        EXPECT_EQ(IfStorage::GetStorage("Shared"), tree.Root());
    }
    EXPECT_TRUE(IfStorage::GetStorage("Shared").IsNull());
}

}  // namespace
