#pragma once
// A top-level window's outer rectangle: the client area with the frame that
// the window manager draws around it (title bar and borders), as a window's
// Left, Top, Width and Height are meant. Qt mixes the two: a window's pos()
// is its frame's top-left, geometry(), width() and height() its client
// area's. Without a window manager the frame is nothing and both agree.
//
// Under X11 the frame becomes known only once the window manager has framed
// the window, after it is first shown; until then the window counts as
// unframed. placeWhenFramed places a window again at that moment.
#include <QRect>
#include <functional>

class QWidget;

// The window's outer rectangle, as far as its frame is known.
QRect outerGeometry(const QWidget* window);

// Gives the window the outer rectangle `outer`: the frame's top-left goes to
// outer's top-left and the client area takes what the frame leaves of outer's
// size (Qt then bounds it by the window's minimum and maximum size). Acts at
// once, with the frame as far as it is known.
void setOuterGeometry(QWidget* window, const QRect& outer);

// Moves the window so that its frame's top-left is at `topLeft`; the client
// area keeps its size.
void moveOuter(QWidget* window, const QPoint& topLeft);

// Runs `place` now, and once more when the window manager has framed the
// window (on its first exposure) if that has not happened yet; by then the
// frame's size is known. A later call for the same window replaces a pending
// `place`.
void placeWhenFramed(QWidget* window, std::function<void()> place);
