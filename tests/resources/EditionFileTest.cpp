/*
 * Runs the edition file maker as a separate process and checks the file it leaves behind. What it
 * writes is read back twice, by the program's own cipher functions and by a Python script given
 * the same keys, so a mistake shared by the C++ writer and reader would still show. The tests
 * cover good codes, the file made by the build, deliberately broken forms and bad arguments. Apart
 * from the build's file, each test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include "CipherKeys.h"
#include "TestSupport.h"
#include "TextCipher.h"

#include <QFile>
#include <QTemporaryDir>

namespace edition_file_test {

namespace {

testsupport::ProcessResult makeEditionFile(const QStringList &arguments)
{
    return testsupport::runProcess(QStringLiteral(OPLAYER_MAKE_EDITION_FILE), arguments);
}

// A file that cannot be opened gives the same empty text as an empty file, so callers expecting
// emptiness need a second check.
QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Deciphers with the independent Python reader; empty when it refuses.
QString pythonReads(const QString &fileName)
{
    // Both keys go over as bare hexadecimal digits, without a 0x prefix, so the script has to
    // parse them in base 16.
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral(OPLAYER_PYTHON),
        {testsupport::sourceDir() + QStringLiteral("/tests/resources/read_edition_file.py"), fileName,
         QString::number(cipherkeys::textPrimaryKey(), 16), QString::number(cipherkeys::textFallbackKey(), 16)});
    return r.exitCode == 0 ? QString::fromUtf8(r.standardOutput).trimmed() : QString();
}

} // namespace

TEST(EditionFile, EachCodeDeciphersToItsOemText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int code : {0, 10, 70, 200, 210, 215, 250, 300, 810, 820, 850, 860, 12345}) {
        SCOPED_TRACE(code);
        // Every round reuses this name, so the tool must replace the earlier file: a leftover from
        // code 10 would read oem_10 where oem_70 is expected.
        const QString file = dir.filePath(QStringLiteral("orva.dat"));
        const testsupport::ProcessResult r = makeEditionFile({QStringLiteral("--code"), QString::number(code), file});
        ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
        const QString expected = QStringLiteral("oem_%1").arg(code);
        const QString text = readText(file);
        EXPECT_TRUE(isEncryptedText(text));
        EXPECT_EQ(decryptText(text), expected);
        // The -7 is the fallback and matches no code in the list, so getting it back means the
        // file was refused.
        EXPECT_EQ(readEditionCodeFile(file, -7), code);
        EXPECT_EQ(pythonReads(file), expected);
    }
}

// The file placed beside the program carries the configured edition.
TEST(EditionFile, TheBuiltFileCarriesTheConfiguredCode)
{
    const QString expected = QStringLiteral("oem_%1").arg(OPLAYER_EDITION_CODE);
    EXPECT_EQ(decryptText(readText(QStringLiteral(OPLAYER_EDITION_FILE))), expected);
    EXPECT_EQ(pythonReads(QStringLiteral(OPLAYER_EDITION_FILE)), expected);
}

TEST(EditionFile, WritesTheBrokenFormsStartUpMustRefuse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("orva.dat"));

    ASSERT_EQ(makeEditionFile({QStringLiteral("--not-enciphered"), QStringLiteral("200"), file}).exitCode, 0);
    EXPECT_EQ(readText(file), QStringLiteral("oem_200"));
    EXPECT_FALSE(isEncryptedText(readText(file)));
    EXPECT_EQ(readEditionCodeFile(file, -7), -7);
    EXPECT_TRUE(pythonReads(file).isEmpty());

    ASSERT_EQ(makeEditionFile({QStringLiteral("--empty"), file}).exitCode, 0);
    const QString empty = readText(file);
    EXPECT_TRUE(isEncryptedText(empty));
    // The cipher object is used directly because its error state, read after deciphering, tells an
    // empty result from a failed one.
    CTextCipher cipher(cipherkeys::textPrimaryKey());
    EXPECT_TRUE(cipher.decryptToString(empty).isEmpty());
    EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorNoError); // deciphers, to nothing

    // The file from the previous step still exists here, so this run has to delete it.
    ASSERT_EQ(makeEditionFile({QStringLiteral("--missing"), file}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(makeEditionFile({QStringLiteral("--missing"), file}).exitCode, 0); // already gone
}

TEST(EditionFile, RefusesBadArgumentsWithoutWriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("orva.dat"));
    const QStringList cases[] = {
        {QStringLiteral("--code"), QStringLiteral("abc"), file},
        {QStringLiteral("--code"), file},
        {QStringLiteral("--unknown"), file},
        {},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(QLatin1Char(' '))));
        EXPECT_EQ(makeEditionFile(arguments).exitCode, 2);
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace edition_file_test
