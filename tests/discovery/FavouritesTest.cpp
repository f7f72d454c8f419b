/*
 * Tests the favourites list, which is kept as address=name lines in a Database section of a
 * settings file, together with the information entry that shares that file. The fixture owns a
 * fresh temporary folder, and its helpers write raw bytes, read them back and remove write
 * permission. Each test can therefore seed a file, drive a Favourites object through load, store,
 * replace, remove and sorting, and then compare both the lines in memory and the exact bytes on
 * disk. A second object on the same path is used where a test must prove that a change reached the
 * file and not just memory.
 */
#include "discovery/Favourites.h"

#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FavouritesTest : public testing::Test
{
protected:
    // Every path in a test lies inside this folder, so a failed creation must stop the test at
    // once rather than surface later as confusing file errors.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // The file name is taken from Favourites itself, so the tests follow whatever name it chooses
    // inside the folder.
    QString path() const { return Favourites::SettingsPathIn(m_folder.path()); }
    // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
    // running with whatever the file holds.
    void writeFile(const QByteArray& contents) const
    {
        QFile file(path());
        // Truncate ensures a short seed never keeps the tail of a longer earlier file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    QByteArray readFile() const
    {
        QFile file(path());
        // A file that cannot be opened reads as an empty array, so a missing file compares like an
        // empty one instead of failing here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void makeReadOnly() const
    {
        // Only the read bits are set, which removes every write bit from the file.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }

    QTemporaryDir m_folder;
};

// displayTexts(false) gives names, not addresses, as DisplayTextsAreNamesOrAddresses shows.
QStringList Names(const Favourites& favourites)
{
    return favourites.displayTexts(false);
}

TEST_F(FavouritesTest, StoreWritesDatabaseLinesAndReloads)
{
    Favourites favourites(path());
    // Storing still works after this failed load and creates the file together with its section
    // header.
    EXPECT_FALSE(favourites.load()); // no file yet
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("Front door")));
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.3:8240"), QStringLiteral("Car park")));
    // Entries are written in the order they were stored, with \n endings, and an address with a
    // port is kept exactly as given.
    EXPECT_EQ(readFile(), QByteArray("[Database]\n127.0.0.2=Front door\n127.0.0.3:8240=Car park\n"));
    EXPECT_EQ(favourites.entries().size(), 2);
    EXPECT_EQ(favourites.findByAddress(QStringLiteral("127.0.0.3:8240")), QStringLiteral("Car park"));

    Favourites again(path());
    ASSERT_TRUE(again.load());
    // A separate object sees the same entries, which shows that each store is written to disk.
    EXPECT_EQ(again.entries(), favourites.entries());
}

TEST_F(FavouritesTest, StoringAnExistingAddressReplacesItsName)
{
    Favourites favourites(path());
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("Old")));
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("New")));
    // The address is the key, so a second store of the same address renames the entry in place
    // rather than adding a line.
    EXPECT_EQ(favourites.lines(), QStringList{QStringLiteral("127.0.0.2=New")});
}

TEST_F(FavouritesTest, AddressWithPortAndOtherLetterCaseAreOtherFavourites)
{
    Favourites favourites(path());
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("A")));
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2:8234"), QStringLiteral("B")));
    ASSERT_TRUE(favourites.store(QStringLiteral("Shop"), QStringLiteral("C")));
    ASSERT_TRUE(favourites.store(QStringLiteral("shop"), QStringLiteral("D")));
    // Matching is exact: a port makes a different address, and so does a change of letter case
    // ("Shop" and "shop").
    EXPECT_EQ(favourites.entries().size(), 4);
    EXPECT_TRUE(favourites.isAlready(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(favourites.isAlready(QStringLiteral("127.0.0.2:8234")));
    EXPECT_FALSE(favourites.isAlready(QStringLiteral("127.0.0.2:8235")));
    EXPECT_FALSE(favourites.isAlready(QStringLiteral("SHOP")));
    EXPECT_EQ(favourites.findByAddress(QStringLiteral("shop")), QStringLiteral("D"));
}

TEST_F(FavouritesTest, ReplaceAndRemove)
{
    Favourites favourites(path());
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("Front")));
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.3"), QStringLiteral("Back")));
    // replace drops the old address and stores the new address with the new name in a single call.
    ASSERT_TRUE(favourites.replace(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.4:9000"),
                                   QStringLiteral("Front moved")));
    EXPECT_FALSE(favourites.isAlready(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(favourites.findByAddress(QStringLiteral("127.0.0.4:9000")), QStringLiteral("Front moved"));
    // Replacing an address that is not there stores the new one.
    ASSERT_TRUE(favourites.replace(QStringLiteral("gone"), QStringLiteral("127.0.0.5"), QStringLiteral("Side")));
    EXPECT_EQ(favourites.entries().size(), 3);

    ASSERT_TRUE(favourites.remove(QStringLiteral("127.0.0.3")));
    EXPECT_FALSE(favourites.isAlready(QStringLiteral("127.0.0.3")));
    // Nothing matches the second time, so remove reports false.
    EXPECT_FALSE(favourites.remove(QStringLiteral("127.0.0.3")));
    EXPECT_EQ(favourites.entries().size(), 2);
    // The removal is written through to the file as well as made in memory.
    EXPECT_FALSE(readFile().contains("127.0.0.3"));
}

TEST_F(FavouritesTest, OtherSectionsCommentsAndLinesWithoutEqualsSurviveEdits)
{
    // The seed uses CRLF endings, a lower-case section name, comments, a line without '=' and
    // sections on both sides of the favourites.
    writeFile(
        "; kept\r\n[Login]\r\nTestUser1=op\r\n\r\n[database]\r\nnot a favourite\r\n127.0.0.2=Front\r\n; note\r\n\r\n"
        "[Information]\r\nProgram=Vidora\r\n");
    Favourites favourites(path());
    ASSERT_TRUE(favourites.load());
    // Only lines with '=' in the database section, whose name is matched regardless of case, count
    // as favourites.
    EXPECT_EQ(favourites.lines(), QStringList{QStringLiteral("127.0.0.2=Front")});
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.3"), QStringLiteral("Back")));
    // Every foreign line survives, endings become \n, the header keeps its case, and the new entry
    // follows the section's last line ("; note") but comes before the blank line that separates it
    // from the next section.
    EXPECT_EQ(readFile(), QByteArray("; kept\n[Login]\nTestUser1=op\n\n[database]\nnot a favourite\n127.0.0.2=Front\n; "
                                     "note\n127.0.0.3=Back\n\n[Information]\nProgram=Vidora\n"));
}

TEST_F(FavouritesTest, TextsCannotBreakOutOfTheirLine)
{
    Favourites favourites(path());
    // Line breaks in a name are written as spaces: "Front\n[Login]\nTestUser1=evil" becomes one
    // line, so it cannot open a section or add a key.
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("Front\n[Login]\nTestUser1=evil")));
    EXPECT_EQ(readFile(), QByteArray("[Database]\n127.0.0.2=Front [Login] TestUser1=evil\n"));
    // Addresses containing '=', an address shaped like a section header, and an empty address are
    // all refused, and none of them is added to the list.
    EXPECT_FALSE(favourites.store(QStringLiteral("a=b"), QStringLiteral("x")));
    EXPECT_FALSE(favourites.store(QStringLiteral("[Login]"), QStringLiteral("x")));
    EXPECT_FALSE(favourites.store(QString(), QStringLiteral("x")));
    EXPECT_EQ(favourites.entries().size(), 1);
}

TEST_F(FavouritesTest, SortByNameAndByAddressInBothDirections)
{
    // The order in the file is neither name order nor address order, so each sort has visible work
    // to do.
    writeFile("[Database]\n"
              "b.unit=bravo\n"
              "A.unit=Alpha\n"
              "c.unit=charlie\n"
              "a.unit=delta\n");
    Favourites favourites(path());
    ASSERT_TRUE(favourites.load());
    // The first showing: by name with the direction flag set, Z to A.
    EXPECT_EQ(favourites.sortKey(), Favourites::SortKey::Name);
    // After a load the list is sorted by name with the flag set, which is descending: delta,
    // charlie, bravo, Alpha.
    EXPECT_TRUE(favourites.directionFlag());
    EXPECT_EQ(Names(favourites), (QStringList{QStringLiteral("delta"), QStringLiteral("charlie"),
                                              QStringLiteral("bravo"), QStringLiteral("Alpha")}));

    // Clearing the flag gives ascending names regardless of case.
    favourites.sortBy(Favourites::SortKey::Name, false);
    EXPECT_EQ(Names(favourites), (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"),
                                              QStringLiteral("charlie"), QStringLiteral("delta")}));

    // By address, flag set: whole lines ascending without regard to case ("A.unit=Alpha" < "a.unit=delta").
    favourites.sortBy(Favourites::SortKey::Address, true);
    EXPECT_EQ(favourites.lines(), (QStringList{QStringLiteral("A.unit=Alpha"), QStringLiteral("a.unit=delta"),
                                               QStringLiteral("b.unit=bravo"), QStringLiteral("c.unit=charlie")}));

    // By address, flag clear: whole lines with case, larger first (lower-case letters are larger).
    favourites.sortBy(Favourites::SortKey::Address, false);
    // With letter case, 'a' (97) is larger than 'A' (65), so a.unit=delta comes before
    // A.unit=Alpha.
    EXPECT_EQ(favourites.lines(), (QStringList{QStringLiteral("c.unit=charlie"), QStringLiteral("b.unit=bravo"),
                                               QStringLiteral("a.unit=delta"), QStringLiteral("A.unit=Alpha")}));

    // The sort stays through a change.
    ASSERT_TRUE(favourites.store(QStringLiteral("B.unit"), QStringLiteral("echo")));
    // Under the case-sensitive descending order, "B.unit" is larger than "A.unit" but smaller than
    // every lower-case line, so it takes index 3 and A.unit=Alpha moves down to 4.
    EXPECT_EQ(favourites.lines().at(3), QStringLiteral("B.unit=echo"));
}

TEST_F(FavouritesTest, NameSortIgnoresLetterCase)
{
    // Keys 1 to 3 keep the name order apart from the file order; a case-sensitive sort would give
    // A, C, b instead.
    writeFile("[Database]\n1=b\n2=A\n3=C\n");
    Favourites favourites(path());
    ASSERT_TRUE(favourites.load());
    favourites.sortBy(Favourites::SortKey::Name, false);
    EXPECT_EQ(Names(favourites), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C")}));
}

TEST_F(FavouritesTest, ColumnClicksReverseOnlyTheSameColumn)
{
    Favourites favourites(path());
    struct Step
    {
        bool nameColumn;
        Favourites::SortKey key;
        bool flag;
    };
    // In these steps a second click on the same column flips the flag, while a switch to the other
    // column leaves the flag as it was.
    const Step steps[] = {
        {true, Favourites::SortKey::Name, false},    {true, Favourites::SortKey::Name, true},
        {false, Favourites::SortKey::Address, true}, {false, Favourites::SortKey::Address, false},
        {true, Favourites::SortKey::Name, false},
    };
    for (const Step& step : steps) {
        // The conditional operator is used only to choose which column is clicked.
        step.nameColumn ? favourites.clickNameColumn() : favourites.clickAddressColumn();
        EXPECT_EQ(favourites.sortKey(), step.key);
        EXPECT_EQ(favourites.directionFlag(), step.flag);
    }
}

TEST_F(FavouritesTest, DisplayTextsAreNamesOrAddresses)
{
    writeFile("[Database]\n127.0.0.2=Front\n");
    Favourites favourites(path());
    ASSERT_TRUE(favourites.load());
    EXPECT_EQ(favourites.displayTexts(false), QStringList{QStringLiteral("Front")});
    // With true, the same call gives addresses instead of names.
    EXPECT_EQ(favourites.displayTexts(true), QStringList{QStringLiteral("127.0.0.2")});
}

TEST_F(FavouritesTest, InformationEntryCreatesTheFileOnceAndKeepsFavourites)
{
    Favourites favourites(path());
    // The information entry creates the missing file even though a Favourites object is already
    // open on that path.
    ASSERT_TRUE(SettingsFile(path()).writeInformationEntry(QStringLiteral("Vidora"), QStringLiteral("0.1.0")));
    ASSERT_TRUE(QFileInfo::exists(path()));
    ASSERT_TRUE(favourites.store(QStringLiteral("127.0.0.2"), QStringLiteral("Front")));
    const QByteArray once = readFile();
    ASSERT_TRUE(SettingsFile(path()).writeInformationEntry(QStringLiteral("Vidora"), QStringLiteral("0.1.0")));
    // Writing the same information again leaves the bytes untouched.
    EXPECT_EQ(readFile(), once);
    EXPECT_TRUE(once.contains("[Information]\nProgram=Vidora\nVersion=0.1.0\n"));
    ASSERT_TRUE(favourites.load());
    // The information write does not disturb the favourites section.
    EXPECT_EQ(favourites.lines(), QStringList{QStringLiteral("127.0.0.2=Front")});
}

TEST_F(FavouritesTest, ReadOnlyFileIsReadButNeverWritten)
{
    writeFile("[Database]\n127.0.0.2=Front\n");
    makeReadOnly();
    const QByteArray before = readFile();
    Favourites favourites(path());
    // The read-only state is reported before anything has been loaded.
    EXPECT_TRUE(favourites.isReadOnly());
    ASSERT_TRUE(favourites.load());
    EXPECT_EQ(favourites.lines(), QStringList{QStringLiteral("127.0.0.2=Front")});
    EXPECT_FALSE(SettingsFile(path()).writeInformationEntry(QStringLiteral("Vidora"), QStringLiteral("0.1.0")));
    EXPECT_FALSE(favourites.store(QStringLiteral("127.0.0.3"), QStringLiteral("Back")));
    EXPECT_FALSE(favourites.replace(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.4"), QStringLiteral("X")));
    EXPECT_FALSE(favourites.remove(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(readFile(), before);
    // Failed edits also leave the list in memory as it was loaded.
    EXPECT_EQ(favourites.lines(), QStringList{QStringLiteral("127.0.0.2=Front")});
}

TEST_F(FavouritesTest, FileThatCannotBeReadIsNeverOverwritten)
{
    QByteArray huge("[Database]\n127.0.0.2=Front\n");
    // 5 × 1024 × 1024 = 5,242,880 bytes of ';' are appended after a valid entry, and with them
    // load fails.
    huge += QByteArray(5 * 1024 * 1024, ';');
    writeFile(huge);
    Favourites favourites(path());
    EXPECT_FALSE(favourites.load());
    EXPECT_TRUE(favourites.entries().isEmpty());
    // After a failed load the list is empty, so both writers refuse rather than replace the file's
    // contents.
    EXPECT_FALSE(favourites.store(QStringLiteral("127.0.0.3"), QStringLiteral("Back")));
    EXPECT_FALSE(SettingsFile(path()).writeInformationEntry(QStringLiteral("Vidora"), QStringLiteral("0.1.0")));
    EXPECT_EQ(readFile(), huge);
}

TEST(FavouriteWording, FollowsTheDateOrder)
{
    // true selects the British spellings; the remove question is the same for both spellings.
    const FavouriteWording british = FavouriteWording::For(true);
    EXPECT_EQ(british.dialogCaption, QStringLiteral("Add to Favourites"));
    EXPECT_EQ(british.informationCaption, QStringLiteral("Favourites Information"));
    EXPECT_EQ(british.alreadyQuestion,
              QStringLiteral("This unit is already in the favourites\n\nDo you want to modify?"));
    EXPECT_EQ(british.removeQuestion, QStringLiteral("Do you want to remove this entry?"));
    const FavouriteWording american = FavouriteWording::For(false);
    EXPECT_EQ(american.dialogCaption, QStringLiteral("Add to Favorites"));
    EXPECT_EQ(american.informationCaption, QStringLiteral("Favorites Information"));
    EXPECT_EQ(american.alreadyQuestion,
              QStringLiteral("This unit is already in the favorites\n\nDo you want to modify?"));
    EXPECT_EQ(american.removeQuestion, QStringLiteral("Do you want to remove this entry?"));
}

} // namespace
