#pragma once
// Keeps the screen area the preview controllers read current from the GUI thread: the primary
// screen's width and its work area's height, again whenever the screen or its work area changes.

class QObject;

void watchScreenArea(QObject *context);
