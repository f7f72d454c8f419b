/*
 * Checks that Diagnostics::Printable makes one printable log line from raw text. Control and
 * line-separator characters become backslash escapes and backslashes are doubled. Text past the
 * limit is cut, with a count of what was left out. Every case goes through both the QByteArray and
 * the QString overload, which must give the same result.
 */
#include "diagnostics/Printable.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

struct EscapeCase
{
    const char* name;
    QByteArray in;
    const char* out;
};

TEST(Printable, ControlCharactersBecomeEscapes)
{
    const EscapeCase cases[] = {
        {"plain", "Camera 1", "Camera 1"},
        {"line break", "A\nLogin State set : LOGGED IN", "A\\nLogin State set : LOGGED IN"},
        {"CR LF", "x\r\ny", "x\\r\\ny"},
        {"tab", "a\tb", "a\\tb"},
        {"NUL and escape", QByteArray("a\0b\x1b", 4), "a\\x00b\\x1b"},
        {"DEL and C1 next line", "a\x7f\x85z", "a\\x7f\\x85z"},
        {"backslash doubled", "C:\\n", "C:\\\\n"},
        {"Latin-1 letters stay", "Gar\xe7on", "Gar\xc3\xa7on"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diagnostics::Printable(c.in), QString::fromUtf8(c.out));
        // The byte overload reads bytes as Latin-1, so 0xE7 in the "Latin-1 letters stay" case
        // comes out as the UTF-8 encoded letter in out.
        EXPECT_EQ(Diagnostics::Printable(QString::fromLatin1(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(Printable, UnicodeLineSeparatorsAreEscaped)
{
    const QString text = QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029);
    EXPECT_EQ(Diagnostics::Printable(text), QStringLiteral("a\\u2028b\\u2029"));
}

TEST(Printable, LongTextIsCutAndSaysHowMuchWasLeftOut)
{
    const QByteArray text(600, 'x');
    // 600 - 88 = 512, so the cut keeps PrintableLimit characters and names the rest. With an
    // explicit limit of 3, "abcdef" keeps abc and reports 3 more.
    const QString expected = QString(Diagnostics::PrintableLimit, QLatin1Char('x')) + QStringLiteral("...(88 more)");
    EXPECT_EQ(Diagnostics::Printable(text), expected);
    EXPECT_EQ(Diagnostics::Printable(QString::fromLatin1(text)), expected);
    EXPECT_EQ(Diagnostics::Printable(QByteArray("abcdef"), 3), QStringLiteral("abc...(3 more)"));
}

} // namespace
