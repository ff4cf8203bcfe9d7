#pragma once
// How far two colours stand apart, as the accessibility guidelines measure it
// (WCAG 2.x relative luminance and contrast ratio), and colours chosen to
// stand apart enough: outlines of check boxes and the strokes of the tool
// bar's pictures, whatever the palette.
#include <QColor>
#include <initializer_list>

// What a box's outline or a picture's stroke needs against its background
// to be seen (non-text contrast).
inline constexpr double kGraphicsContrast = 3.0;
// What text needs to be read; also aimed at by strokes so thin that their
// antialiased edges show less than their colour.
inline constexpr double kTextContrast = 4.5;

// 0 for black to 1 for white, from the sRGB channels.
double relativeLuminance(const QColor& colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// `wanted` when it reaches `ratio` against `background`; otherwise the
// colour nearest to it on its way to white or to black (whichever needs the
// smaller step) that does. The hue stays. Colours are taken as opaque.
QColor withContrast(const QColor& wanted, const QColor& background, double ratio = kGraphicsContrast);
// The same against each of several backgrounds (a button's face and the bar
// around it); where no colour reaches the ratio against all of them, white
// or black, whichever comes nearer.
QColor withContrast(const QColor& wanted, std::initializer_list<QColor> backgrounds, double ratio = kGraphicsContrast);

// The outline of a check box drawn on `background` whose labels are in
// `text`: half way between the two, darker or lighter where that is too
// faint. It reaches the contrast text needs, or the text's own where that
// is less, and never less than the contrast graphics need.
QColor boxOutline(const QColor& text, const QColor& background);
