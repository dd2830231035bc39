/*
 * Tests how CConfiguration decides whether the last login was the administrator. The stored text
 * goes in through lastEl1, and the tests check both the return value of isLastLoginAdmin() and the
 * lastLoginIsAdmin member it updates. Two helpers make cipher texts under the fallback key and
 * under a key that must not decipher, next to what encryptText() produces.
 */
#include <gtest/gtest.h>

#include "CipherKeys.h"
#include "Configuration.h"
#include "ConfigurationKeys.h"
#include "TextCipher.h"

namespace configuration_login_test {

namespace {

QString underFallbackKey(const QString &plain)
{
    CTextCipher cipher(cipherkeys::textFallbackKey());
    return cipher.encryptToString(plain);
}

QString underForeignKey(const QString &plain)
{
    CTextCipher cipher(0x1122334455667788ULL);
    return cipher.encryptToString(plain);
}

} // namespace

TEST(LastLogin, BuiltInDefaultIsTheEncipheredAdminName)
{
    for (const SettingKey &key : settingKeys()) {
        if (qstrcmp(key.key, "LAST_EL1") != 0)
            continue;
        const QString text = settingLoadDefault(key).toString();
        EXPECT_EQ(text.size(), 16);
        EXPECT_TRUE(isEncryptedText(text));
        EXPECT_EQ(decryptText(text), QStringLiteral("admin"));
    }
    CConfiguration config;
    EXPECT_TRUE(config.isLastLoginAdmin());
    EXPECT_TRUE(config.lastLoginIsAdmin);
}

TEST(LastLogin, ComparesTheDecipheredNameExactly)
{
    struct Case {
        QString stored;
        bool admin;
    };
    const Case cases[] = {
        {encryptText(QStringLiteral("admin")), true},
        {underFallbackKey(QStringLiteral("admin")), true},
        {QStringLiteral("admin"), true},  // not enciphered: the text itself
        {encryptText(QStringLiteral("Admin")), false},
        {encryptText(QStringLiteral("admin ")), false},
        {encryptText(QStringLiteral("operator")), false},
        {underForeignKey(QStringLiteral("admin")), false},  // fails to decipher
        {QString(), false},
        {QStringLiteral("!!not base64!!"), false},
    };
    CConfiguration config;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        config.lastEl1 = c.stored;
        // Start from the opposite of the expected outcome, so a call that returns the right value
        // but leaves the member alone still fails.
        config.lastLoginIsAdmin = !c.admin;
        EXPECT_EQ(config.isLastLoginAdmin(), c.admin);
        EXPECT_EQ(config.lastLoginIsAdmin, c.admin);
    }
}

TEST(LastLogin, KbMarloEditionKeepsTheStoredOutcome)
{
    CConfiguration config;
    config.editionCode = 820;
    config.lastEl1 = encryptText(QStringLiteral("admin"));
    // For edition code 820 the call ignores the name and returns the member as it stands: false
    // here although the name is admin, true below although it is operator.
    EXPECT_FALSE(config.isLastLoginAdmin());
    config.lastLoginIsAdmin = true;
    config.lastEl1 = encryptText(QStringLiteral("operator"));
    EXPECT_TRUE(config.isLastLoginAdmin());
}

} // namespace configuration_login_test
