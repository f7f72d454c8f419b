/*
 * Scripts the change-password dialog through DialogAnswer, checking its status label after each
 * refused press and what Execute returns; the label starts with Execute's text.
 */
#include "dialogs/TfrmPWOnceChangePassword.h"

#include "tests/support/DialogAnswer.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(TfrmPWOnceChangePassword, RefusesMismatchAndBlankThenAccepts)
{
    TfrmPWOnceChangePassword dialog;
    QStringList titles;
    DialogAnswer answer;
    answer.set(&dialog, [&titles](TfrmPWOnceChangePassword& d) {
        // The label is sampled before the first press and after each refused one, giving the three
        // texts checked below.
        titles << d.lblChangingPassword()->text();
        d.enterPasswords(QStringLiteral("one"), QStringLiteral("two"));
        d.pressChange();
        titles << d.lblChangingPassword()->text();
        // A mismatch also empties both fields, so the next press sees blanks.
        EXPECT_TRUE(d.txtNewPassword()->text().isEmpty());
        EXPECT_TRUE(d.txtConfirmPassword()->text().isEmpty());
        d.pressChange(); // both empty
        titles << d.lblChangingPassword()->text();
        d.enterPasswords(QStringLiteral("same"), QStringLiteral("same"));
        // Matching passwords close the dialog; Execute returns true with newPassword set.
        d.pressChange();
    });
    ASSERT_TRUE(dialog.Execute(QStringLiteral("Please change your password")));
    EXPECT_EQ(dialog.newPassword(), QStringLiteral("same"));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Please change your password"), QStringLiteral("Password do not match"),
                           QStringLiteral("Password cannot be blank")}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Password"));
    EXPECT_EQ(dialog.txtNewPassword()->echoMode(), QLineEdit::Password);
}

TEST(TfrmPWOnceChangePassword, CancelReturnsFalseWithEmptyFields)
{
    TfrmPWOnceChangePassword dialog;
    DialogAnswer answer;
    answer.set(&dialog, [](TfrmPWOnceChangePassword& d) {
        EXPECT_TRUE(d.txtNewPassword()->text().isEmpty());
        d.pressCancel();
    });
    // Filled before Execute, emptied when it opens, as the check inside the script shows.
    dialog.enterPasswords(QStringLiteral("left"), QStringLiteral("over"));
    EXPECT_FALSE(dialog.Execute(QStringLiteral("Please change your password")));
}

} // namespace
