/*
 * Checks lookup and change of an environment block whose names compare without case, while an
 * exact spelling takes precedence.
 */
#include "platform/Environment.h"

#include <gtest/gtest.h>

namespace {

using platform::Environment;

TEST(Environment, LooksUpNamesWithoutCase)
{
    const Environment env({"Path=/usr/bin", "HOME=/home/u", "EMPTY=", "EQ=a=b", "junk"});
    EXPECT_EQ(env.Get("PATH"), "/usr/bin");
    EXPECT_EQ(env.Get("path"), "/usr/bin");
    EXPECT_EQ(env.Get("Home"), "/home/u");
    EXPECT_EQ(env.Get("EMPTY"), "");
    // The entry is split at its first equals sign, so the value keeps the second one.
    EXPECT_EQ(env.Get("EQ"), "a=b");
    EXPECT_EQ(env.Get("junk"), std::nullopt);
    EXPECT_EQ(env.Get("PAT"), std::nullopt);
    // Five strings went in; "junk" has no equals sign and is dropped.
    EXPECT_EQ(env.Entries().size(), 4u);
}

TEST(Environment, ExactCaseWinsOverLooseMatch)
{
    const Environment env({"path=/loose", "PATH=/exact"});
    EXPECT_EQ(env.Get("PATH"), "/exact");
    // Neither entry is spelt "Path", so the first loose match wins.
    EXPECT_EQ(env.Get("Path"), "/loose");
}

TEST(Environment, SetReplacesEveryCaseVariant)
{
    Environment env({"path=/a", "PATH=/b", "X=1"});
    env.Set("Path", "/c");
    // Both old spellings are gone, and the new entry stands at the end.
    EXPECT_EQ(env.Entries(), (std::vector<std::string>{"X=1", "Path=/c"}));
    env.Unset("x");
    EXPECT_EQ(env.Get("X"), std::nullopt);
}

TEST(Environment, ReadsTheProcessEnvironment)
{
    // HOME or PATH is present in every test environment; compare with the C library.
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(platform::GetEnvironmentValue("path"), path);
}

}  // namespace
