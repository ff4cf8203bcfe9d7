// Colour contrast: the luminance and ratio of the accessibility guidelines,
// and the colours chosen to reach a ratio.
#include "core/Contrast.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

QColor rgb(const char* name) { return QColor(QString::fromLatin1(name)); }

TEST(Contrast, LuminanceAndRatioAsTheGuidelinesReckonThem)
{
    struct Case {
        const char* a;
        const char* b;
        double luminanceA;
        double ratio;
    };
    const Case cases[] = {
        {"#ffffff", "#000000", 1.0, 21.0},
        {"#000000", "#000000", 0.0, 1.0},
        // The primaries weigh as the luminance formula has it.
        {"#ff0000", "#000000", 0.2126, 5.252},
        {"#00ff00", "#000000", 0.7152, 15.304},
        {"#0000ff", "#000000", 0.0722, 2.444},
        // The guidelines' own examples: the lightest grey that passes for
        // text on white, and the one just too light.
        {"#767676", "#ffffff", 0.1812, 4.54},
        {"#777777", "#ffffff", 0.1845, 4.48},
        // Below the sRGB threshold the channel is linear.
        {"#0a0a0a", "#ffffff", 10 / 255.0 / 12.92, 1.05 / (10 / 255.0 / 12.92 + 0.05)},
        // The tool bar's old ink on a dark tool bar: next to invisible.
        {"#303a46", "#323232", 0.0410, 1.111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " on " + c.b);
        EXPECT_NEAR(relativeLuminance(rgb(c.a)), c.luminanceA, 0.0005);
        EXPECT_NEAR(contrastRatio(rgb(c.a), rgb(c.b)), c.ratio, 0.005);
        EXPECT_DOUBLE_EQ(contrastRatio(rgb(c.a), rgb(c.b)), contrastRatio(rgb(c.b), rgb(c.a)))
            << "the order does not matter";
    }
}

// A colour whose red, green and blue keep their order: the hue stays.
bool sameChannelOrder(const QColor& a, const QColor& b)
{
    auto order = [](const QColor& c) {
        return std::tuple{c.red() > c.green(), c.green() > c.blue(), c.red() > c.blue()};
    };
    return order(a) == order(b);
}

TEST(Contrast, ColoursThatFallShortMoveJustFarEnoughAwayFromTheBackground)
{
    enum Way { Kept, Lighter, Darker };
    struct Case {
        const char* wanted;
        const char* background;
        double ratio;
        Way way;
    };
    const Case cases[] = {
        {"#000000", "#ffffff", 3.0, Kept},    {"#c83a32", "#efefef", 3.0, Kept}, // a red accent on a light tool bar
        {"#303a46", "#323232", 3.0, Lighter},                                    // dark ink on a dark tool bar
        {"#c83a32", "#323232", 3.0, Lighter},                                    // a red accent there
        {"#2f6fc6", "#222020", 3.0, Kept},                                       // blue letters on a very dark tool bar
        {"#2f6fc6", "#323232", 3.0, Lighter},                                    // and on a less dark one
        {"#ababab", "#ffffff", 3.0, Darker},                                     // a faint box outline on a white list
        {"#242424", "#3d3d3d", 3.0, Lighter}, // a dark outline on a dark grey list: even black is too near
        {"#ffffff", "#ffffff", 3.0, Darker},  {"#000000", "#000000", 3.0, Lighter},
        {"#777777", "#777777", 3.0, Darker}, // either way works; towards black is the shorter
        {"#777777", "#777777", 4.5, Darker}, // white reaches only 4.48 against it
        {"#ffffff", "#308cc6", 4.0, Darker}, // from above the background, through it, to below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " on " + c.background + " for " + std::to_string(c.ratio));
        const QColor wanted = rgb(c.wanted), background = rgb(c.background);
        const QColor got = withContrast(wanted, background, c.ratio);
        EXPECT_GE(contrastRatio(got, background), c.ratio);
        switch (c.way) {
        case Kept:
            EXPECT_EQ(got, wanted);
            break;
        case Lighter:
            EXPECT_GT(relativeLuminance(got), relativeLuminance(background));
            break;
        case Darker:
            EXPECT_LT(relativeLuminance(got), relativeLuminance(background));
            break;
        }
        if (c.way != Kept) {
            EXPECT_TRUE(sameChannelOrder(got, wanted)) << got.name().toStdString();
            // No farther than needed: most of the way there is still too little.
            const QColor short_(qRound(wanted.red() + (got.red() - wanted.red()) * 0.9),
                                qRound(wanted.green() + (got.green() - wanted.green()) * 0.9),
                                qRound(wanted.blue() + (got.blue() - wanted.blue()) * 0.9));
            EXPECT_LT(contrastRatio(short_, background), c.ratio) << got.name().toStdString();
        }
    }
}

TEST(Contrast, AgainstSeveralBackgroundsEachIsReached)
{
    struct Case {
        const char* wanted;
        const char* first;
        const char* second;
        double ratio;
    };
    const Case cases[] = {
        {"#2f6fc6", "#222020", "#48484b", 4.5}, // blue letters on a dark bar and on a button down in it
        {"#c83a32", "#efefef", "#dbdbdb", 4.5}, // a red cross on a light bar and a button down
        {"#303a46", "#323232", "#373737", 3.0},
        // From white towards black the colour first nears the white
        // background's contrast and then leaves the black one's: only a
        // stretch in the middle reaches both.
        {"#ffffff", "#000000", "#ffffff", 3.0},
        {"#000000", "#000000", "#ffffff", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " on " + c.first + " and " + c.second);
        const QColor got = withContrast(rgb(c.wanted), {rgb(c.first), rgb(c.second)}, c.ratio);
        EXPECT_GE(contrastRatio(got, rgb(c.first)), c.ratio) << got.name().toStdString();
        EXPECT_GE(contrastRatio(got, rgb(c.second)), c.ratio) << got.name().toStdString();
        EXPECT_TRUE(sameChannelOrder(got, rgb(c.wanted))) << got.name().toStdString();
    }
    // Where nothing reaches it against both, the end that comes nearest.
    EXPECT_EQ(withContrast(rgb("#777777"), {rgb("#777777"), rgb("#888888")}, 7.0), QColor(Qt::black));
}

TEST(Contrast, OutOfReachGivesTheNearestEndAndColoursComeOutOpaque)
{
    // Against mid grey nothing reaches 7: black comes nearest (4.69 to 4.48 for white).
    EXPECT_EQ(withContrast(rgb("#777777"), rgb("#777777"), 7.0), QColor(Qt::black));
    EXPECT_EQ(withContrast(rgb("#777777"), rgb("#888888"), 21.0), QColor(Qt::black));
    EXPECT_EQ(withContrast(rgb("#777777"), rgb("#101010"), 21.0), QColor(Qt::white));
    QColor faint(0, 0, 0, 40);
    EXPECT_EQ(withContrast(faint, Qt::white).alpha(), 255);
    EXPECT_EQ(withContrast(faint, Qt::white), QColor(Qt::black)) << "the colour, not the half-seen shade of it";
}

TEST(Contrast, BoxOutlinesStandOutInEveryPalette)
{
    struct Case {
        const char* palette;
        const char* text;
        const char* background;
    };
    const Case cases[] = {
        {"light", "#000000", "#ffffff"},
        {"GTK dark list", "#f0f0f0", "#242424"},
        {"GTK dark tool bar", "#f0f0f0", "#323232"},
        {"qt6ct darker list", "#ffffff", "#3d3d3d"},
        {"selected row", "#ffffff", "#308cc6"},
        {"text hardly apart from its background", "#555555", "#444444"},
        {"light text on light", "#eeeeee", "#ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        const QColor text = rgb(c.text), background = rgb(c.background);
        const QColor outline = boxOutline(text, background);
        EXPECT_GE(contrastRatio(outline, background), kGraphicsContrast);
        // Some room for a row the style tints a little.
        EXPECT_GE(contrastRatio(outline, background), std::min(kTextContrast, contrastRatio(text, background)));
        if (contrastRatio(text, background) >= 2 * kGraphicsContrast) {
            EXPECT_LT(contrastRatio(outline, background), contrastRatio(text, background)) << "softer than the text";
        }
    }
}

TEST(Contrast, BoxOutlinesAskedAgainAnswerTheSame)
{
    // Painting asks for the same few pairs over and over, in any order; the
    // answers kept must each stay with their own pair, also once more pairs
    // were asked than are kept.
    std::vector<std::pair<QColor, QColor>> pairs;
    for (int i = 0; i < 12; ++i)
        pairs.emplace_back(QColor::fromHsv(i * 30, 200, 120 + i * 10), QColor::fromHsv(359 - i * 30, 40, 250 - i * 15));
    std::vector<QRgb> first;
    for (const auto& [text, background] : pairs)
        first.push_back(boxOutline(text, background).rgb());
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const std::size_t i = round == 1 ? pairs.size() - 1 - k : (k * 5 + round) % pairs.size();
            EXPECT_EQ(boxOutline(pairs[i].first, pairs[i].second).rgb(), first[i])
                << "pair " << i << ", round " << round;
        }
    }
}

} // namespace
