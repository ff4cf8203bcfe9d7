// The real font dialog, as View, Font shows it: no effects, but a sample.
#include "TestFont.h"
#include "widgets/FontDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the open dialog shows, read while it is up.
struct Seen {
    bool effectsShown = true;
    QString sampleText;
    int sampleHeight = 0;
    int textHeight = 0; // of one line in the sample's font
    int inkPixels = 0;  // in the sample, of the text's own colour or near it
};

// The sample field: the dialog's one line edit inside a group box.
QLineEdit* sampleField(QDialog* dlg)
{
    for (QLineEdit* edit : dlg->findChildren<QLineEdit*>())
        if (qobject_cast<QGroupBox*>(edit->parentWidget()))
            return edit;
    return nullptr;
}

int inkPixels(QLineEdit* edit)
{
    const QImage image = edit->grab().toImage();
    const QColor text = edit->palette().color(QPalette::Text);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - text.red()) + qAbs(c.green() - text.green()) + qAbs(c.blue() - text.blue()) < 120)
                ++count;
        }
    return count;
}

Seen showDialog(const QFont& font)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        seen.effectsShown = false;
        for (QCheckBox* box : dlg->findChildren<QCheckBox*>())
            seen.effectsShown = seen.effectsShown || box->isVisible();
        QLineEdit* sample = sampleField(dlg);
        if (sample && sample->isVisible()) {
            seen.sampleText = sample->text();
            seen.sampleHeight = sample->height();
            seen.textHeight = QFontMetrics(sample->font()).height();
            seen.inkPixels = inkPixels(sample);
        }
        dlg->reject();
    });
    FontDialogRequest request{font};
    EXPECT_FALSE(execFontDialog(nullptr, request));
    return seen;
}

TEST(FontDialog, ShowsASampleOfTheFontWithoutTheEffects)
{
    for (int points : {9, 12, 20}) {
        SCOPED_TRACE(points);
        const Seen seen = showDialog(testFont(points));
        EXPECT_FALSE(seen.effectsShown);
        EXPECT_FALSE(seen.sampleText.isEmpty());
        EXPECT_GE(seen.sampleHeight, seen.textHeight) << "a whole line of the sample fits";
        // A line of text leaves a few hundred pixels in its colour; an empty
        // or squashed field none.
        EXPECT_GT(seen.inkPixels, 50);
    }
}

} // namespace
