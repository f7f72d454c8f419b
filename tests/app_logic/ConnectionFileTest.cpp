/*
 * Checks how a connection file's bytes become a session request. Parse splits the contents on any
 * whitespace and fills the address, camera, time, date, override, user, password, caption and
 * action in that order. It stops at the first numeric token that is not a number and reports Read,
 * or Malformed when nothing usable is found. Read adds the disk side and gives Unreadable for
 * missing paths and folders. Every parsed request is expected in goto mode with
 * connectionFileStart set, and over-long tokens are cut rather than refused.
 */
#include "session/ConnectionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Status = ConnectionFile::Status;

// One table row. Read rows must spell out every field the parser should fill, because
// ReadTokenByToken compares whole requests with operator==. Other statuses leave expected default
// and unused.
struct FileCase
{
    const char* title;
    QByteArray contents;
    Status status;
    SessionRequest expected; // compared field by field when Read
};

// Test names in ctest show the case's title, not its bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.title;
}

// Builds what a file whose tokens end after the date should give. Goto mode and
// connectionFileStart are set whatever the file says, so every Read row starts from here.
SessionRequest Goto(const char* address, qint32 camera = 0, const char* time = "", const char* date = "")
{
    SessionRequest r;
    r.address = QString::fromUtf8(address);
    r.camera = camera;
    r.gotoTime = QString::fromUtf8(time);
    r.gotoDate = QString::fromUtf8(date);
    r.mode = SessionRequest::ConnectModeGoto;
    r.connectionFileStart = true;
    return r;
}

// Expected result of a file giving all nine tokens with override 1. The override, user and
// password together set connectionFileCredentials, and a caption sets customButtonDefined.
SessionRequest Full()
{
    SessionRequest r = Goto("127.0.0.2", 3, "10:20:30", "15/03/04");
    r.overrideSession = 1;
    r.userName = QStringLiteral("admin");
    r.password = QStringLiteral("secret");
    r.connectionFileCredentials = true;
    r.customCaption = QStringLiteral("Tills");
    r.customAction = QStringLiteral("Till Monitor");
    r.customButtonDefined = true;
    return r;
}

// A user name with no password after it leaves password empty and connectionFileCredentials false.
SessionRequest WithUserOnly()
{
    SessionRequest r = Goto("127.0.0.2", 3, "10:20:30", "15/03/04");
    r.userName = QStringLiteral("admin");
    return r;
}

// Expected cuts for the OverLongTokensCut row. The 30-character address and the 23-character time
// keep 19 characters each, and the 80-character user name and password keep 49 each. The
// 40-character caption keeps 19 and the 300-character action keeps 99. The date and camera are
// short enough to pass unchanged.
SessionRequest OverLong()
{
    SessionRequest r = Goto("1234567890123456789", 3, "1234567890123456789", "15/03/04");
    r.userName = QString(49, u'u');
    r.password = QString(49, u'p');
    r.connectionFileCredentials = true;
    r.customCaption = QStringLiteral("CCCCCCCCCCCCCCCCCCC");
    r.customAction = QString(99, u'a');
    r.customButtonDefined = true;
    return r;
}

class ConnectionFiles : public testing::TestWithParam<FileCase>
{};

TEST_P(ConnectionFiles, ReadTokenByToken)
{
    const FileCase& c = GetParam();
    // Parse works on bytes already in memory, so these rows never touch the disk.
    const ConnectionFile file = ConnectionFile::Parse(c.contents);
    ASSERT_EQ(file.status(), c.status);
    if (c.status == Status::Read) {
        // The request is only compared for Read rows. On a mismatch, the log description of what
        // was parsed is printed next to the failure.
        EXPECT_EQ(file.request(), c.expected) << file.request().describeForLog().toStdString();
    }
}

// The name generator turns each title into the test name, so titles must stay unique and use only
// letters and digits for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(
    ConnectionFile, ConnectionFiles,
    testing::Values(FileCase{"AllFields", "127.0.0.2 3 10:20:30 15/03/04 1 admin secret Tills Till", Status::Read,
                             [] {
                                 // Whitespace ends a token, so of "Till Monitor" written in a file
                                 // only "Till" reaches the action.
                                 SessionRequest r = Full();
                                 r.customAction = QStringLiteral("Till");
                                 return r;
                             }()},
                    FileCase{"AnyWhiteSpaceSeparates",
                             "127.0.0.2\r\n3\n\n10:20:30\t15/03/04  1\nadmin secret\nTills Till", Status::Read,
                             [] {
                                 SessionRequest r = Full();
                                 r.customAction = QStringLiteral("Till");
                                 return r;
                             }()},
                    FileCase{"AddressAndCameraOnly", "127.0.0.2 3\n", Status::Read, Goto("127.0.0.2", 3)},
                    FileCase{"AddressOnly", "unit.example", Status::Read, Goto("unit.example")},
                    // A user name without a password gives no credentials.
                    FileCase{"UserWithoutPassword", "127.0.0.2 3 10:20:30 15/03/04 0 admin", Status::Read,
                             WithUserOnly()},
                    // A camera that is not a number ends the reading there.
                    FileCase{"CameraNotANumber", "127.0.0.2 three 10:20:30 15/03/04", Status::Read, Goto("127.0.0.2")},
                    FileCase{"OverrideNotANumber", "127.0.0.2 3 10:20:30 15/03/04 admin secret", Status::Read,
                             Goto("127.0.0.2", 3, "10:20:30", "15/03/04")},
                    FileCase{"OverLongTokensCut",
                             QByteArray("123456789012345678901234567890 3 12345678901234567890123 15/03/04 0 ") +
                                 QByteArray(80, 'u') + ' ' + QByteArray(80, 'p') + ' ' + QByteArray(40, 'C') + ' ' +
                                 QByteArray(300, 'a'),
                             Status::Read, OverLong()},
                    FileCase{"Empty", "", Status::Malformed, {}},
                    FileCase{"BlankOnly", " \r\n\t ", Status::Malformed, {}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.title); });

// Read goes through the disk here. The space in the file name and the trailing line end must not
// disturb parsing, and override 1 with "op pw" sets connectionFileCredentials.
TEST(ConnectionFile, ReadsAFileFromDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("front door.qxv"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("127.0.0.3 2 08:00:00 01/12/26 1 op pw\n");
    out.close();

    const ConnectionFile file = ConnectionFile::Read(path);
    ASSERT_TRUE(file.isRead());
    EXPECT_EQ(file.request().address, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(file.request().camera, 2);
    EXPECT_EQ(file.request().overrideSession, 1u);
    EXPECT_TRUE(file.request().connectionFileCredentials);
    EXPECT_EQ(file.request().mode, SessionRequest::ConnectModeGoto);
}

TEST(ConnectionFile, UnreadableFilesAreIgnored)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A missing file is Unreadable, not Malformed; Malformed is left for files whose contents give
    // nothing.
    EXPECT_EQ(ConnectionFile::Read(folder.filePath(QStringLiteral("missing.qxv"))).status(), Status::Unreadable);
    // A folder named like a connection file is not one.
    const QString folderPath = folder.filePath(QStringLiteral("dir.qxv"));
    ASSERT_TRUE(QDir().mkdir(folderPath));
    EXPECT_EQ(ConnectionFile::Read(folderPath).status(), Status::Unreadable);
    EXPECT_FALSE(ConnectionFile::Read(folderPath).isRead());
}

TEST(ConnectionFile, OnlyTheStartOfAHugeFileIsRead)
{
    // The contents are 12 + MaximumReadSize + 8 bytes long, so the time starts past the limit and
    // is never seen. Camera 4 lies inside the limit and is read, and the file still counts as
    // Read.
    QByteArray contents = "127.0.0.2 4 ";
    contents += QByteArray(ConnectionFile::MaximumReadSize, ' ');
    contents += "10:00:00";
    const ConnectionFile file = ConnectionFile::Parse(contents);
    ASSERT_TRUE(file.isRead());
    EXPECT_EQ(file.request().camera, 4);
    EXPECT_TRUE(file.request().gotoTime.isEmpty());
}

TEST(ConnectionFile, DroppedFilesNeedTheExtensionInAnyCaseAndMustExist)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Creates an empty file and returns its full path. The QFile closes when the lambda returns,
    // so each name exists on disk before IsDroppable checks it.
    const auto touch = [&](const char* name) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    // Only the last suffix counts and its letter case does not, so b.QXV is accepted and d.qxv.txt
    // is not. A path that does not exist is refused even with the right extension.
    EXPECT_TRUE(ConnectionFile::IsDroppable(touch("a.qxv")));
    EXPECT_TRUE(ConnectionFile::IsDroppable(touch("b.QXV")));
    EXPECT_FALSE(ConnectionFile::IsDroppable(touch("c.txt")));
    EXPECT_FALSE(ConnectionFile::IsDroppable(touch("d.qxv.txt")));
    EXPECT_FALSE(ConnectionFile::IsDroppable(folder.filePath(QStringLiteral("missing.qxv"))));
}

} // namespace
