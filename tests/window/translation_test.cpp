// The window in another language: every text it shows goes through the
// translation (the pseudo-language marks each one and makes it 40% longer),
// none is cut and no control covers another at that length, the German
// menus' keys do not collide, and the window mirrors right to left.
#include "RecordingCanvas.h"
#include "WindowFixture.h"

#include "desktop/Translations.h"
#include "window/ChangedFileBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSet>

namespace {

bool marked(const QString& text) { return text.startsWith(QStringLiteral("⟦")) && text.endsWith(QStringLiteral("⟧")); }

// The letter after each "&" (not "&&") of the texts, lower case.
QStringList keysOf(const QStringList& texts)
{
    QStringList keys;
    for (const QString& text : texts) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                if (text[i + 1] != QLatin1Char('&'))
                    keys << text[i + 1].toLower();
                ++i;
            }
        }
    }
    return keys;
}

QStringList menuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions) {
        if (!a->isSeparator() && a->isVisible())
            texts << a->text();
    }
    return texts;
}

QStringList duplicates(const QStringList& keys)
{
    QStringList twice;
    QSet<QString> seen;
    for (const QString& k : keys) {
        if (seen.contains(k))
            twice << k;
        seen.insert(k);
    }
    return twice;
}

class Translated : public WindowFixture {
protected:
    void TearDown() override
    {
        WindowFixture::TearDown();
        useTranslation({});
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // The window with a few items, one ticked, the list changed, the find
    // bar open with a count, and the bar for a file changed elsewhere shown.
    void startBusy(ChangedFileBar::Kind kind = ChangedFileBar::Kind::Changed)
    {
        start();
        fill({QStringLiteral("[x] Milk"), QStringLiteral("Bread"), QStringLiteral("Eggs")});
        action("Insertitem1")->trigger();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        action("Find1")->trigger();
        QTest::keyClicks(part<FindBar>("FindBar1")->edtFind, QStringLiteral("e"));
        changeBar()->showFor(kind);
        QApplication::processEvents();
    }
    // Every text the window shows a user or a screen reader, with where it is.
    std::vector<std::pair<QString, QString>> shownTexts() const
    {
        std::vector<std::pair<QString, QString>> texts;
        const auto add = [&texts](const QObject* o, const char* what, const QString& text) {
            if (!text.isEmpty())
                texts.emplace_back(o->objectName() + QLatin1Char(' ') + QLatin1String(what) + QLatin1Char(' ')
                                       + o->metaObject()->className(),
                                   text);
        };
        for (const QAction* a : form->findChildren<QAction*>()) {
            if (!a->isSeparator()) {
                add(a, "text", a->text());
                add(a, "tool tip",
                    a->toolTip() == QString(a->text()).remove(QLatin1Char('&')) ? QString() : a->toolTip());
            }
        }
        for (const QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form.get()) || w->objectName() == QLatin1String("edtFind")
                || w->parentWidget() == list())
                continue;
            if (const auto* b = qobject_cast<const QAbstractButton*>(w))
                add(w, "text", b->text());
            if (const auto* l = qobject_cast<const QLabel*>(w))
                add(w, "text", l->text());
            add(w, "tool tip", w->toolTip());
            add(w, "accessible name", w->accessibleName());
            add(w, "accessible description", w->accessibleDescription());
        }
        return texts;
    }
};

TEST_F(Translated, EveryTextTheWindowShowsIsTranslated)
{
    ASSERT_TRUE(useTranslation(QStringLiteral("en_XA")));
    for (const auto kind : {ChangedFileBar::Kind::Changed, ChangedFileBar::Kind::Gone}) {
        startBusy(kind);
        const auto texts = shownTexts();
        ASSERT_GT(texts.size(), 40u) << "the window's texts were found";
        for (const auto& [where, text] : texts)
            EXPECT_TRUE(marked(text)) << where.toStdString() << ": " << text.toStdString();
        // The status bar's panels and a merge's account.
        EXPECT_TRUE(marked(statusBar()->PanelText(0))) << statusBar()->PanelText(0).toStdString();
        EXPECT_TRUE(marked(statusBar()->PanelText(1))) << statusBar()->PanelText(1).toStdString();
        MergeAccount account;
        account.added = 3;
        account.removed = 1;
        EXPECT_TRUE(marked(ChangedFileBar::mergedText(account)));
        document().setModified(false);
        form.reset();
    }
    // A question, its buttons and the About box.
    start();
    fill({QStringLiteral("[x] Milk")});
    dlg->answers.push_back(mrNo);
    action("UncheckAll1")->trigger();
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_TRUE(marked(dlg->questions[0].message)) << dlg->questions[0].message.toStdString();
    for (const TDialogButton b : {dbYes, dbNo, dbOK, dbCancel}) {
        int member = 0;
        while ((1u << member) != unsigned(b))
            ++member;
        EXPECT_TRUE(marked(dialogButtonCaption(member))) << dialogButtonCaption(member).toStdString();
    }
    EXPECT_TRUE(marked(dialogKindCaption(dkConfirmation)));
    AboutBox box; // made in the language loaded, as the program makes it
    EXPECT_TRUE(marked(box.Caption())) << box.Caption().toStdString();
    EXPECT_TRUE(marked(box.btnOk->text()));
    // Laid out, nothing in it is cut at that length.
    box.show();
    QApplication::processEvents();
    for (QWidget* w : box.findChildren<QWidget*>()) {
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))) {
            // The design fixes the button's size: its text must fit inside.
            if (const auto* b = qobject_cast<QAbstractButton*>(w)) {
                const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
                EXPECT_LE(text + 8, b->width()) << w->objectName().toStdString();
            } else {
                EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
            }
            EXPECT_TRUE(box.rect().contains(QRect(w->mapTo(&box, QPoint(0, 0)), w->size())))
                << w->objectName().toStdString();
        }
    }
}

TEST_F(Translated, NoTextIsCutAndNoControlCoversAnotherAtFortyPercentLonger)
{
    ASSERT_TRUE(useTranslation(QStringLiteral("en_XA")));
    for (const auto kind : {ChangedFileBar::Kind::Changed, ChangedFileBar::Kind::Gone}) {
        startBusy(kind);
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form.get()) || w->parentWidget() == list())
                continue;
            const auto* label = qobject_cast<QLabel*>(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            if ((!label || label->text().isEmpty()) && (!button || button->text().isEmpty()))
                continue;
            const QString name = w->objectName() + QLatin1Char(' ') + (label ? label->text() : button->text());
            if (label && label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height())
                    << name.toStdString();
            } else {
                EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString();
            }
            // Inside its parent and the window, and clear of the other controls beside it.
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name.toStdString();
            EXPECT_TRUE(form->rect().contains(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size())))
                << name.toStdString() << " reaches past the window";
            for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != w && other->isVisibleTo(form.get()) && !other->isWindow()) {
                    EXPECT_FALSE(other->geometry().intersects(w->geometry()))
                        << name.toStdString() << " and " << other->objectName().toStdString();
                }
            }
        }
        // TRANSLATION_SHOTS names a folder for a picture of each, to look at.
        if (qEnvironmentVariableIsSet("TRANSLATION_SHOTS")) {
            form->grab().save(qEnvironmentVariable("TRANSLATION_SHOTS")
                              + QStringLiteral("/pseudo-%1.png").arg(int(kind)));
        }
        // Every menu of the bar is on it (none pushed into an overflow).
        const QMenuBar* bar = form->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        for (QAction* menu : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(menu))) << menu->text().toStdString();
        document().setModified(false);
        form.reset();
    }
}

TEST_F(Translated, GermanKeysDoNotCollideInAMenuTheBarOrAQuestion)
{
    ASSERT_TRUE(useTranslation(QStringLiteral("de")));
    start();
    const QMenuBar* bar = form->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    const QStringList barKeys = keysOf(menuTexts(bar->actions()));
    EXPECT_EQ(barKeys.size(), bar->actions().size()) << "every menu has its key";
    EXPECT_TRUE(duplicates(barKeys).isEmpty()) << barKeys.join(QLatin1Char(' ')).toStdString();
    for (const QAction* menu : bar->actions()) {
        const QStringList keys = keysOf(menuTexts(menu->menu()->actions()));
        EXPECT_TRUE(duplicates(keys).isEmpty()) << menu->text().toStdString() << ": " << keys.join(' ').toStdString();
    }
    // The bar for a changed file: its buttons share the window with the menu bar's keys.
    QStringList barButtons;
    for (const QAbstractButton* b : changeBar()->findChildren<QAbstractButton*>())
        barButtons << b->text();
    const QStringList keys = keysOf(barButtons) + barKeys;
    EXPECT_TRUE(duplicates(keys).isEmpty()) << keys.join(QLatin1Char(' ')).toStdString();
    // The questions' button sets.
    QStringList question;
    for (const int member : {0, 1, 3})
        question << dialogButtonCaption(member);
    EXPECT_EQ(question, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")}));
}

TEST_F(Translated, RightToLeftTheWindowMirrorsAndABoxStillTicks)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    start();
    fill({QStringLiteral("Bread"), QStringLiteral("Milk")});
    // The tool bar starts at the right.
    EXPECT_GT(button("btnNew")->x(), button("btnExit")->x());
    const QMenuBar* bar = form->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    EXPECT_GT(bar->actionGeometry(bar->actions().first()).x(), bar->actionGeometry(bar->actions().last()).x());
    // Each item's box is at the right of its label, is painted there, and a
    // click on it ticks the item.
    ListItem* milk = itemCalled(QStringLiteral("Milk"));
    const QRect box = list()->CheckRect(milk);
    const QRect label = list()->LabelRect(milk);
    ASSERT_TRUE(box.isValid());
    EXPECT_GT(box.left(), label.left()) << "box " << box.x() << ", label " << label.x();
    // The first column is the one at the right.
    EXPECT_GT(label.left(), list()->viewport()->width() / 2) << "label at " << label.x();
    const QImage shot = list()->viewport()->grab().toImage();
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 4) << "the box is painted where it is hit";
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
    EXPECT_TRUE(milk->Checked());

    // The rename editor opens over the caption where it is shown.
    list()->setSelected(milk);
    action("Change1")->trigger();
    QApplication::processEvents();
    const auto* editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor open";
    EXPECT_TRUE(editor->geometry().intersects(list()->LabelRect(milk))) << "editor at " << editor->x();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // The find bar's box is at its right, its buttons follow to the left.
    action("Find1")->trigger();
    QApplication::processEvents();
    const FindBar* find = part<FindBar>("FindBar1");
    EXPECT_GT(find->edtFind->x(), find->btnFindNext->x());
}

// Printing draws the page as a page is read, whatever way the window runs.
TEST_F(Translated, RightToLeftPrintsTheSamePage)
{
    start();
    fill({QStringLiteral("[x] Bread"), QStringLiteral("Milk"), QStringLiteral("Eggs")});
    RecordingCanvas leftToRight;
    form->DrawPrintout(leftToRight);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    RecordingCanvas rightToLeft;
    form->DrawPrintout(rightToLeft);
    ASSERT_FALSE(leftToRight.record.isEmpty());
    EXPECT_EQ(rightToLeft.record, leftToRight.record);
}

} // namespace

namespace {

TEST_F(Translated, TheLogKeepsAGermanQuestionAsReadWithItsKindAndAnswerInEnglish)
{
    ASSERT_TRUE(useTranslation(QStringLiteral("de")));
    start();
    fill({QStringLiteral("[x] Milch")});
    clearLog();
    dlg->answers.push_back(mrNo);
    action("UncheckAll1")->trigger();
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("Confirm=\"Sollen wirklich alle Häkchen entfernt werden?\""),
                                          QStringLiteral("No")}));
}

} // namespace
