#include "wall/WallRecentList.h"

#include "tests/support/TestFiles.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WallRecentListTest : public testing::Test
{
protected:
    QString store() const { return m_dir.filePath(QStringLiteral("QX/VQRC.ini")); }
    // A wall file that exists.
    QString wall(int n) const
    {
        const QString path = m_dir.filePath(QStringLiteral("wall%1.vwall").arg(n));
        EXPECT_TRUE(TestFiles::Write(path, "{}"));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WallRecentListTest, TheMostRecentComesFirstAndTheOldestGoesBeyondTen)
{
    const WallRecentList recent(store());
    EXPECT_TRUE(recent.walls().isEmpty());
    for (int n = 1; n <= 12; ++n)
        ASSERT_TRUE(recent.add(wall(n)));
    QStringList expected;
    for (int n = 12; n >= 3; --n)
        expected << wall(n);
    EXPECT_EQ(recent.walls(), expected);

    // Opened again, a listed wall moves to the top and is listed once.
    ASSERT_TRUE(recent.add(wall(7)));
    expected.removeAll(wall(7));
    expected.prepend(wall(7));
    EXPECT_EQ(recent.walls(), expected);
    // Kept between runs: another object on the same store reads the same.
    EXPECT_EQ(WallRecentList(store()).walls(), expected);
}

TEST_F(WallRecentListTest, AWallFileThatWentIsDroppedFromTheStore)
{
    const WallRecentList recent(store());
    const QString kept = wall(1);
    const QString gone = wall(2);
    ASSERT_TRUE(recent.add(kept));
    ASSERT_TRUE(recent.add(gone));
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_EQ(recent.walls(), QStringList{kept});
    // Also from the store itself, so the file coming back later does not bring the entry back.
    ASSERT_TRUE(TestFiles::Write(gone, "{}"));
    EXPECT_EQ(recent.walls(), QStringList{kept});
}

TEST_F(WallRecentListTest, OnlyAbsoluteBoundedPathsAreKept)
{
    const WallRecentList recent(store());
    EXPECT_FALSE(recent.add(QStringLiteral("relative/wall.vwall")));
    EXPECT_FALSE(recent.add(QString()));
    EXPECT_FALSE(recent.add(QLatin1Char('/') + QString(WallRecentList::MaxPathLength, QLatin1Char('a'))));
    // Entries written by something else are read with the same bounds.
    const QString good = wall(1);
    {
        QSettings raw(store(), QSettings::IniFormat);
        raw.setValue(WallRecentList::Key(1), QStringLiteral("relative.vwall"));
        raw.setValue(WallRecentList::Key(2), QLatin1Char('/') + QString(100000, QLatin1Char('b')));
        raw.setValue(WallRecentList::Key(3), good);
        raw.setValue(WallRecentList::Key(4), good);
        raw.setValue(QStringLiteral("Walls/Recent11"), wall(2));
    }
    EXPECT_EQ(recent.walls(), QStringList{good});
}
