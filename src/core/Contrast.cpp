#include "core/Contrast.h"

#include <algorithm>
#include <array>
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

double leastContrast(const QColor& colour, std::initializer_list<QColor> backgrounds)
{
    double least = 21;
    for (const QColor& background : backgrounds)
        least = std::min(least, contrastRatio(colour, background));
    return least;
}

// The smallest step (0 to 1) from `wanted` towards `end` at which the
// colour reaches the ratio against every background, or -1 when none does.
// Against one background the colours that reach it are the end of the way
// (luminance only grows, or only falls); against several they may be two
// stretches, so the way is walked in small steps and the step that first
// reaches it is then narrowed down.
double stepTowards(const QColor& wanted, const QColor& end, std::initializer_list<QColor> backgrounds, double ratio)
{
    auto reaches = [&](double t) { return leastContrast(mix(wanted, end, t), backgrounds) >= ratio; };
    constexpr int kSteps = 64;
    for (int i = 1; i <= kSteps; ++i) {
        double high = double(i) / kSteps;
        if (!reaches(high))
            continue;
        double low = double(i - 1) / kSteps;
        for (int k = 0; k < 16; ++k) {
            const double t = (low + high) / 2;
            (reaches(t) ? high : low) = t;
        }
        return high;
    }
    return -1;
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

QColor withContrast(const QColor& wanted, std::initializer_list<QColor> backgrounds, double ratio)
{
    const QColor from = wanted.toRgb();
    const QColor opaque(from.red(), from.green(), from.blue());
    if (leastContrast(opaque, backgrounds) >= ratio)
        return opaque;
    const double towardsWhite = stepTowards(opaque, Qt::white, backgrounds, ratio);
    const double towardsBlack = stepTowards(opaque, Qt::black, backgrounds, ratio);
    if (towardsWhite < 0 && towardsBlack < 0) // nothing reaches it: the end that comes nearest
        return leastContrast(Qt::white, backgrounds) > leastContrast(Qt::black, backgrounds) ? QColor(Qt::white)
                                                                                             : QColor(Qt::black);
    if (towardsBlack < 0 || (towardsWhite >= 0 && towardsWhite <= towardsBlack))
        return mix(opaque, Qt::white, towardsWhite);
    return mix(opaque, Qt::black, towardsBlack);
}

QColor withContrast(const QColor& wanted, const QColor& background, double ratio)
{
    return withContrast(wanted, {background}, ratio);
}

QColor boxOutline(const QColor& text, const QColor& background)
{
    // Asked for every box painted, and a palette has only a few pairs of
    // text and background: the last few answers are kept, since reaching a
    // contrast can take a few hundred trials of a colour.
    struct Kept {
        QRgb text = 0, background = 0, outline = 0;
        bool valid = false;
    };
    thread_local std::array<Kept, 8> kept;
    thread_local std::size_t next = 0;
    const QRgb t = text.rgba(), b = background.rgba();
    for (const Kept& k : kept) {
        if (k.valid && k.text == t && k.background == b)
            return QColor::fromRgba(k.outline);
    }
    // Styles tint a row a little under the pointer or the focus, so the
    // outline aims above the minimum, at what text needs; never past the
    // text's own contrast, where that is less.
    const double aim = std::max(kGraphicsContrast, std::min(kTextContrast, contrastRatio(text, background)));
    const QColor outline = withContrast(mix(text.toRgb(), background.toRgb(), 0.5), background, aim);
    kept[next] = {t, b, outline.rgba(), true};
    next = (next + 1) % kept.size();
    return outline;
}
