#pragma once
// Switching a window between normal and stay-on-top.
#include <QString>

class QWidget;

// Whether the platform of that name (as QGuiApplication::platformName()
// gives it) can keep a window above the others. Wayland's shell has no such
// request: the compositor stacks windows as it sees fit, and the
// stay-on-top hint does nothing there.
bool canStayOnTop(const QString& platformName);

// The platform the program's windows are on: QGuiApplication::platformName(),
// or the name set here (tests); an empty name puts the real one back.
QString windowPlatform();
void setWindowPlatform(const QString& name);

// Gives `window` the stay-on-top style or takes it away, and shows it again
// when it was shown. Qt re-creates the native window for that, so the window
// is hidden and shown, and its show event runs again. The widgets inside
// keep their state; an in-place editor that has the focus stays open with its
// text, where the window's passing loss of activation would otherwise end the
// edit. Does nothing when the window already has that style; returns whether
// the style changed.
bool setStayOnTop(QWidget* window, bool onTop);
