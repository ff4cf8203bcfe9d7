// Drops on the main window, sent as the platform delivers them (Qt's drag
// and drop events; the real X drag between two windows is in the
// end-to-end test): a checklist file opens, text on the list is pasted.
#include "WindowFixture.h"

#include <QApplication>
#include <QMimeData>
#include <QUrl>

namespace {

class DragDrop : public WindowFixture {
protected:
    // Drags `data` onto `target` at its centre and drops it; whether the
    // window took the drop.
    bool drop(QWidget* target, QMimeData* data)
    {
        const QPoint at = target->mapTo(form.get(), target->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &move);
        const bool accepted = enter.isAccepted() && move.isAccepted();
        if (accepted) {
            QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.get(), &dropped);
        }
        delete data;
        QApplication::processEvents(); // the drop is handled once the drag has ended
        return accepted;
    }
    static QMimeData* files(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    static QMimeData* text(const QString& t)
    {
        auto* data = new QMimeData;
        data->setText(t);
        return data;
    }
};

TEST_F(DragDrop, AChecklistFileDroppedOnTheWindowOpensAfterTheQuestion)
{
    start({writeFile("mine.tkr", "0mine\r\n")});
    fill({"unsaved"});
    document().setModified(true);
    const QString other = writeFile("other.TKR", "1dropped\r\n");
    // Cancelled at the question: nothing changes.
    dlg->answers = {mrCancel};
    EXPECT_TRUE(drop(part<QWidget>("Dock971"), files({other})));
    EXPECT_EQ(captions(), (QStringList{"mine", "unsaved"}));
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message,
              "The contents of " + path("mine.tkr") + " have changed. Do you want to save the changes?");
    // Not saved: the dropped file is the document now.
    dlg->answers = {mrNo};
    EXPECT_TRUE(drop(list(), files({path("notes.txt"), other})));
    EXPECT_EQ(shown(), (QStringList{"[x] dropped"}));
    EXPECT_EQ(document().file(), other);
    EXPECT_FALSE(document().isModified());
    // Files that are no checklists are not taken.
    EXPECT_FALSE(drop(list(), files({path("notes.txt")})));
}

TEST_F(DragDrop, TextDroppedOnTheListIsPastedAndElsewhereIsRefused)
{
    start({writeFile("shop.tkr", "0Milk\r\n")});
    EXPECT_FALSE(drop(part<QWidget>("Dock971"), text("Jam")));
    EXPECT_FALSE(drop(list(), text("")));
    EXPECT_EQ(captions(), (QStringList{"Milk"}));

    auto* markdown = new QMimeData;
    markdown->setText("Jam\nTea");
    markdown->setData("text/markdown", "- [x] Jam\n- [ ] Tea\n- [ ] milk\n");
    EXPECT_TRUE(drop(list(), markdown));
    EXPECT_EQ(shown(), (QStringList{"[x] Jam", "Milk", "Tea"}));
    EXPECT_EQ(statusBar()->Note(), "1 line already in the list was left out");
    EXPECT_EQ(document().history().undoText(), "Drop");
    action("Undo1")->trigger();
    EXPECT_EQ(shown(), (QStringList{"Milk"}));
}

} // namespace
