/*
 * Turns main-window key presses made while Ctrl and Alt are held into the hidden-key signals. Each
 * letter is fed to both sequence matchers, which complete independently; M and C also act alone,
 * even inside a sequence.
 */
#include "diagnostics/HiddenKeys.h"

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

HiddenKeys::HiddenKeys(QObject* parent)
    : QObject(parent), m_debugWindow(QStringLiteral("KWIVR")), m_testPanel(QStringLiteral("ZOMAF"))
{}

bool HiddenKeys::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier) || !modifiers.testFlag(Qt::AltModifier))
        return false;
    // Holding Ctrl and Alt is part of the gesture, not a key of the sequences.
    if (isModifierKey(key))
        return false;
    // Any non-letter is fed as a null character, which matches no letter, so a digit typed
    // mid-sequence sets both matchers back to the start.
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const QChar ch = letter ? QChar(u'A' + (key - Qt::Key_A)) : QChar(u'\0');
    if (m_debugWindow.feed(ch))
        Q_EMIT showDebugWindow();
    if (m_testPanel.feed(ch))
        Q_EMIT showTestPanel();
    if (key == Qt::Key_M)
        Q_EMIT freeCursor();
    else if (key == Qt::Key_C)
        Q_EMIT connectPressed();
    return letter;
}
