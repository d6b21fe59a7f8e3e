#pragma once
// What the desktop the client shows on offers: a compositing manager (only then do translucent
// windows show what lies behind them, so a drawn shadow is a shadow and not a black band) and a
// system tray (only then can a window hide to it and balloons show there), and windows of any
// shape (a window mask: what a corner notice slides in through).

#include <functional>

namespace platform {

// Asked each time: a compositor or a tray may come and go while the client runs.
bool compositingManagerRunning();
bool systemTrayAvailable();
bool windowShapesSupported();

// Tests answer in place of the desktop; an empty function gives the desktop's own answer back.
void setCompositingProbe(std::function<bool()> probe);
void setSystemTrayProbe(std::function<bool()> probe);

} // namespace platform
