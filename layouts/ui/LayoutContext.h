#pragma once

// What the layout panels (the camera selection, the screen view) ask about the session and the window.
class LayoutContext
{
public:
    virtual bool isLoggedIn() const = 0;   // the video session is logged in
    virtual bool isFullScreen() const = 0; // the window shows pictures only

protected:
    ~LayoutContext() = default;
};
