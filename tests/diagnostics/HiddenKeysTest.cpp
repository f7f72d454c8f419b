/*
 * Tests HiddenKeys, which turns Ctrl+Alt key presses into signals: one five-letter sequence emits
 * showDebugWindow, another emits showTestPanel and, on its M, freeCursor, and a single C emits
 * connectPressed. The fixture counts each signal's emissions, and type feeds letters one keyDown
 * at a time. Presses without both modifiers are not taken, and keyDown returns false for them.
 * Pressing Ctrl or Alt itself leaves a sequence's position alone, while any other key breaks it.
 */
#include "diagnostics/HiddenKeys.h"

#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;

struct Counts
{
    int debug = 0, testPanel = 0, cursor = 0, connect = 0;
};

class HiddenKeysTest : public ::testing::Test
{
protected:
    HiddenKeysTest()
    {
        // Each connection uses m_keys as its context object, so the lambdas are disconnected when
        // m_keys is destroyed.
        QObject::connect(&m_keys, &HiddenKeys::showDebugWindow, &m_keys, [this] { ++m_counts.debug; });
        QObject::connect(&m_keys, &HiddenKeys::showTestPanel, &m_keys, [this] { ++m_counts.testPanel; });
        QObject::connect(&m_keys, &HiddenKeys::freeCursor, &m_keys, [this] { ++m_counts.cursor; });
        QObject::connect(&m_keys, &HiddenKeys::connectPressed, &m_keys, [this] { ++m_counts.connect; });
    }
    void type(const char* letters, Qt::KeyboardModifiers modifiers = CtrlAlt)
    {
        // Qt's letter key codes are contiguous from Key_A, so this works for uppercase A to Z
        // only. For example, 'K' gives Key_A + 10, which is Key_K.
        for (const char* p = letters; *p; ++p)
            m_keys.keyDown(Qt::Key_A + (*p - 'A'), modifiers);
    }

    HiddenKeys m_keys;
    Counts m_counts;
};

TEST_F(HiddenKeysTest, SequenceTypedOnceOpensTheDebugWindow)
{
    type("KWIVR");
    EXPECT_EQ(m_counts.debug, 1);
    EXPECT_EQ(m_counts.testPanel, 0);
}

TEST_F(HiddenKeysTest, FirstThreeLettersThenTheWholeSequenceDoesNotOpen)
{
    // The second K arrives at position 3 and resets the match instead of starting a new one, so
    // "KWIVR" inside this input never completes.
    type("KWIKWIVR");
    EXPECT_EQ(m_counts.debug, 0);
    // The positions persist: a clean sequence afterwards works.
    type("KWIVR");
    EXPECT_EQ(m_counts.debug, 1);
}

TEST_F(HiddenKeysTest, TestPanelSequenceAlsoFreesTheCursorOnItsM)
{
    type("ZOMAF");
    EXPECT_EQ(m_counts.testPanel, 1);
    EXPECT_EQ(m_counts.cursor, 1);
}

TEST_F(HiddenKeysTest, NothingWithoutBothCtrlAndAlt)
{
    type("KWIVR", Qt::ControlModifier);
    type("KWIVR", Qt::AltModifier);
    type("C", Qt::ControlModifier);
    EXPECT_EQ(m_counts.debug, 0);
    EXPECT_EQ(m_counts.connect, 0);
    EXPECT_FALSE(m_keys.keyDown(Qt::Key_K, Qt::ControlModifier));
}

TEST_F(HiddenKeysTest, ModifierPressesDoNotBreakASequenceButOtherKeysDo)
{
    type("KW");
    // Key presses of the modifiers themselves, reported with both modifiers held, leave the
    // position at 2.
    m_keys.keyDown(Qt::Key_Alt, CtrlAlt);
    m_keys.keyDown(Qt::Key_Control, CtrlAlt);
    type("IVR");
    EXPECT_EQ(m_counts.debug, 1);
    type("KWI");
    // A digit breaks the sequence, so the following "VR" completes nothing.
    m_keys.keyDown(Qt::Key_5, CtrlAlt);
    type("VR");
    EXPECT_EQ(m_counts.debug, 1);
}

TEST_F(HiddenKeysTest, CPressesConnect)
{
    type("C");
    EXPECT_EQ(m_counts.connect, 1);
}

} // namespace
