#pragma once
// What the settings model needs of the library's windows. The model never calls into a window's
// widgets: it posts (or, when showing, sends) the refresh that WM_BVL_REFRESH stands for.

class IBvlWindow
{
public:
    virtual ~IBvlWindow() = default;
    // Ends the window as if the user pressed Cancel (a modal dialog ends with IDCANCEL).
    virtual void cancelWindow() = 0;
};

class IBvlHomeWindow : public IBvlWindow
{
public:
    // WM_BVL_REFRESH (0x93F): evenHidden = wParam, relayout = lParam (the number of interfaces
    // changed). post: at the window's next turn of the event loop; send: now.
    virtual void postRefresh(bool evenHidden, bool relayout) = 0;
    virtual void sendRefresh(bool evenHidden, bool relayout) = 0;
    // Shown in its normal state and brought to the front.
    virtual void showAndRaise() = 0;
    virtual bool isWindowVisible() const = 0;
    // The model lets go of the window: it goes now, or, while one of its modal loops runs, once
    // that loop has returned.
    virtual void releaseWindow() = 0;
};
