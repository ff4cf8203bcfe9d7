#include "window/FindBar.h"

#include "checklist/ItemFinder.h"
#include "core/Contrast.h"
#include "widgets/Application.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {
QString wrappedForward() { return FindBar::tr("Reached the end, continued from the top"); }
QString wrappedBackward() { return FindBar::tr("Reached the top, continued from the bottom"); }
QString notFound() { return FindBar::tr("Not found"); }
} // namespace

FindBar::FindBar(ChecklistView* list, QWidget* parent) : QWidget(parent), m_list(list), m_search(list->Items())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setAccessibleName(tr("Find"));
    // The clear button is made when the bar is first shown (setVisible):
    // its icon is looked up in the desktop's icon theme, which the window's
    // start need not wait for while the bar is hidden.
    edtFind->installEventFilter(this);
    btnFindNext = new QPushButton(tr("Next"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindPrevious = new QPushButton(tr("Previous"), this);
    btnFindPrevious->setObjectName(QStringLiteral("btnFindPrevious"));
    chkMatchCase = new QCheckBox(tr("Match case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    lblFindCount = new NoticeLabel(this);
    lblFindCount->setObjectName(QStringLiteral("lblFindCount"));
    lblFindNote = new NoticeLabel(this);
    lblFindNote->setObjectName(QStringLiteral("lblFindNote"));
    layout->addWidget(edtFind, 1);
    layout->addWidget(btnFindNext);
    layout->addWidget(btnFindPrevious);
    layout->addWidget(chkMatchCase);
    layout->addWidget(lblFindCount);
    layout->addWidget(lblFindNote, 1);

    // Typing and the case box search again from the selected item itself,
    // so a longer text stays on an item that still holds it.
    searchAsTyped();
    connect(chkMatchCase, &QCheckBox::toggled, this,
            guarded(chkMatchCase, [this](bool) { find(selectedIndex(), true); }));
    connect(btnFindNext, &QPushButton::clicked, this, guarded(btnFindNext, [this](bool) { FindNext(); }));
    connect(btnFindPrevious, &QPushButton::clicked, this, guarded(btnFindPrevious, [this](bool) { FindPrevious(); }));
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, guarded(this, [this] { work(); }));
    m_changed.setSingleShot(true);
    m_changed.setInterval(0);
    connect(&m_changed, &QTimer::timeout, this, guarded(this, [this] { recount(); }));
    connect(&m_search, &BackgroundFind::finished, this, guarded(this, [this] {
        if (!m_recounting && m_selected != m_search.hit().index && m_search.hit().index >= 0)
            select(m_search.hit());
        showFound(m_search.hit(), m_search.count());
    }));
    ListItems* items = m_list->Items();
    const auto changed = [this] { listChanged(); };
    connect(items, &QAbstractItemModel::dataChanged, this, changed);
    connect(items, &QAbstractItemModel::rowsInserted, this, changed);
    connect(items, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(items, &QAbstractItemModel::layoutChanged, this, changed);
    connect(items, &QAbstractItemModel::modelReset, this, changed);
}

void FindBar::searchAsTyped()
{
    disconnect(m_searchAsTyped);
    m_searchAsTyped = connect(edtFind, &QLineEdit::textChanged, this,
                              guarded(edtFind, [this](const QString&) { find(selectedIndex(), true); }));
}

void FindBar::setVisible(bool visible)
{
    if (visible && !edtFind->isClearButtonEnabled()) {
        edtFind->setClearButtonEnabled(true);
        // The button follows the text before the search does, as it did
        // when the box was made with it: the search's note then widens the
        // window to its least width with the button already in the box.
        searchAsTyped();
    }
    QWidget::setVisible(visible);
}

void FindBar::listChanged()
{
    if (isVisible() && !edtFind->text().isEmpty())
        m_changed.start();
}

void FindBar::recount()
{
    // A search of the user's still running counts the list as it is now.
    if (!isVisible() || edtFind->text().isEmpty() || ((m_slices.isActive() || m_search.running()) && !m_recounting))
        return;
    m_slices.stop();
    m_search.cancel();
    const int from = selectedIndex();
    m_job =
        FindJob(CaptionMatcher(edtFind->text(), chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive),
                from < 0 ? 0 : from, true);
    m_forward = true;
    m_recounting = true;
    if (!searchElsewhere())
        work();
}

int FindBar::selectedIndex() const
{
    const ListItem* item = m_list->Selected();
    // -1 stands for no usable starting item: nothing is selected, or the list is in the middle of
    // an update and the index cannot be relied on.
    return item && !m_list->Items()->Updating() ? item->Index() : -1;
}

void FindBar::Open()
{
    show();
    // The focus first, then the selection: a screen reader that hears of
    // the box's caret before its focus takes the box in silence.
    edtFind->setFocus(Qt::OtherFocusReason);
    edtFind->selectAll();
}

void FindBar::Close()
{
    hide();
    m_list->setFocus(Qt::OtherFocusReason);
}

void FindBar::FindNext()
{
    if (edtFind->text().isEmpty()) {
        Open();
        return;
    }
    show();
    const int selected = selectedIndex();
    // One past the selection, or the same match would be found again: with item 4 selected the
    // search starts at 5.
    find(selected < 0 ? 0 : selected + 1, true);
}

void FindBar::FindPrevious()
{
    if (edtFind->text().isEmpty()) {
        Open();
        return;
    }
    show();
    const int selected = selectedIndex();
    // Without a selection the search starts at the last item. With item 0 selected, or in an empty
    // list, this gives -1, which find() passes on unchanged when going backward.
    find(selected < 0 ? m_list->Items()->Count() - 1 : selected - 1, false);
}

void FindBar::find(int from, bool forward)
{
    m_slices.stop();
    m_search.cancel();
    const QString text = edtFind->text();
    if (text.isEmpty()) {
        m_job = {};
        showOutcome(QString(), QString(), false);
        return;
    }
    if (from < 0 && forward)
        from = 0;
    m_job = FindJob(CaptionMatcher(text, chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive), from,
                    forward);
    m_forward = forward;
    m_selected = -1;
    m_recounting = false;
    if (!searchElsewhere())
        work();
}

bool FindBar::searchElsewhere()
{
    // Up to this many items are read here in a few slices; beyond, copying
    // the captions' views costs the window's thread less than reading them.
    constexpr int kHereItems = 32768;
    if (m_list->Items()->Count() <= kHereItems)
        return false;
    m_search.start(m_job.matcher(), m_job.from(), m_job.forward(), true);
    m_job = {};
    // The last search's count and note would stand beside this one's item.
    if (!m_recounting && (!lblFindCount->text().isEmpty() || !lblFindNote->text().isEmpty()))
        showOutcome(QString(), QString(), false);
    return true;
}

void FindBar::work()
{
    ListItems* items = m_list->Items();
    if (items->Updating()) { // the items are not where the view shows them: later
        m_slices.start();
        return;
    }
    // A slice is what a frame has room for beside whatever else the same
    // turn of the event loop does (the key that started it, another
    // slice of work of the window's); the rest waits for the next turn.
    constexpr int kSliceItems = 16384;
    constexpr qint64 kSliceNs = 4'000'000;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    do {
        done = m_job.run(*items, kSliceItems);
        if (!m_recounting && m_job.searched() && m_selected != m_job.hit().index)
            select(m_job.hit());
    } while (!done && clock.nsecsElapsed() < kSliceNs);
    if (!done) {
        // The last search's count and note would stand beside this one's item.
        if (!m_recounting && (!lblFindCount->text().isEmpty() || !lblFindNote->text().isEmpty()))
            showOutcome(QString(), QString(), false);
        m_slices.start();
        return;
    }
    showFound(m_job.hit(), m_job.count());
}

void FindBar::showFound(const FindHit& hit, const MatchCount& count)
{
    const bool recounted = m_recounting;
    m_recounting = false;
    if (hit.index < 0) {
        showOutcome(notFound(), QString(), true, !recounted);
        return;
    }
    if (recounted) {
        // The selected item is no match any more: how many there are.
        if (hit.index != selectedIndex()) {
            showOutcome(tr("%n found", nullptr, count.total), QString(), false, false);
            return;
        }
        showOutcome(tr("%1 of %2").arg(count.before + 1).arg(count.total), lblFindNote->text(), false, false);
        return;
    }
    showOutcome(tr("%1 of %2").arg(count.before + 1).arg(count.total),
                hit.wrapped ? (m_forward ? wrappedForward() : wrappedBackward()) : QString(), false);
}

void FindBar::select(const FindHit& hit)
{
    m_selected = hit.index;
    ListItem* item = m_list->Items()->Item(hit.index);
    m_list->setSelected(item);
    m_list->setItemFocused(item);
    m_list->MakeVisible(item);
    emit found();
}

void FindBar::showOutcome(const QString& count, const QString& note, bool notFound, bool again)
{
    edtFind->setPalette(notFound ? notFoundPalette(palette()) : QPalette());
    if (again || lblFindCount->text() != count)
        lblFindCount->announce(count);
    if (again || lblFindNote->text() != note)
        lblFindNote->announce(note);
    // Read with the box, which has the keyboard.
    edtFind->setAccessibleDescription(note.isEmpty() ? count : count + QStringLiteral(". ") + note);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(edtFind, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QPalette FindBar::notFoundPalette(const QPalette& normal)
{
    QPalette p = normal;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = normal.color(group, QPalette::Base);
        // A quarter of the base made red: pink on white, deep red on black.
        const QColor red(0xe0, 0x1b, 0x24);
        // The share of red mixed in: white becomes about (246, 187, 189) with 0.3, black about
        // (101, 12, 16) with 0.45.
        const double t = relativeLuminance(base) > 0.5 ? 0.3 : 0.45;
        const QColor tinted = QColor::fromRgbF(float(base.redF() + (red.redF() - base.redF()) * t),
                                               float(base.greenF() + (red.greenF() - base.greenF()) * t),
                                               float(base.blueF() + (red.blueF() - base.blueF()) * t));
        p.setColor(group, QPalette::Base, tinted);
        // Measured against the tinted base, since the tint changes the contrast the text had
        // before.
        p.setColor(group, QPalette::Text, withContrast(normal.color(group, QPalette::Text), tinted, kTextContrast));
    }
    return p;
}

void FindBar::keyPressEvent(QKeyEvent* e)
{
    // Key presses that a child leaves unaccepted come up to the bar. Accepting Escape here keeps
    // it from going on to the parent.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        Close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool FindBar::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtFind && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on the keypad carries KeypadModifier; masked out, it counts as plain Enter, or
            // as Shift+Enter when Shift is held. Other modifiers leave the key to the box.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
                runGuarded(this, [&] { mods == Qt::ShiftModifier ? FindPrevious() : FindNext(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
