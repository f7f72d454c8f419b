#pragma once

// Tests whose executable has no application object of its own (no GuiTestMain) make a QCoreApplication on
// first use, kept for the whole run: sockets, timers and WaitFor need one. Does nothing when an
// application object exists already.
void EnsureApplication();
