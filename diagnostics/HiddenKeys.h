#pragma once

#include "diagnostics/KeySequenceMatcher.h"

#include <QObject>

// The main window's hidden keys, typed while Ctrl and Alt are held: "KWIVR" opens the debug window,
// "ZOMAF" the test panel, M frees the cursor, C presses Connect.
class HiddenKeys : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void showDebugWindow();
    void showTestPanel();
    void freeCursor();
    void connectPressed();

public:
    explicit HiddenKeys(QObject* parent = nullptr);

    // One key press of the main window; true when it was taken as a hidden key.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    KeySequenceMatcher m_debugWindow;
    KeySequenceMatcher m_testPanel;
};
