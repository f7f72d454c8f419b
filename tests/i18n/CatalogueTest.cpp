#include "i18n/Catalogue.h"

#include "i18n/Translation.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using I18n::Catalogue;

namespace {

const QByteArray Sample = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>TfrmA</name>
    <message><source>Close</source><translation>Schließen</translation></message>
    <message><source>Unit %1 on port %2</source><translation>Port %2 der Einheit %1</translation></message>
    <message><source>Pending</source><translation type="unfinished"></translation></message>
</context>
<context>
    <name>TfrmB</name>
    <message><source>Close</source><translation>Schließen</translation></message>
    <message><source>Fish &amp; Chips</source><translation>Fisch &amp; Pommes</translation></message>
</context>
</TS>
)";

} // namespace

TEST(CatalogueTest, MapsTranslationsBackToTheirSources)
{
    const Catalogue c = Catalogue::fromTs(Sample);
    ASSERT_EQ(c.messages().size(), 5);
    EXPECT_EQ(c.contextsOf(QStringLiteral("Close")), (QStringList{QStringLiteral("TfrmA"), QStringLiteral("TfrmB")}));
    struct Case
    {
        const char* shown;
        const char* source; // nullptr: no translation
    };
    const Case cases[] = {
        {"Schließen", "Close"},
        {"Fisch & Pommes", "Fish & Chips"},
        // Filled-in values come back in the source's order, whatever order the translation has.
        {"Port 8234 der Einheit 127.0.0.2", "Unit 127.0.0.2 on port 8234"},
        {"Port  der Einheit x", "Unit x on port "},
        // A value holding a placeholder is not filled in again.
        {"Port %1 der Einheit %2", "Unit %2 on port %1"},
        // English text, user data and unfinished messages are no translations.
        {"Close", nullptr},
        {"Camera 1", nullptr},
        {"", nullptr},
        {"Pending", nullptr},
    };
    for (const Case& k : cases) {
        const QString got = c.composedSourceOf(QString::fromUtf8(k.shown));
        if (k.source)
            EXPECT_EQ(got, QString::fromUtf8(k.source)) << k.shown;
        else
            EXPECT_TRUE(got.isNull()) << k.shown << " -> " << got.toStdString();
    }
    // For the log: a dialog's text of several messages, or a message followed by a value.
    const struct
    {
        const char* shown;
        const char* english;
    } log[] = {
        {"Schließen\n\nPort 1 der Einheit u", "Close\n\nUnit u on port 1"},
        {"Schließen anna", "Close anna"},
        {"Camera 1", "Camera 1"},
        {"Sch", "Sch"},
    };
    for (const auto& k : log)
        EXPECT_EQ(c.englishOf(QString::fromUtf8(k.shown)).toStdString(), k.english) << k.shown;
    EXPECT_TRUE(Catalogue::fromTs("<TS><context><name>x</name><message><source>a").isEmpty());
}

// The German catalogue carried in the program: complete, and every translation keeps what the code fills
// in or relies on: the same placeholders, one mnemonic where the source has one, the same line breaks.
TEST(CatalogueTest, GermanTranslationsKeepPlaceholdersMnemonicsAndLineBreaks)
{
    const Catalogue& de = I18n::Translation::instance().catalogue(QStringLiteral("de"));
    ASSERT_GT(de.messages().size(), 100);
    const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    auto placeholders = [&](const QString& text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.sort();
        return found;
    };
    auto mnemonics = [](QString text) {
        return text.remove(QStringLiteral("&&")).count(QLatin1Char('&'));
    };
    for (const Catalogue::Message& m : de.messages()) {
        const std::string where = m.context.toStdString() + ": " + m.source.toStdString();
        EXPECT_TRUE(m.finished) << where;
        EXPECT_EQ(placeholders(m.translation), placeholders(m.source)) << where;
        EXPECT_EQ(mnemonics(m.translation) > 0, mnemonics(m.source) > 0) << where;
        EXPECT_EQ(m.translation.count(QLatin1Char('\n')), m.source.count(QLatin1Char('\n'))) << where;
    }
}

TEST(CatalogueTest, EnglishSourceOfShownTexts)
{
    I18n::Translation& t = I18n::Translation::instance();
    ASSERT_TRUE(t.setLanguage(QStringLiteral("de")));
    const Catalogue& de = t.catalogue(QStringLiteral("de"));
    ASSERT_FALSE(de.messages().isEmpty());
    const Catalogue::Message& any = de.messages().first();
    EXPECT_EQ(I18n::englishSource(any.translation), any.source);
    EXPECT_EQ(I18n::englishSource(QStringLiteral("127.0.0.2")), QStringLiteral("127.0.0.2"));
    EXPECT_FALSE(t.setLanguage(QStringLiteral("xx")));
    EXPECT_EQ(t.language(), QStringLiteral("de"));
    ASSERT_TRUE(t.setLanguage(QStringLiteral("en")));
    // In English every shown text is its own source.
    EXPECT_EQ(I18n::englishSource(any.translation), any.translation);
}
