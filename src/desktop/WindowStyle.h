#pragma once
// Switching a window between normal and stay-on-top.
class QWidget;

// Gives `window` the stay-on-top style or takes it away, and shows it again
// when it was shown. Qt re-creates the native window for that, so the window
// is hidden and shown, and its show event runs again. The widgets inside
// keep their state; an in-place editor that has the focus stays open with its
// text, where the window's passing loss of activation would otherwise end the
// edit. Does nothing when the window already has that style; returns whether
// the style changed.
bool setStayOnTop(QWidget* window, bool onTop);
