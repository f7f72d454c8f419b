/*
 * Tests SafeFile, which writes into a hidden temporary beside the target named
 * ".<name>.<pid>.part" and replaces the target only on commit, so the target holds either its old
 * bytes or the whole new contents. Discarding, or dropping the object without commit, removes the
 * temporary and leaves the target as it was. WriteWhole opens, writes and commits in one call and
 * reports failures in the system's own words. RemoveStaleTemporaries sweeps a directory for
 * temporaries whose writing process has ended.
 */
#include "platform/SafeFile.h"

#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The pid of a process that has ended (and been reaped), so nothing runs under it for a while.
qint64 DeadPid()
{
    // Runs the shell utility true and waits for it to finish; QProcess reaps it, so the returned
    // pid belongs to an ended process, and -1 means it never started.
    QProcess process;
    process.start(QStringLiteral("true"), QStringList{});
    if (!process.waitForStarted(5000))
        return -1;
    const qint64 pid = process.processId();
    process.waitForFinished(5000);
    return pid;
}

} // namespace

TEST(SafeFile, NothingAppearsUnderTheFinalNameUntilCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.qxi"));
    ASSERT_TRUE(TestFiles::Write(target, "old contents"));
    SafeFile file;
    ASSERT_TRUE(file.open(target));
    ASSERT_TRUE(file.write("new "));
    ASSERT_TRUE(file.write("contents"));
    // Hidden beside the target, named after it and this process.
    EXPECT_EQ(file.temporaryName(),
              dir.filePath(QStringLiteral(".a.qxi.%1.part").arg(QCoreApplication::applicationPid())));
    // Before commit the target still holds its old bytes, although both writes returned true.
    EXPECT_EQ(TestFiles::Read(target), QByteArray("old contents"));
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(TestFiles::Read(target), QByteArray("new contents"));
    // Commit moves the temporary over the target, so only the target remains in the directory.
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("a.qxi")});
}

TEST(SafeFile, ADiscardedOrAbandonedFileLeavesTheOldOneAndNoTemporary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("b.qxi"));
    ASSERT_TRUE(TestFiles::Write(target, "keep"));
    {
        SafeFile file;
        ASSERT_TRUE(file.open(target));
        ASSERT_TRUE(file.write("lost"));
        // discard drops both the written bytes and the temporary, and committed() stays false.
        file.discard();
        EXPECT_FALSE(file.committed());
    }
    {
        SafeFile abandoned; // goes out of scope without commit
        ASSERT_TRUE(abandoned.open(target));
        // finish closes the temporary without committing; the file is removed when the object goes
        // out of scope.
        ASSERT_TRUE(abandoned.finish());
        ASSERT_TRUE(abandoned.write("x") == false); // closed: no more writes
    }
    EXPECT_EQ(TestFiles::Read(target), QByteArray("keep"));
    // Neither path left a .part file behind or changed the kept contents.
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("b.qxi")});
}

TEST(SafeFile, AReplacementKeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("c"));
    ASSERT_TRUE(TestFiles::Write(target, "1"));
    // Gives the target a mode that differs from the usual default, so finding 0600 afterwards
    // shows the mode was taken from the replaced file.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(SafeFile::WriteWhole(target, "2"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TestFiles::Read(target), QByteArray("2"));
}

TEST(SafeFile, TargetsThatCannotTakeTheFileFailWithTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const struct
    {
        const char* name;
        QString target;
        const char* reason;
    } cases[] = {
        {"a folder holds the name", dir.filePath(QStringLiteral("folder")), "Is a directory"},
        {"the folder is missing", dir.filePath(QStringLiteral("missing/x")), "No such file or directory"},
    };
    for (const auto& c : cases) {
        QString error;
        // Each failure returns false and also fills the error with the system's message for the
        // call that failed.
        EXPECT_FALSE(SafeFile::WriteWhole(c.target, "x", &error)) << c.name;
        EXPECT_EQ(error, QString::fromUtf8(c.reason)) << c.name;
    }
    // Neither failure leaves a temporary behind.
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{});
}

TEST(SafeFile, AFullDiskFailsTheWriteThatDoesNotFitAndCommitsNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("d"));
    SafeFile file;
    ASSERT_TRUE(file.open(target));
    // failAfterBytes caps the total that may be written: six bytes fit under 10, but the next six
    // would bring the total to 12, so that write fails as a full disk would.
    file.failAfterBytes = 10;
    EXPECT_TRUE(file.write("123456"));
    EXPECT_FALSE(file.write("789012"));
    EXPECT_EQ(file.errorString(), QStringLiteral("No space left on device"));
    file.discard();
    // After the failure and the discard, the target was never created.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{});
}

TEST(SafeFile, SystemErrorsAreNamedInTheSystemsWords)
{
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "No space left on device"}, {EFBIG, "File too large"},        {EDQUOT, "Disk quota exceeded"},
        {EACCES, "Permission denied"},       {EROFS, "Read-only file system"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(SafeFile::SystemErrorText(number), QString::fromUtf8(text)) << number;
}

TEST(SafeFile, StaleTemporariesOfEndedWritersGoAndRunningWritersStay)
{
    QTemporaryDir dir;
    const qint64 dead = DeadPid();
    ASSERT_GT(dead, 0);
    const qint64 alive = QCoreApplication::applicationPid();
    const QString final = dir.filePath(QStringLiteral("site.qxi"));
    ASSERT_TRUE(TestFiles::Write(final, "finished export"));
    // Two temporaries of the ended process, one for site.qxi and one for site.qxi0001; removing
    // both gives the count of 2.
    ASSERT_TRUE(TestFiles::Write(SafeFile::TemporaryNameFor(final, dead), "torn"));
    ASSERT_TRUE(TestFiles::Write(SafeFile::TemporaryNameFor(final + QStringLiteral("0001"), dead), "torn part"));
    // A temporary of this running process must stay, because its writer may still commit it.
    ASSERT_TRUE(TestFiles::Write(SafeFile::TemporaryNameFor(final, alive), "being written"));
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral(".notes.part")), "not a temporary of ours: no pid"));
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral("x.1.part")), "not hidden: not ours"));
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral(".x.0.part")), "no process has id 0: not ours"));

    // The return value counts only removed files; the three names that do not match are never
    // counted.
    EXPECT_EQ(SafeFile::RemoveStaleTemporaries(dir.path()), 2);
    QStringList kept{QFileInfo(SafeFile::TemporaryNameFor(final, alive)).fileName(), QStringLiteral(".notes.part"),
                     QStringLiteral(".x.0.part"), QStringLiteral("site.qxi"), QStringLiteral("x.1.part")};
    kept.sort();
    EXPECT_EQ(TestFiles::Entries(dir.path()), kept);
    // The finished target is left untouched by the sweep.
    EXPECT_EQ(TestFiles::Read(final), QByteArray("finished export"));
}
