/*
 * Checks that sealed text opens again with the same key file and with no other, and that damaged
 * text opens as an empty string. The key lives in the folder that UserConfigFolder derives from
 * the environment, so switching XDG_CONFIG_HOME switches keys. HOME and XDG_CONFIG_HOME must both
 * be set before these tests run, because their values go straight into strings. Tests that change
 * the variable put it back at the end.
 */
#include "platform/core/config_folder.h"
#include "platform/core/data_protection.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace platform;

TEST(DataProtection, RoundTripWithAPrivateKeyFile)
{
    // Holds a two-byte UTF-8 letter, a blank and '=', which must all survive the round trip.
    const std::string secret = "s3cr\xC3\xA9t pass=word";
    std::string sealed;
    ASSERT_TRUE(ProtectText(secret, sealed));
    EXPECT_TRUE(IsProtectedText(sealed));
    EXPECT_EQ(sealed.find("s3cr"), std::string::npos);
    EXPECT_EQ(UnprotectText(sealed), secret);

    std::string again;
    ASSERT_TRUE(ProtectText(secret, again));
    EXPECT_NE(again, sealed) << "every sealing takes a fresh nonce";
    EXPECT_EQ(UnprotectText(again), secret);

    const std::string keyFile = UserConfigFolder() + "secret.key";
    EXPECT_EQ(keyFile.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << keyFile;
    struct stat st {};
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(DataProtection, PlainAndDamagedTexts)
{
    // Text that was never sealed comes back unchanged, unlike damaged sealed text.
    EXPECT_EQ(UnprotectText("plain password"), "plain password");
    EXPECT_EQ(UnprotectText(""), "");
    std::string sealed;
    ASSERT_TRUE(ProtectText("", sealed));
    EXPECT_EQ(sealed, "") << "no password stays no password";

    ASSERT_TRUE(ProtectText("owner", sealed));
    std::string tampered = sealed;
    // Choosing between A and B guarantees that the character really changes.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(UnprotectText(tampered), "");
    EXPECT_EQ(UnprotectText(sealed.substr(0, sealed.size() / 2)), "");
    EXPECT_EQ(UnprotectText(sealed + "!!"), "");
}

TEST(DataProtection, AnotherUsersKeyCannotOpenIt)
{
    std::string sealed;
    ASSERT_TRUE(ProtectText("owner", sealed));
    const std::string other = std::string(std::getenv("HOME")) + "/other-config";
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    EXPECT_EQ(UnprotectText(sealed), "") << "without a key nothing opens";
    struct stat st {};
    EXPECT_NE(stat((other + "/tessaline/secret.key").c_str(), &st), 0) << "opening never makes a key";
    std::string sealedThere;
    // Sealing here succeeds with the other folder's key, so the next failure comes from a wrong
    // key and not from an absent one.
    ASSERT_TRUE(ProtectText("x", sealedThere));
    EXPECT_EQ(UnprotectText(sealed), "");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(UnprotectText(sealed), "owner");
}

TEST(DataProtection, ConfigFolderFollowsTheEnvironment)
{
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(UserConfigFolder(), "/x/conf/tessaline/");
    // A relative value is ignored in favour of .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(UserConfigFolder(), std::string(std::getenv("HOME")) + "/.config/tessaline/");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
