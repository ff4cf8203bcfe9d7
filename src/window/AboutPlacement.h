#pragma once
// Where the About dialog goes: centred over the main window's outer frame.
#include <QPoint>
#include <QRect>
#include <QSize>

// The dialog's outer top-left for the main window's outer frame and the
// dialog's outer size. Halves truncate toward zero, so a dialog wider than
// the main window by an odd number of pixels sits one pixel nearer its
// left edge than half the difference. The result is not kept on a screen.
QPoint aboutPosition(const QRect& mainFrame, const QSize& dialogFrame);
