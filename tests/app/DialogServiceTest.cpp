/*
 * Tests the dialogs when no one is there to answer them. VIDORA_DIALOG_ANSWER picks an unattended
 * answer, and DialogService::unattendedChoice maps it onto the buttons a dialog offers. Each
 * dialog writes a line starting with D, holding its caption and text, to the debug file. The
 * fixture points that file at a temporary folder and reads the lines back, so each test checks
 * both the returned choice and what was logged, in order.
 */
#include "dialogs/DialogService.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmLongInfo.h"
#include "dialogs/TfrmYesNo.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Routes the debug file into a temporary folder and sets the unattended answer for one test.
class DialogTest : public ::testing::Test
{
protected:
    // m_dir is a member, so it already exists when this body runs and the file path points into
    // it.
    DialogTest() { Diagnostics::DebugLog::instance().setFilePath(m_dir.filePath(QStringLiteral("debug.txt"))); }
    // Clears the file path and the answer before m_dir is destroyed. This way logging stops
    // pointing at the folder before it is removed, and the next test starts with no answer set.
    ~DialogTest() override
    {
        Diagnostics::DebugLog::instance().setFilePath(QString());
        qunsetenv("VIDORA_DIALOG_ANSWER");
    }
    static void answer(const char* value) { qputenv("VIDORA_DIALOG_ANSWER", value); }

    // Keeps only lines starting with D and a tab. A file that cannot be opened gives an empty
    // list.
    QStringList dialogLines() const
    {
        QFile f(m_dir.filePath(QStringLiteral("debug.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("D\t"))
                out << QString::fromUtf8(line);
        return out;
    }

    QTemporaryDir m_dir;
};

TEST(DialogService, UnattendedChoiceTable)
{
    using B = QMessageBox;
    using U = DialogService::Unattended;
    struct Case
    {
        U answer;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton pressed;
    };
    // An Ok answer presses Yes when only Yes and No are offered. Yes or No on an Ok-only box
    // presses Ok. None presses no button.
    const Case cases[] = {
        {U::Ok, B::Ok, B::Ok},
        {U::Yes, B::Ok, B::Ok},
        {U::No, B::Ok, B::Ok},
        {U::Ok, B::Yes | B::No, B::Yes},
        {U::Yes, B::Yes | B::No, B::Yes},
        {U::No, B::Yes | B::No, B::No},
        {U::None, B::Ok, B::NoButton},
        {U::None, B::Yes | B::No, B::NoButton},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogService::unattendedChoice(c.offered, c.answer), c.pressed) << int(c.answer);
    // parseAnswer ignores case and surrounding spaces; an unknown word gives None.
    EXPECT_EQ(DialogService::parseAnswer(QStringLiteral("YES")), U::Yes);
    EXPECT_EQ(DialogService::parseAnswer(QStringLiteral(" no ")), U::No);
    EXPECT_EQ(DialogService::parseAnswer(QStringLiteral("maybe")), U::None);
}

TEST_F(DialogTest, InformationDialogsLogAndAnswerThemselves)
{
    answer("ok");
    TfrmInfo info;
    info.ShowMessage(QStringLiteral("Connection rejected : Server Busy"));
    TfrmLongInfo longInfo;
    longInfo.ShowMessage(QStringLiteral("Export finished"), QStringLiteral("12 pictures"));
    EXPECT_EQ(longInfo.lblLine(2)->text(), QStringLiteral("12 pictures"));
    // The newline between the two texts is logged as a backslash and n, so each dialog stays on
    // one debug line.
    EXPECT_EQ(dialogLines(), (QStringList{QStringLiteral("D\tInformation\tConnection rejected : Server Busy"),
                                          QStringLiteral("D\tInformation\tExport finished\\n12 pictures")}));
    EXPECT_FALSE(info.isVisible());
}

TEST_F(DialogTest, YesNoFollowsTheAnswer)
{
    TfrmYesNo yesNo;
    EXPECT_TRUE(yesNo.mmcmdNo()->isDefault());
    EXPECT_FALSE(yesNo.mmcmdYes()->isDefault());
    answer("yes");
    EXPECT_TRUE(yesNo.Ask(QStringLiteral("Delete user?")));
    answer("no");
    EXPECT_FALSE(yesNo.Ask(QStringLiteral("Change your Password?"), QStringLiteral("Setup")));
    // ok counts as yes here, matching the table's row for Ok on a Yes/No box.
    answer("ok");
    EXPECT_TRUE(yesNo.Ask(QStringLiteral("Again?")));
    // Without a caption, Ask logs Confirm; the second argument replaces it.
    EXPECT_EQ(dialogLines(),
              (QStringList{QStringLiteral("D\tConfirm\tDelete user?"),
                           QStringLiteral("D\tSetup\tChange your Password?"), QStringLiteral("D\tConfirm\tAgain?")}));
}

TEST_F(DialogTest, MessageBoxesLogTheirCaptionAndText)
{
    answer("no");
    EXPECT_FALSE(MessageBox::askLosingWork(nullptr, QStringLiteral("File export in progress"),
                                           QStringLiteral("Closing this application will cancel current file "
                                                          "export\n\nDo you wish to continue?")));
    // A no answer on an Ok-only warning still returns Ok, as the table's Ok-only rows give.
    EXPECT_EQ(MessageBox::show(nullptr, QStringLiteral("Invalid IP Address"),
                               QStringLiteral("You must specify a unit to connect to"), QMessageBox::Warning),
              QMessageBox::Ok);
    answer("yes");
    EXPECT_TRUE(MessageBox::askLosingWork(nullptr, QStringLiteral("Vidora"), QStringLiteral("Use it?")));
    EXPECT_EQ(dialogLines(),
              (QStringList{QStringLiteral("D\tFile export in progress\tClosing this application will cancel current "
                                          "file export\\n\\nDo you wish to continue?"),
                           QStringLiteral("D\tInvalid IP Address\tYou must specify a unit to connect to"),
                           QStringLiteral("D\tVidora\tUse it?")}));
}

} // namespace
