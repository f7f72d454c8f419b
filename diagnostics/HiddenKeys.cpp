#include "diagnostics/HiddenKeys.h"

namespace {

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

HiddenKeys::HiddenKeys() : m_debugWindow(QStringLiteral("KWIVR")), m_testPanel(QStringLiteral("ZOMAF")) {}

bool HiddenKeys::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier) || !modifiers.testFlag(Qt::AltModifier))
        return false;
    // Holding Ctrl and Alt is part of the gesture, not a key of the sequences.
    if (isModifierKey(key))
        return false;
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const QChar ch = letter ? QChar(u'A' + (key - Qt::Key_A)) : QChar(u'\0');
    if (m_debugWindow.feed(ch))
        call(OnShowDebugWindow);
    if (m_testPanel.feed(ch))
        call(OnShowTestPanel);
    if (key == Qt::Key_M)
        call(OnFreeCursor);
    else if (key == Qt::Key_C)
        call(OnConnect);
    return letter;
}
