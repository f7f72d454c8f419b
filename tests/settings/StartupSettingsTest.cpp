#include "settings/StartupSettings.h"

#include "platform/ConfigPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The entry written at every start must leave the favourites exactly as they were: addresses with a
// port or names with blanks are keys that a whole-file rewrite would escape.
TEST(StartupSettings, InformationEntryKeepsFavouritesAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ConfigPaths paths(dir.path());
    QFile ini(paths.settingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\n127.0.0.2:8234=Shop floor\nunit one=Back door\n");
    ini.close();

    EXPECT_TRUE(StartupSettings(paths).writeInformationEntry(QStringLiteral("Vidora"), QStringLiteral("2.2 (002)")));

    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("127.0.0.2:8234=Shop floor\n")) << text.constData();
    EXPECT_TRUE(text.contains("unit one=Back door\n")) << text.constData();
    EXPECT_TRUE(text.contains("[Information]")) << text.constData();
}
