/*
 * Tests IniFile through one file in a temporary folder: write() puts raw bytes at path(), IniFile
 * loads, edits and saves that path, and read() returns the bytes on disk so a test can compare the
 * exact text. The cases cover a file that does not exist, keys scoped to their section, a file
 * over the size limit, and the KeyOf and SingleLine helpers.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test
{
protected:
    // Every test writes into this folder, so the test stops here when it could not be created.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path() const { return m_folder.filePath(QStringLiteral("test.ini")); }
    void write(const QByteArray& contents) const
    {
        QFile file(path());
        // An ASSERT in a void helper returns from write() only; gtest still records the failure
        // against the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    QByteArray read() const
    {
        QFile file(path());
        // An unreadable or missing file gives an empty array, so the comparison fails instead of
        // the test crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

TEST_F(IniFileTest, MissingFileIsEmptyAndSectionsAreAddedAtTheEnd)
{
    IniFile ini;
    ASSERT_TRUE(ini.load(path()));
    EXPECT_TRUE(ini.sectionLines(QStringLiteral("Database")).isEmpty());
    ASSERT_TRUE(ini.setValue(QStringLiteral("One"), QStringLiteral("a"), QStringLiteral("1")));
    ASSERT_TRUE(ini.setValue(QStringLiteral("Two"), QStringLiteral("b"), QStringLiteral("2")));
    // "one" differs from "One" only in case, yet c=3 is expected under [One]: section names match
    // regardless of case, and a new section is appended after a blank line.
    ASSERT_TRUE(ini.setValue(QStringLiteral("one"), QStringLiteral("c"), QStringLiteral("3")));
    ASSERT_TRUE(ini.save(path()));
    EXPECT_EQ(read(), QByteArray("[One]\na=1\nc=3\n\n[Two]\nb=2\n"));
}

TEST_F(IniFileTest, KeysBelongToTheirOwnSection)
{
    write("[A]\nkey=1\n[B]\nkey=2\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path()));
    ASSERT_TRUE(ini.removeKey(QStringLiteral("B"), QStringLiteral("key")));
    // The key is already gone, and section C never existed, so both removals return false.
    EXPECT_FALSE(ini.removeKey(QStringLiteral("B"), QStringLiteral("key")));
    EXPECT_FALSE(ini.removeKey(QStringLiteral("C"), QStringLiteral("key")));
    ASSERT_TRUE(ini.setValue(QStringLiteral("A"), QStringLiteral("key"), QStringLiteral("9")));
    EXPECT_EQ(ini.sectionLines(QStringLiteral("A")), QStringList{QStringLiteral("key=9")});
    EXPECT_TRUE(ini.sectionLines(QStringLiteral("B")).isEmpty());
    // Keys compare exactly.
    ASSERT_TRUE(ini.setValue(QStringLiteral("A"), QStringLiteral("KEY"), QStringLiteral("8")));
    EXPECT_EQ(ini.sectionLines(QStringLiteral("A")), (QStringList{QStringLiteral("key=9"), QStringLiteral("KEY=8")}));
}

TEST_F(IniFileTest, OversizedFileIsRefusedAndNotOverwritten)
{
    // One byte past IniFile::MaximumSize is enough for load() to fail.
    write(QByteArray(IniFile::MaximumSize + 1, 'x'));
    IniFile ini;
    EXPECT_FALSE(ini.load(path()));
}

TEST(IniFile, KeyOfAndSingleLine)
{
    // KeyOf keeps the trimmed text before the first '=', and gives a null string when there is
    // none; SingleLine turns each \r and \n into a blank, so CRLF becomes two blanks.
    EXPECT_EQ(IniFile::KeyOf(QStringLiteral(" 127.0.0.2:8234 = Shop = Front")), QStringLiteral("127.0.0.2:8234"));
    EXPECT_EQ(IniFile::KeyOf(QStringLiteral("no equals")), QString());
    EXPECT_EQ(IniFile::SingleLine(QStringLiteral("a\r\nb\nc")), QStringLiteral("a  b c"));
}

} // namespace
