#pragma once

#include "diagnostics/KeySequenceMatcher.h"

#include <Qt>
#include <functional>

// The main window's hidden keys, typed while Ctrl and Alt are held: "KWIVR" opens the debug window,
// "ZOMAF" the test panel, M frees the cursor, C presses Connect.
class HiddenKeys
{
public:
    std::function<void()> OnShowDebugWindow;
    std::function<void()> OnShowTestPanel;
    std::function<void()> OnFreeCursor;
    std::function<void()> OnConnect;

    HiddenKeys();

    // One key press of the main window; true when it was taken as a hidden key.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    KeySequenceMatcher m_debugWindow;
    KeySequenceMatcher m_testPanel;
};
