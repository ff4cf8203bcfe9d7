#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(int channel)
{
    // sRGB's own threshold; WCAG 2.0 printed 0.03928, which sorts every
    // 8-bit value the same way.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The smallest step (0 to 1) from `wanted` towards `end` at which the
// colour reaches the ratio, or -1 when even `end` does not. Luminance only
// grows (or only falls) on the way, so once the colour reaches the ratio it
// keeps it to the end, even where it first had to pass the background's.
double stepTowards(const QColor& wanted, const QColor& end, const QColor& background, double ratio)
{
    if (contrastRatio(end, background) < ratio)
        return -1;
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double t = (low + high) / 2;
        (contrastRatio(mix(wanted, end, t), background) >= ratio ? high : low) = t;
    }
    return high;
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor& wanted, const QColor& background, double ratio)
{
    const QColor from = wanted.toRgb();
    const QColor opaque(from.red(), from.green(), from.blue());
    if (contrastRatio(opaque, background) >= ratio)
        return opaque;
    const double towardsWhite = stepTowards(opaque, Qt::white, background, ratio);
    const double towardsBlack = stepTowards(opaque, Qt::black, background, ratio);
    if (towardsWhite < 0 && towardsBlack < 0) // nothing reaches it: the end that comes nearest
        return contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                           : QColor(Qt::black);
    if (towardsBlack < 0 || (towardsWhite >= 0 && towardsWhite <= towardsBlack))
        return mix(opaque, Qt::white, towardsWhite);
    return mix(opaque, Qt::black, towardsBlack);
}

QColor boxOutline(const QColor& text, const QColor& background)
{
    return withContrast(mix(text.toRgb(), background.toRgb(), 0.5), background);
}
