// Measures, in a screen grab of the main window, how far the tool bar's
// pictures and the check boxes stand out from what is behind them (WCAG
// contrast ratio). Used by contrast_e2e.sh; it knows pixels, not widgets:
// the script says where to look.
//
//   contrast_probe list-top <png>          first row of the list's own background,
//                                          and that background's relative luminance
//   contrast_probe icon <png> <x> <y>      strokes of the 16 by 16 picture at x, y
//   contrast_probe box <png> <x> <y> <n>   outline of the n by n box at x, y
//
// icon prints "<contrast> <colour> <edges in it> <edges>": along every row
// and column of the picture, from each end, the first pixel that differs
// from the background there is the edge of a stroke; antialiasing may make
// that pixel a mix of stroke and background, so the walk goes on inwards
// while the pixels are more of the same colour. Every colour that a tenth
// of the edges or more end in, unless it is only a share of another such
// colour (the fringe of a stroke a line grazed), is a colour the picture is
// drawn in; the one
// that stands out least from the background it was met on is printed, with
// the count of edges in it.
//
// box prints the lowest contrast of the outline's pixels against the pixels
// just outside it, three places on each side; "misplaced" when the pixel
// beside the outline is not background (the box is not where it was said
// to be).
#include "core/Contrast.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {

// Below this (sum of the channel differences) two pixels count as the same.
constexpr int kSame = 6;

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// An antialiased pixel is background plus a share of the stroke's colour:
// its offset from the background points the same way as the stroke's, only
// shorter, up to rounding. A pixel of another colour (an outline's ink
// before a page's paper) is no share of what follows it.
bool isShareOf(const QColor& part, const QColor& whole, const QColor& bg, double most = 1)
{
    const double p[3] = {double(part.red() - bg.red()), double(part.green() - bg.green()),
                         double(part.blue() - bg.blue())};
    const double w[3] = {double(whole.red() - bg.red()), double(whole.green() - bg.green()),
                         double(whole.blue() - bg.blue())};
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (ww == 0)
        return false;
    const double share = (p[0] * w[0] + p[1] * w[1] + p[2] * w[2]) / ww;
    if (share <= 0 || share >= most)
        return false;
    double off = 0;
    for (int k = 0; k < 3; ++k)
        off += std::abs(p[k] - share * w[k]);
    return off <= kSame;
}

struct Stroke {
    QColor colour, background;
};

// The stroke met first on a line of pixels that starts on the background.
std::optional<Stroke> strokeOnLine(const std::vector<QColor>& line)
{
    const QColor bg = line.front();
    size_t i = 1;
    while (i < line.size() && distance(line[i], bg) <= kSame)
        ++i;
    if (i == line.size())
        return std::nullopt; // nothing drawn on this line
    QColor stroke = line[i];
    for (size_t j = i + 1; j < line.size() && j < i + 4 && isShareOf(stroke, line[j], bg); ++j)
        stroke = line[j];
    return Stroke{stroke, bg};
}

int icon(const QImage& image, int x0, int y0)
{
    const int n = 16;
    std::vector<Stroke> found;
    auto scan = [&](int x, int y, int dx, int dy) {
        // From one pixel outside the picture across it.
        std::vector<QColor> line;
        for (int k = -1; k <= n; ++k)
            line.push_back(image.pixelColor(x + k * dx, y + k * dy));
        if (const auto stroke = strokeOnLine(line))
            found.push_back(*stroke);
    };
    for (int k = 0; k < n; ++k) {
        scan(x0, y0 + k, 1, 0);
        scan(x0 + n - 1, y0 + k, -1, 0);
        scan(x0 + k, y0, 0, 1);
        scan(x0 + k, y0 + n - 1, 0, -1);
    }
    // The colours the picture's edges are drawn in: each one met on a tenth
    // of the lines or more. A line that only grazes a stroke meets its
    // antialiased fringe, clearly less of another such colour: left out.
    std::map<QRgb, std::vector<const Stroke*>> byColour;
    for (const Stroke& s : found)
        byColour[s.colour.rgb()].push_back(&s);
    const size_t often = std::max<size_t>(3, found.size() / 10);
    double weakest = 0;
    QString weakestName = QStringLiteral("-");
    size_t weakestCount = 0;
    std::vector<const Stroke*> frequent;
    for (const auto& [rgb, strokes] : byColour)
        if (strokes.size() >= often)
            frequent.push_back(strokes.front());
    auto isFringe = [&](const Stroke& s) {
        for (const Stroke* other : frequent)
            if (other->background == s.background && isShareOf(s.colour, other->colour, s.background, 0.85))
                return true;
        return false;
    };
    for (const auto& [rgb, strokes] : byColour) {
        if (strokes.size() < often || isFringe(*strokes.front()))
            continue;
        double lowest = 21;
        for (const Stroke* s : strokes)
            lowest = std::min(lowest, contrastRatio(s->colour, s->background));
        if (weakestCount == 0 || lowest < weakest) {
            weakest = lowest;
            weakestName = QColor(rgb).name();
            weakestCount = strokes.size();
        }
    }
    std::printf("%.2f %s %zu %zu\n", weakest, qPrintable(weakestName), weakestCount, found.size());
    return 0;
}

int box(const QImage& image, int x0, int y0, int n)
{
    double lowest = 21;
    for (int at : {n / 4, n / 2, n - 1 - n / 4}) {
        // Each side: the outline pixel, the one beside it outside, the background farther out.
        struct Side {
            QPoint edge, step;
        };
        const Side sides[] = {{{x0, y0 + at}, {-1, 0}},
                              {{x0 + n - 1, y0 + at}, {1, 0}},
                              {{x0 + at, y0}, {0, -1}},
                              {{x0 + at, y0 + n - 1}, {0, 1}}};
        for (const Side& s : sides) {
            const QColor edge = image.pixelColor(s.edge);
            const QColor beside = image.pixelColor(s.edge + s.step);
            const QColor bg = image.pixelColor(s.edge + 3 * s.step);
            if (distance(beside, bg) > kSame) {
                std::printf("misplaced\n");
                return 0;
            }
            lowest = std::min(lowest, contrastRatio(edge, bg));
        }
    }
    std::printf("%.2f\n", lowest);
    return 0;
}

int listTop(const QImage& image)
{
    // Down a column near the right edge, where neither menus nor items reach:
    // the menu bar's and tool bar's background with a line or two, then the
    // list's own background for good.
    const int x = image.width() - 20;
    const QColor bar = image.pixelColor(x, 1);
    for (int y = 1; y + 20 < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (distance(c, bar) <= kSame)
            continue;
        bool run = true;
        for (int k = 1; k < 20 && run; ++k)
            run = image.pixelColor(x, y + k) == c;
        if (run) {
            std::printf("%d %.3f\n", y, relativeLuminance(c));
            return 0;
        }
    }
    std::fprintf(stderr, "no list found\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: contrast_probe list-top|icon|box <png> [x y [n]]\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const QString what = QString::fromLatin1(argv[1]);
    if (what == QLatin1String("list-top"))
        return listTop(image);
    if (what == QLatin1String("icon") && argc == 5)
        return icon(image, std::atoi(argv[3]), std::atoi(argv[4]));
    if (what == QLatin1String("box") && argc == 6)
        return box(image, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: contrast_probe list-top|icon|box <png> [x y [n]]\n");
    return 2;
}
