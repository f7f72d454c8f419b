#include "WindowParts.h"
#include "admin/ui/TfrmAdmin.h"
#include "app/TfrmController.h"
#include "diagnostics/DebugLog.h"
#include "export/widgets/FileExportUi.h"
#include "export/widgets/TfrmFileExport.h"
#include "i18n/Translation.h"
#include "search/ui/TfrmPOS.h"
#include "settings/StartupSettings.h"
#include "tests/support/InstanceNumber.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace {

// Texts that read the same in both languages: names, abbreviations, media sizes, and words German shares
// with English. Anything else that stays the same after the switch is a text the switch missed.
const QStringList LanguageNeutral = {
    // the Language menu names each language in itself; the window title is the program's name
    QStringLiteral("English"),
    QStringLiteral("Deutsch"),
    QStringLiteral("Vidora (01)"),
    QStringLiteral("Vidora"),
    // resolution buttons and layout names read as abbreviations in both languages
    QStringLiteral("Lo"),
    QStringLiteral("Med"),
    QStringLiteral("Hi"),
    QStringLiteral("Auto"),
    QStringLiteral("Quad"),
    QStringLiteral("Multi"),
    // German shares these words
    QStringLiteral("Live"),
    QStringLiteral("Pause"),
    QStringLiteral("Pause (Ctrl+Space)"),
    QStringLiteral("Name"),
    QStringLiteral("Export"),
    QStringLiteral("Start"),
    QStringLiteral("System"),
    QStringLiteral("Text"),
    QStringLiteral("Admin"),
    QStringLiteral("Web"),
    // abbreviations of rights
    QStringLiteral("Telem"),
    QStringLiteral("PWD"),
    QStringLiteral("MCI"),
    // technical terms of the test panel
    QStringLiteral("Handle"),
    QStringLiteral("OEM"),
};
// Media and their sizes in the file export's split choice.
const QRegularExpression Media(QStringLiteral("^(CDR|ZIP\\d+|JAZ\\d) +\\d+ MB ?$"));

// A text without a single letter (numbers, times, symbols) reads the same in every language.
bool neutral(const QString& text)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return text.isEmpty() || !text.contains(letter) || LanguageNeutral.contains(text) || Media.match(text).hasMatch();
}

using Texts = std::map<QString, QString>;

// Where a text sits: the object path by names (class names for unnamed objects); the same in two windows
// built alike. Unnamed siblings of one class are told apart by textsOf in the order they are met.
QString keyOf(const QObject* o, const char* kind, int index = -1)
{
    QString name;
    for (const QObject* p = o; p; p = p->parent())
        name.prepend(QLatin1Char('/') +
                     (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName()));
    return QStringLiteral("%1 %2 %3").arg(name, QString::fromLatin1(kind)).arg(index);
}

// Adds a text under its key, numbering repeated keys in the order they are met.
void put(Texts& out, const QString& key, const QString& text)
{
    int n = 0;
    while (out.count(key + QLatin1Char('#') + QString::number(n)))
        ++n;
    out[key + QLatin1Char('#') + QString::number(n)] = text;
}

void collectAction(const QAction* a, Texts& out)
{
    if (a->isSeparator() || !a->isVisible())
        return;
    put(out, keyOf(a, "action"), a->text());
    if (a->toolTip() != QString(a->text()).remove(QLatin1Char('&')))
        put(out, keyOf(a, "actiontip"), a->toolTip());
    if (const QMenu* m = a->menu())
        for (const QAction* sub : m->actions())
            collectAction(sub, out);
}

// Every text the operator can see on a shown window: captions, tool tips, accessible names, tabs, headers,
// combo items that are no typed text, and the actions of its menus.
Texts textsOf(const QWidget* window)
{
    Texts out;
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window))
            widgets.append(w);
    put(out, keyOf(window, "title"), window->windowTitle());
    for (const QWidget* w : widgets) {
        put(out, keyOf(w, "tip"), w->toolTip());
        put(out, keyOf(w, "accessible"), w->accessibleName());
        if (auto* l = qobject_cast<const QLabel*>(w))
            put(out, keyOf(w, "text"), l->text());
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            put(out, keyOf(w, "text"), b->text());
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
            put(out, keyOf(w, "text"), g->title());
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            put(out, keyOf(w, "placeholder"), e->placeholderText());
        if (auto* c = qobject_cast<const QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                put(out, keyOf(w, "item", i), c->itemText(i));
        if (auto* t = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                put(out, keyOf(w, "tab", i), t->tabText(i));
        if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                put(out, keyOf(w, "header", i), v->model()->headerData(i, Qt::Horizontal).toString());
        if (auto* bar = qobject_cast<const QMenuBar*>(w))
            for (const QAction* a : bar->actions())
                collectAction(a, out);
    }
    for (auto it = out.begin(); it != out.end();)
        it = neutral(it->second) ? out.erase(it) : std::next(it);
    return out;
}

// A caption that does not fit its control at the window's size, in words for the failure message.
QStringList cutTexts(const QWidget* window)
{
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        int room = w->contentsRect().width();
        if (auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
            // A link's caption is measured without its markup.
            text = QString(l->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            text = b->text();
            if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
                room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else {
            continue;
        }
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        if (text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        const int needed = w->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            cut.append(QStringLiteral("%1 \"%2\" needs %3 of %4").arg(w->objectName(), text).arg(needed).arg(room));
    }
    return cut;
}

// Asked first for every text while installed (Qt asks the translator installed last first), it notes each
// text of the viewer's own classes that has no finished German translation and does not read the same in
// both languages, whatever way it reached tr(): also a caption passed as a variable, which the check of
// the translation sources cannot see. It answers nothing itself.
class MissingTranslations final : public QTranslator
{
public:
    explicit MissingTranslations(const I18n::Catalogue& german)
    {
        for (const I18n::Catalogue::Message& m : german.messages()) {
            m_contexts.insert(m.context);
            if (m.finished && !m.translation.isEmpty())
                m_translated.insert(m.context + QLatin1Char('|') + m.source);
        }
        QCoreApplication::installTranslator(this);
    }
    ~MissingTranslations() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (context == nullptr || source == nullptr || *source == '\0')
            return {};
        const QString own = QString::fromUtf8(context);
        // Qt's own classes ask for their texts too; they are not the viewer's to translate.
        if (own.startsWith(QLatin1Char('Q')) && !m_contexts.contains(own))
            return {};
        const QString text = QString::fromUtf8(source);
        const QString key = own + QLatin1Char('|') + text;
        // Names, abbreviations and media sizes read the same in German.
        if (!m_translated.contains(key) && !neutral(text))
            m_missing.insert(key.toStdString());
        return {};
    }
    const std::set<std::string>& missing() const { return m_missing; }

private:
    QSet<QString> m_contexts;
    QSet<QString> m_translated;
    mutable std::set<std::string> m_missing;
};

class LanguageSwitchTest : public ::testing::Test
{
protected:
    LanguageSwitchTest()
    {
        qputenv("VIDORA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("VIDORA_CONFIG_DIR", m_config.path().toLocal8Bit());
        // A base port of the window's own: tests run side by side.
        ReserveInstanceNumber(m_runtime.path());
    }
    ~LanguageSwitchTest() override
    {
        I18n::Translation::instance().setLanguage(QStringLiteral("en"));
        for (const char* name : {"VIDORA_RUNTIME_DIR", "VIDORA_CONFIG_DIR"})
            qunsetenv(name);
    }

    // Picks a language from the window's menu and waits until the window has switched.
    static bool choose(TfrmController& c, const char* code)
    {
        QAction* item = part<QAction>(*c.menuBar(), (std::string("mnuLanguage_") + code).c_str());
        if (!item)
            return false;
        QSignalSpy switched(&c, &TfrmController::languageSwitched);
        item->trigger();
        return switched.wait(10000) && switched.first().first().toString() == QString::fromLatin1(code);
    }

    QList<QWidget*> windows(TfrmController& c) { return {&c, &c.frmAdmin(), &c.fileExport().window(), &c.frmPOS()}; }
    // The window at its least size with its test panel, and its other windows, all shown.
    void showEverything(TfrmController& c)
    {
        c.resize(780, 580);
        c.show();
        c.ShowTestPanel();
        for (QWidget* w : windows(c))
            w->show();
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    LogCapture m_log;
};

TEST_F(LanguageSwitchTest, EveryTextSwitchesToGermanAndComesBackExactly)
{
    TfrmController c(QStringList{QStringLiteral("vidora")});
    showEverything(c);
    std::map<QWidget*, Texts> english;
    for (QWidget* w : windows(c)) {
        english[w] = textsOf(w);
        EXPECT_GT(english[w].size(), 3u) << w->objectName().toStdString();
    }

    ASSERT_TRUE(choose(c, "de"));
    for (QWidget* w : windows(c)) {
        const Texts german = textsOf(w);
        for (const auto& [key, text] : english[w]) {
            auto it = german.find(key);
            // A text that became neutral is gone from the German list: it changed.
            if (it != german.end()) {
                EXPECT_TRUE(it->second != text) << key.toStdString() << " stayed \"" << text.toStdString() << '"';
            }
        }
    }
    EXPECT_EQ(part<QMenu>(*c.menuBar(), "mnuLanguage")->title(), QStringLiteral("Sprache"));
    EXPECT_TRUE(part<QAction>(*c.menuBar(), "mnuLanguage_de")->isChecked());

    ASSERT_TRUE(choose(c, "en"));
    for (QWidget* w : windows(c)) {
        const Texts back = textsOf(w);
        for (const auto& [key, text] : english[w]) {
            auto it = back.find(key);
            ASSERT_NE(it, back.end()) << key.toStdString();
            EXPECT_EQ(it->second.toStdString(), text.toStdString()) << key.toStdString();
        }
    }
    EXPECT_TRUE(part<QAction>(*c.menuBar(), "mnuLanguage_en")->isChecked());
}

TEST_F(LanguageSwitchTest, NoCaptionIsCutAtTheMinimumSizeInEitherLanguage)
{
    TfrmController c(QStringList{QStringLiteral("vidora")});
    c.resize(780, 580);
    c.show();
    for (QWidget* w : windows(c))
        w->show();
    // The test panel too: the widest captions of the window.
    c.ShowTestPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    for (const char* code : {"en", "de", "en"}) {
        if (I18n::Translation::instance().language() != QLatin1String(code)) {
            ASSERT_TRUE(choose(c, code));
        }
        // The layouts take the new texts' sizes.
        ASSERT_TRUE(ServePostedEvents());
        ASSERT_EQ(c.size(), QSize(780, 580));
        for (QWidget* w : windows(c))
            EXPECT_EQ(cutTexts(w).join(QLatin1Char('\n')).toStdString(), "")
                << code << " " << w->objectName().toStdString();
    }
}

// Started in German (the remembered choice), the window comes to English exactly as one started in English.
TEST_F(LanguageSwitchTest, StartedInGermanSwitchesToTheSameEnglish)
{
    std::vector<Texts> english;
    {
        TfrmController c(QStringList{QStringLiteral("vidora")});
        c.ShowTestPanel();
        for (QWidget* w : windows(c))
            english.push_back(textsOf(w));
    }
    ASSERT_TRUE(I18n::Translation::instance().setLanguage(QStringLiteral("de")));
    TfrmController c(QStringList{QStringLiteral("vidora")});
    c.ShowTestPanel();
    EXPECT_TRUE(part<QAction>(*c.menuBar(), "mnuLanguage_de")->isChecked());
    ASSERT_TRUE(choose(c, "en"));
    const QList<QWidget*> switched = windows(c);
    for (int i = 0; i < switched.size(); ++i) {
        const Texts now = textsOf(switched[i]);
        for (const auto& [key, text] : english[size_t(i)]) {
            auto it = now.find(key);
            ASSERT_NE(it, now.end()) << key.toStdString();
            EXPECT_EQ(it->second.toStdString(), text.toStdString()) << key.toStdString();
        }
    }
}

// Every text the windows ask to have translated while they are built and shown in German has a German
// translation: one missing from the translation sources fails here by its context and source.
TEST_F(LanguageSwitchTest, EveryTextTheWindowsAskForHasAGermanTranslation)
{
    ASSERT_TRUE(I18n::Translation::instance().setLanguage(QStringLiteral("de")));
    const I18n::Catalogue& german = I18n::Translation::instance().catalogue(QStringLiteral("de"));
    ASSERT_FALSE(german.isEmpty());
    MissingTranslations missing(german);
    TfrmController c(QStringList{QStringLiteral("vidora")});
    showEverything(c);
    ASSERT_TRUE(ServePostedEvents());
    std::string list;
    for (const std::string& text : missing.missing())
        list += text + '\n';
    EXPECT_EQ(list, "");
    EXPECT_TRUE(part<QAction>(*c.menuBar(), "mnuLanguage_de")->isChecked());
}

// The choice is kept in the settings file and applied at the next start; the log stays English.
TEST_F(LanguageSwitchTest, ChoiceIsRememberedAndTheLogStaysEnglish)
{
    {
        TfrmController c(QStringList{QStringLiteral("vidora")});
        c.show();
        ASSERT_TRUE(choose(c, "de"));
        // Switching back shows the wait in German and logs it in English.
        QSignalSpy switched(&c, &TfrmController::languageSwitched);
        part<QAction>(*c.menuBar(), "mnuLanguage_en")->trigger();
        ASSERT_TRUE(WaitFor([&] { return !m_log.dialogs().isEmpty(); }));
        QWidget* info = part<QWidget>(c, "frmInfo");
        ASSERT_TRUE(info);
        EXPECT_EQ(part<QLabel>(*info, "lblText")->text(), QStringLiteral("Bitte warten..."));
        EXPECT_EQ(m_log.dialogs().last().text, QStringLiteral("Please Wait..."));
        ASSERT_TRUE(switched.wait(10000));
        ASSERT_TRUE(choose(c, "de"));
    }
    QFile ini(m_config.filePath(QStringLiteral("vidora.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Viewer]\nLanguage=de"));
    EXPECT_EQ(StartupSettings(ConfigPaths()).language(), QStringLiteral("de"));
}

} // namespace
