/*
 * Checks the unit's building blocks one at a time, with no network: parsing the command line and
 * configuration file into UnitOptions, the RecordingClock that turns wall time into a playback
 * position, the UserStore's password encoding and digest checks, MCI settings commands applied to
 * a UnitState, and the PictureSource that renders JPEG image records. UnitState and MciCommands
 * are built from parsed options, so their tests rely on the parser accepting the arguments first.
 * The picture tests decode the JPEGs with the support helpers and measure size, shape and byte
 * count rather than comparing fixed bytes.
 */
#include "protocol/ImageRecord.h"
#include "protocol/LoginDigest.h"
#include "tests/support/JpegCheck.h"
#include "unit/MciCommands.h"
#include "unit/PictureSource.h"
#include "unit/RecordingClock.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/UserStore.h"
#include "video/PixelShape.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Builds the list a process would receive, with the program name first, so UnitOptions::Parse
// reads the given words as the options after argv[0].
std::optional<UnitOptions> Parse(std::initializer_list<const char*> args, QString* error)
{
    QStringList list{QStringLiteral("vidora-unit")};
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return UnitOptions::Parse(list, error);
}

} // namespace

TEST(UnitOptions, ValuesAndDefaults)
{
    QString error;
    // One of each kind of option: the user's third colon field holds twelve rights digits, --title
    // gives camera 2 its caption and --viewable is a camera mask.
    const auto o = Parse({"--user", "ann:pw:101000000001", "--units", "3", "--port", "9100", "--viewable", "0x5",
                          "--reply", "generic", "--reject", "7", "--title", "2:Till", "--fps", "12.5", "--scene",
                          "detailed", "--send-stamps"},
                         &error);
    ASSERT_TRUE(o.has_value()) << error.toStdString();
    EXPECT_EQ(o->port, 9100);
    EXPECT_EQ(o->addressOf(2).toString(), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(o->viewableMask, 0x5u);
    EXPECT_EQ(o->reply, ReplyKind::Generic);
    EXPECT_EQ(o->rejectReason, 7u);
    EXPECT_DOUBLE_EQ(o->fps, 12.5);
    EXPECT_EQ(o->scene, PictureScene::Detailed);
    EXPECT_TRUE(o->sendStamps);
    ASSERT_EQ(o->users.size(), 1);
    // The rights string 101000000001 maps digit by digit, left to right, onto the twelve entries.
    EXPECT_EQ(o->users[0].rights, (std::array<quint32, 12>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(o->unitIdOf(0).size(), 12);
    EXPECT_NE(o->unitIdOf(0), o->unitIdOf(1));
    EXPECT_EQ(o->nameOf(1), QStringLiteral("UNIT-2"));
    EXPECT_EQ(o->maxSessions, 32);
    EXPECT_EQ(o->maxQueuedKb, 4096);
    EXPECT_EQ(o->loginTimeoutSeconds, 60);
    EXPECT_EQ(o->requestTimeoutSeconds, 60);
    // A bare name and password are enough for a valid configuration; the scene then falls back to
    // Simple and stamps stay off.
    const auto plain = Parse({"--user", "a:b"}, &error);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->scene, PictureScene::Simple);
    EXPECT_FALSE(plain->sendStamps);
    // UnitState takes its camera captions from the options, and a camera without --title gets the
    // default caption, here Camera 1.
    UnitState state(*o, 0);
    EXPECT_EQ(state.title(2), QByteArray("Till"));
    EXPECT_EQ(state.title(1), QByteArray("Camera 1"));
}

TEST(UnitOptions, ExportFaultsAreReadWithTheirPictureCount)
{
    // Each fault word may carry a picture count after a colon; words given without one read as
    // zero.
    const struct
    {
        const char* text;
        ExportFault fault;
        qint64 after;
    } cases[] = {
        {"close:50", ExportFault::Close, 50},   {"silent", ExportFault::Silent, 0},
        {"corrupt:7", ExportFault::Corrupt, 7}, {"outside:0", ExportFault::Outside, 0},
        {"endless", ExportFault::Endless, 0},
    };
    for (const auto& c : cases) {
        QString error;
        const auto options = Parse({"--user", "a:b", "--export-fault", c.text}, &error);
        ASSERT_TRUE(options) << c.text << ": " << error.toStdString();
        EXPECT_EQ(options->exportFault, c.fault) << c.text;
        EXPECT_EQ(options->exportFaultAfter, c.after) << c.text;
    }
    QString error;
    // Setting an unrelated option leaves the fault at None, and an interval of 100000 is kept
    // whole, while 4294967296 in the refusal test is too large for 32 bits.
    const auto huge = Parse({"--user", "a:b", "--announce-interval", "100000"}, &error);
    ASSERT_TRUE(huge) << error.toStdString();
    EXPECT_EQ(huge->announceInterval, 100000u);
    EXPECT_EQ(huge->exportFault, ExportFault::None);
}

TEST(UnitOptions, BadValuesAreRefusedWithAReason)
{
    // Each argument list must fail on its own: out-of-range numbers, malformed users or addresses,
    // unknown words, a leftover positional argument, bad export-fault counts, malformed recipients
    // or six of them, and no account at all.
    for (const auto& args : std::initializer_list<std::initializer_list<const char*>>{
             {"--user", "a:b", "--cameras", "17"},
             {"--user", "a:b", "--port", "0"},
             {"--user", "a:b", "--reject", "9"},
             {"--user", "nopassword"},
             {"--user", "a:b:1111"},
             {"--user", "a:b", "--unit-id", "0a1b2c3d4e5f"},
             {"--user", "a:b", "--reply", "other"},
             {"--user", "a:b", "--title", "0:Zero"},
             {"--user", "a:b", "--address", "localhost"},
             {"--user", "a:b", "surplus"},
             {"--user", "a:b", "--max-sessions", "0"},
             {"--user", "a:b", "--max-queued-kb", "8"},
             {"--user", "a:b", "--login-timeout", "soon"},
             {"--user", "a:b", "--request-timeout", "-1"},
             {"--user", "a:b", "--scene", "busy"},
             {"--user", "a:b", "--fps", "251"},
             {"--user", "a:b", "--export-fault", "sometimes"},
             {"--user", "a:b", "--export-fault", "close:many"},
             {"--user", "a:b", "--export-fault", "close:1:2"},
             {"--user", "a:b", "--announce-interval", "4294967296"},
             {"--user", "a:b", "--email-to", "nobody"},
             {"--user", "a:b", "--email-to", "a@x;b@y"},
             {"--user", "a:b", "--email-to", "a b@x"},
             {"--user", "a:b", "--email-to", "a@x", "--email-to", "b@x", "--email-to", "c@x", "--email-to", "d@x",
              "--email-to", "e@x", "--email-to", "f@x"},
             {}, // no users and no --no-login: no built-in account
         }) {
        QString error;
        // Both are required so that every refusal carries a reason the caller can show.
        EXPECT_FALSE(Parse(args, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(UnitOptions, ConfigurationFileIsReadAndTheCommandLineWins)
{
    // The INI file is written inside a nested scope so QSettings flushes it to disk on
    // destruction, before Parse reads the same path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unit.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("cameras"), 6);
        ini.setValue(QStringLiteral("name"), QStringLiteral("FROMFILE"));
        // A list value stands for the option given more than once, so this yields two users.
        ini.setValue(QStringLiteral("user"), QStringList{QStringLiteral("x:1"), QStringLiteral("y:2")});
        ini.setValue(QStringLiteral("ntsc"), true);
        ini.setValue(QStringLiteral("max-sessions"), 5);
        ini.setValue(QStringLiteral("login-timeout"), 0);
    }
    QString error;
    // Only --name is repeated on the command line; its value must replace the file's FROMFILE
    // while every other value still comes from the file.
    const auto o = UnitOptions::Parse({QStringLiteral("vidora-unit"), QStringLiteral("--config"), path,
                                       QStringLiteral("--name"), QStringLiteral("CLI")},
                                      &error);
    ASSERT_TRUE(o.has_value()) << error.toStdString();
    EXPECT_EQ(o->cameras, 6);
    EXPECT_EQ(o->name, QStringLiteral("CLI"));
    EXPECT_TRUE(o->ntsc);
    EXPECT_EQ(o->users.size(), 2);
    EXPECT_EQ(o->maxSessions, 5);
    // A zero from the file is taken as given, not replaced by the 60-second default.
    EXPECT_EQ(o->loginTimeoutSeconds, 0);
    // A --config path that does not exist makes parsing fail rather than fall back to defaults.
    EXPECT_FALSE(UnitOptions::Parse(
                     {QStringLiteral("u"), QStringLiteral("--config"), dir.filePath(QStringLiteral("none"))}, &error)
                     .has_value());
}

TEST(RecordingClock, SpeedsPauseAndSteps)
{
    // Speed numbers map to multipliers: 5 runs at 1x and 6 at 2x, and the traces below need 7 at
    // 4x and 9 at 16x; -11 and 99 are both limited to 64x.
    EXPECT_EQ(RecordingClock::SpeedFactor(5), 1);
    EXPECT_EQ(RecordingClock::SpeedFactor(6), 2);
    EXPECT_EQ(RecordingClock::SpeedFactor(-11), 64);
    EXPECT_EQ(RecordingClock::SpeedFactor(99), 64);

    const qint64 now = 1'000'000'000;
    RecordingClock clock;
    // Times are in milliseconds; playback starts 100000 ms behind the wall time now.
    clock.goTo(now - 100'000, now);
    clock.set(RecordingClock::FastForward, 7, now, 100);
    // At 4x, 1000 ms of wall time moves the recording 4000 ms: -100000 + 4000 = -96000.
    EXPECT_EQ(clock.position(now + 1000), now - 96'000);
    clock.set(RecordingClock::Rewind, -9, now + 1000, 100);
    // Rewinding at 16x for 1000 ms goes back 16000 ms, from -96000 to -112000.
    EXPECT_EQ(clock.position(now + 2000), now - 96'000 - 16'000);
    // Speed 0 pauses: set returns the step it applied, here 0, and the position stays at -112000
    // for the next seven seconds.
    EXPECT_EQ(clock.set(RecordingClock::PauseOrStep, 0, now + 2000, 100), 0);
    EXPECT_EQ(clock.position(now + 9000), now - 112'000);
    // A step of +1 moves one step size forward, the last argument of 100 ms, to -111900 and holds
    // there.
    EXPECT_EQ(clock.set(RecordingClock::PauseOrStep, 1, now + 9000, 100), 1);
    EXPECT_EQ(clock.position(now + 9500), now - 111'900);
    // A step of -1 moves back the same 100 ms to -112000.
    EXPECT_EQ(clock.set(RecordingClock::PauseOrStep, -1, now + 9500, 100), -1);
    EXPECT_EQ(clock.position(now + 9500), now - 112'000);
    // The recording ends at the present and starts at 1970.
    clock.set(RecordingClock::FastForward, 11, now, 100);
    // Fast forward at 64x would pass the wall time, so the position is held at the present, now +
    // 10000.
    EXPECT_EQ(clock.position(now + 10'000), now + 10'000);
    clock.goTo(500, now);
    clock.set(RecordingClock::Rewind, -11, now, 100);
    // Rewinding 1000 ms at 64x from 500 ms would go below zero, so the position stops at 0.
    EXPECT_EQ(clock.position(now + 1000), 0);
}

TEST(UserStore, KeepsOnlyTheEncodedPasswordAndChecksDigests)
{
    // The id string and number are the same two values the test hands to LoginDigest, so expected
    // encodings and responses match the store's.
    UserStore store("0A1B2C3D4E5F", 0x202002);
    UnitUser user;
    user.name = QStringLiteral("Alice");
    user.password = QStringLiteral("Secret");
    store.add(user, false);
    // Lookup ignores case: the user added as Alice is found as ALICE.
    const UserStore::User* found = store.find("ALICE");
    ASSERT_NE(found, nullptr);
    // Only the encoded form is kept, equal to LoginDigest::EncodePassword of the name and password
    // as added.
    EXPECT_FALSE(found->encodedPassword.contains("Secret"));
    EXPECT_EQ(found->encodedPassword, LoginDigest::EncodePassword("Alice", "Secret", "0A1B2C3D4E5F", 0x202002));
    const auto response = [](const char* name, const char* password, quint32 challenge) {
        return LoginDigest::MakeDigestResponse(name, password, challenge, "0A1B2C3D4E5F", 0x202002);
    };
    // A response built from lower-case name and password still passes against Alice/Secret; it
    // fails for another challenge, another password, an unknown user or text that is not a digest.
    EXPECT_TRUE(store.checkResponse("alice", response("alice", "secret", 0xFF), 0xFF));
    EXPECT_FALSE(store.checkResponse("alice", response("alice", "secret", 0xFF), 0x100));
    EXPECT_FALSE(store.checkResponse("alice", response("alice", "other", 0xFF), 0xFF));
    EXPECT_FALSE(store.checkResponse("bob", response("bob", "secret", 0xFF), 0xFF));
    EXPECT_FALSE(store.checkResponse("alice", "not a digest", 0xFF));
    // A replacement must be 32 hex digits: a short value and 32 non-hex characters are refused,
    // while upper-case hex of a valid encoding is accepted and used by later checks.
    EXPECT_FALSE(store.setEncodedPassword("alice", "short"));
    EXPECT_FALSE(store.setEncodedPassword("alice", QByteArray(32, 'g')));
    const QByteArray next = LoginDigest::EncodePassword("alice", "next", "0A1B2C3D4E5F", 0x202002);
    EXPECT_TRUE(store.setEncodedPassword("alice", next.toUpper()));
    EXPECT_TRUE(store.checkResponse("alice", response("alice", "next", 7), 7));
}

TEST(MciCommands, SettingsAndErrors)
{
    QString error;
    // --no-login lets parsing succeed with no user, and three cameras make camera 4 out of range
    // for CAM_TITLE.
    const auto o = Parse({"--no-login", "--cameras", "3"}, &error);
    ASSERT_TRUE(o.has_value());
    UnitState state(*o, 0);
    struct Case
    {
        QByteArray line;
        bool ok;
    };
    // Each line is backslash-separated fields and must answer OK only when accepted: unknown keys,
    // GET, an empty or control-character name, a non-numeric or absent camera and a port above
    // 65535 are refused.
    for (const Case& c : {Case{"M\\SET\\CAM_TITLE\\3\\Dock", true}, Case{"M\\SET\\CAM_TITLE\\4\\Nope", false},
                          Case{"M\\SET\\CAM_TITLE\\x\\Nope", false}, Case{"M\\SET\\SYSTEM_NAME\\", false},
                          Case{"M\\SET\\SYSTEM_NAME\\HQ", true}, Case{"M\\SET\\RELAY_NAME\\Door", true},
                          Case{"M\\SET\\PORT\\9000\\8234", true}, Case{"M\\SET\\PORT\\99999\\8234", false},
                          Case{"M\\SET\\SYSTEM_NAME\\a\x01"
                               "b",
                               false},
                          Case{"M\\GET\\THINGS", false}, Case{"M\\SET\\COLOUR\\red", false}}) {
        EXPECT_EQ(MciCommands::Execute(state, c.line).startsWith("OK"), c.ok) << c.line.constData();
    }
    // Accepted commands change the state and refused ones leave it alone; the port is only read
    // back through pendingPort.
    EXPECT_EQ(state.title(3), QByteArray("Dock"));
    EXPECT_EQ(state.name(), QByteArray("HQ"));
    EXPECT_EQ(state.relayCaption(), QByteArray("Door"));
    EXPECT_EQ(state.pendingPort(), QByteArray("9000"));
}

TEST(PictureSource, PoolPicturesDecodeAtTheirSizeAndMove)
{
    // Four pictures in the pool, as the wrap in frameAt below shows.
    PictureSource source(4, 70);
    const QByteArray first = source.record("Lobby", 5, PictureSource::High, false, 0);
    EXPECT_EQ(source.record("Lobby", 5, PictureSource::High, false, 0), first); // cached, not re-encoded
    // Besides the JPEG, the record carries an info block with the camera number and title; High on
    // PAL decodes at 704x576.
    const auto info = ImageRecord::ReadInfoBlock(first);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->cameraByte, 5);
    EXPECT_EQ(info->title, QByteArray("Lobby"));
    EXPECT_EQ(DecodeJpegSize(first), QSize(704, 576));
    // Another pool frame gives other bytes, and Medium with ntsc set decodes to 704x240.
    EXPECT_NE(source.record("Lobby", 5, PictureSource::High, false, 1), first);
    EXPECT_EQ(DecodeJpegSize(source.record("Lobby", 5, PictureSource::Medium, true, 3)), QSize(704, 240));
    // frameAt picks the pool frame from whole periods modulo four: 250/100 gives 2, 450/100 gives
    // 4, which wraps to 0, and -100 wraps backward to 3.
    EXPECT_EQ(source.frameAt(0, 100), 0);
    EXPECT_EQ(source.frameAt(250, 100), 2);
    EXPECT_EQ(source.frameAt(450, 100), 0);
    EXPECT_EQ(source.frameAt(-100, 100), 3);
}

// The moving disc must look round where a viewer shows the picture in its true shape: columns widened by
// the standard's pixel aspect, a field's lines doubled. Measured on the decoded picture by the spread of
// the disc's pixels in each direction, which a blurred JPEG edge hardly moves.
TEST(PictureSource, TheMovingDiscIsRoundAsTheViewerShowsIt)
{
    // Every standard and size is covered, and the decoded size is checked against
    // PictureSource::Size before measuring.
    PictureSource source(4, 90);
    for (bool ntsc : {false, true}) {
        for (int resolution : {PictureSource::High, PictureSource::Medium, PictureSource::Low}) {
            SCOPED_TRACE(testing::Message() << (ntsc ? "NTSC" : "PAL") << " resolution " << resolution);
            QSize size;
            const std::vector<unsigned char> rgb = DecodeJpegRgb(source.record("Yard", 3, resolution, ntsc, 1), &size);
            ASSERT_EQ(size, PictureSource::Size(resolution, ntsc));
            // The disc's band sits in the lower quarter; the progress bar below it is left out.
            const int sy = qMax(1, (size.height() + 72) / 144);
            double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
            for (int y = size.height() * 3 / 4; y < size.height() - 3 * sy; ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const unsigned char* p = &rgb[(size_t(y) * size_t(size.width()) + size_t(x)) * 3];
                    // A pixel counts as disc when red is high, green fairly high and blue low;
                    // more than 100 are needed for a meaningful spread.
                    if (p[0] > 170 && p[1] > 130 && p[2] < 110) {
                        n += 1;
                        sumX += x;
                        sumY += y;
                        sumXX += double(x) * x;
                        sumYY += double(y) * y;
                    }
                }
            }
            ASSERT_GT(n, 100);
            // The spread is the standard deviation in each direction, taken from the sums as the
            // square root of E[x²] - E[x]².
            const double spreadX = std::sqrt(sumXX / n - (sumX / n) * (sumX / n));
            const double spreadY = std::sqrt(sumYY / n - (sumY / n) * (sumY / n));
            const double pixelAspect = ntsc ? PixelAspect::Ntsc : PixelAspect::Pal;
            const double linesShown = PixelShape::IsField(size) ? 2.0 : 1.0;
            // Width is scaled by the pixel aspect and height by 2 for field pictures, and the two
            // spreads must then agree within 3%.
            EXPECT_NEAR(spreadX * pixelAspect / (spreadY * linesShown), 1.0, 0.03);
        }
    }
}

// Detailed pictures must cost the viewer what a camera's do: at 704x576 and quality 80 a camera's picture
// takes 50-70 KB, about three times a simple one. Every camera and every pool picture lands there and
// differs from its neighbours (the figure walks, the noise changes).
TEST(PictureSource, DetailedPicturesHaveACamerasSizeAndMove)
{
    // Same pool size and quality for both sources, so only the scene differs.
    PictureSource simple(4, 80);
    PictureSource detailed(4, 80, PictureScene::Detailed);
    for (int camera : {1, 6, 16}) {
        QByteArray previous;
        for (int frame = 0; frame < 4; ++frame) {
            const QByteArray record = detailed.record("Yard", camera, PictureSource::High, false, frame);
            EXPECT_GE(record.size(), 50 * 1024) << "camera " << camera << " frame " << frame;
            EXPECT_LE(record.size(), 70 * 1024) << "camera " << camera << " frame " << frame;
            EXPECT_EQ(DecodeJpegSize(record), QSize(704, 576));
            const auto info = ImageRecord::ReadInfoBlock(record);
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->cameraByte, camera);
            // Each frame must differ from the one before; frame 0 is compared with an empty array.
            EXPECT_NE(record, previous);
            previous = record;
        }
        // A simple picture of the same camera stays under 30 KB, which keeps the gap between the
        // two scenes.
        EXPECT_LT(simple.record("Yard", camera, PictureSource::High, false, 0).size(), 30 * 1024);
    }
    // Two cameras' first detailed frames differ, and Low with ntsc decodes at 352x240.
    EXPECT_NE(detailed.record("Yard", 1, PictureSource::High, false, 0),
              detailed.record("Yard", 2, PictureSource::High, false, 0));
    EXPECT_EQ(DecodeJpegSize(detailed.record("Yard", 3, PictureSource::Low, true, 1)), QSize(352, 240));
}
