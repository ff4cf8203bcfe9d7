/*
 * Walks the tree of widgets under a form and copies the state of the named ones to registry values
 * or back. SaveSettings and LoadSettings start at the form; SaveControls and LoadControls recurse
 * through childControls, and both use FormPath for the section name, so a value is looked up under
 * the key it was written to. saveValue and loadValue form a matched pair: a kind handled in one
 * needs the same name and format in the other. Product has to be the same at save and load, since
 * it is part of the key. The small widgets at the end supply state that this walk stores or
 * deliberately leaves out.
 */
#include "settings/FormSettings.h"

#include "core/Exceptions.h"
#include "core/UserFolders.h"
#include "desktop/WindowFrame.h"
#include "settings/FilePicker.h"
#include "storage/Registry.h"
#include "widgets/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The dynamic property that markAsForm sets and isForm reads; both must use the same name.
const char* const kFormProperty = "tkForm";
// The value names a window's placement is stored under, and the one each
// column width adds to its control's name.
const QString kTopValue = QStringLiteral("_Top");
const QString kLeftValue = QStringLiteral("_Left");
const QString kHeightValue = QStringLiteral("_Height");
const QString kWidthValue = QStringLiteral("_Width");
const QString kColumnWidthValue = QStringLiteral(".ColumnWidth");
const int kMaxEditText = 255;
const int kDefaultColumnWidth = 125;

// A widget without a "Tag" property yields an invalid QVariant, which converts to 0, so an
// untagged control is kept.
int tagOf(const QWidget* w) { return w->property("Tag").toInt(); }

// Qt names its helper widgets with this prefix, for example "qt_scrollarea_viewport". Application
// widgets named this way are skipped as well.
bool isQtInternal(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

// The container a control stands in: its parent widget, looking through the
// widgets Qt makes inside its own (a tab widget's page stack, a scroll area's viewport).
const QWidget* controlParent(const QWidget* w)
{
    // A window ends the chain even if it has a parent widget, so a path never runs past the form
    // into the window that owns it.
    if (w->isWindow())
        return nullptr;
    const QWidget* p = w->parentWidget();
    while (p && !p->isWindow() && isQtInternal(p))
        p = p->parentWidget();
    return p;
}

// The controls directly inside a container, in the toolkit's order.
QList<QWidget*> childControls(QWidget* container)
{
    // Pages and scroll content are really grandchildren, held by a "qt_" helper that passedOver
    // rejects, so they are added here explicitly or the walk would never reach them. controlParent
    // skips the same helpers on the way up, which keeps paths and traversal in agreement.
    QList<QWidget*> controls;
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            controls << tabs->widget(i);
    } else if (auto* area = qobject_cast<QScrollArea*>(container)) {
        if (area->widget())
            controls << area->widget();
    }
    // The contains() test keeps a widget added above from being visited twice; separate windows
    // are left out because they are not part of this container.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !controls.contains(w))
            controls << w;
    }
    return controls;
}

// Tells whether the walk ignores a control. Both callers test this before they recurse, so
// everything inside an ignored control is ignored too. An empty name has to be refused because the
// name is the value's key; a leading "_" is refused, which also keeps controls clear of names such
// as "_Top"; a negative Tag lets a form opt a control out.
bool passedOver(const QWidget* c)
{
    const QString name = c->objectName();
    return name.isEmpty() || name.startsWith(QLatin1Char('_')) || tagOf(c) < 0 || isQtInternal(c);
}

// The first 255 characters (code points: a surrogate pair is never split).
QString editText(const QString& text)
{
    // Counts UTF-16 units while the loop counts characters. With 254 plain letters followed by one
    // emoji, the loop runs 255 times and units ends at 256, so the emoji is kept whole.
    qsizetype units = 0;
    for (int chars = 0; chars < kMaxEditText && units < text.size(); ++chars)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

// Sets the spin box's text as if typed; a text that is no value of the box leaves it alone.
void setSpinText(QSpinBox* spin, const QString& text)
{
    QString candidate = text;
    int pos = 0;
    // The cast is needed because validate() is public in QAbstractSpinBox but protected in
    // QSpinBox; the call is virtual, so the box's own check still runs. Intermediate text is
    // refused as well as invalid text.
    if (static_cast<QAbstractSpinBox*>(spin)->validate(candidate, pos) != QValidator::Acceptable)
        return;
    if (auto* edit = spin->findChild<QLineEdit*>()) {
        // validate() may have adjusted the candidate, so that is what goes into the inner edit.
        // Setting the text alone does not change the value; interpretText() turns it into one.
        edit->setText(candidate);
        spin->interpretText();
    }
}

// Shared by loadValue and RadioGroup::setItemIndex, which both need to be able to leave a set with
// no button chosen.
void setRadioChecked(QRadioButton* radio, bool checked)
{
    radio->setChecked(checked);
    // Qt refuses to clear the set button of an exclusive set; a restored "0" still clears it.
    if (!checked && radio->isChecked() && radio->autoExclusive()) {
        // Exclusivity is lifted only around the clearing call and put back at once, so that later
        // clicks still clear the other buttons.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

// Selects the first entry equal to `text` without regard to case, or none.
template <class Select>
void selectByText(int count, const std::function<QString(int)>& itemText, const QString& text, Select select)
{
    // With entries "Red" and "Blue", a stored "blue" selects index 1 and a stored "Green" selects
    // -1, which means no entry. If reading an entry or selecting it throws, the selection is
    // cleared instead, and a second exception is swallowed so that the remaining controls are
    // still loaded.
    try {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i) {
            if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                found = i;
        }
        select(found);
    } catch (...) {
        try {
            select(-1);
        } catch (...) {
        }
    }
}

// One shared pixel is enough, so a window hanging partly off a screen keeps its stored position.
bool onAnyScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

} // namespace

void markAsForm(QWidget* widget) { widget->setProperty(kFormProperty, true); }

// A null object, an object that is no widget and a widget without the property all give false.
bool isForm(const QObject* object)
{
    const auto* w = qobject_cast<const QWidget*>(object);
    return w && w->property(kFormProperty).toBool();
}

// ---------------------------------------------------------------------------

namespace {
// Checks the owner inside the constructor's initializer list, before QObject takes it as parent.
// The static_cast to QWidget that follows relies on this, because isForm accepts only widgets.
QObject* formOwner(QObject* owner)
{
    if (!isForm(owner))
        throw invalidCast();
    return owner;
}
} // namespace

FormSettings::FormSettings(QObject* owner) : QObject(formOwner(owner)), m_ownerForm(static_cast<QWidget*>(owner))
{
    const QFileInfo exe(Application::instance().ExeName());
    QString name = exe.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "list.v2.exe" becomes "list.v2". A dot in first place is not
    // treated as an extension, so the name cannot become empty.
    if (dot > 0)
        name.truncate(dot);
    Product = exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".SizePos");
}

// Built anew at each use, so a change to Product takes effect at the next save or load.
QString FormSettings::productKey() const
{
    return QStringLiteral("Software\\") + makerName() + QLatin1Char('\\') + Product;
}

QString FormSettings::FormPath(const QWidget* control)
{
    QString path;
    // Climbs from the control to its window and puts each name in front, which leaves a trailing
    // dot: "Toolbar971." grows to "Form1.Dock971.Toolbar971.", and the chop below removes the last
    // character. A null control gives an empty path.
    for (const QWidget* c = control; c; c = controlParent(c))
        path = c->objectName() + QLatin1Char('.') + path;
    if (path.size() > 1)
        path.chop(1);
    return path;
}

void FormSettings::SaveSettings()
{
    // One replace of the hive file for the whole window, however many controls it has.
    Registry::Batch([this] { SaveControls(m_ownerForm); });
}

// Not wrapped in a batch as saving is, since loading only reads. Controls absent from the registry
// mostly keep their present state, because loadValue passes that state as the default.
void FormSettings::LoadSettings() { LoadControls(m_ownerForm); }

void FormSettings::SaveControls(QWidget* container)
{
    // Each level holds its own registry object; an error unwinds through all of them.
    Registry reg;
    // Each level of the recursion sets this again, to the path of the same product key.
    m_registryPath = reg.Open(productKey());
    const QString section = FormPath(container);
    for (QWidget* control : childControls(container)) {
        if (passedOver(control))
            continue;
        // The controls inside go into their own section before the control's own value.
        SaveControls(control);
        saveValue(reg, section, control);
    }
    // The recursion reaches this test for every container, but the placement belongs to the form,
    // so inner containers stop here.
    if (IncludeMetrics && isForm(container)) {
        // The outer placement: the frame's top-left and the size with the frame.
        const QRect outer = outerGeometry(container);
        reg.WriteInteger(section, kTopValue, outer.top());
        reg.WriteInteger(section, kLeftValue, outer.left());
        reg.WriteInteger(section, kHeightValue, outer.height());
        reg.WriteInteger(section, kWidthValue, outer.width());
    }
}

void FormSettings::LoadControls(QWidget* container)
{
    Registry reg;
    m_registryPath = reg.Open(productKey());
    const QString section = FormPath(container);
    for (QWidget* control : childControls(container)) {
        if (passedOver(control))
            continue;
        // Inner controls come first, so a tab widget's pages are filled before loadValue picks the
        // current page.
        LoadControls(control);
        loadValue(reg, section, control);
    }
    if (IncludeMetrics && isForm(container)) {
        // Each value applies at once, in the order they were written. They
        // are the outer placement, frame included; a window not framed yet
        // is placed again once its frame is known.
        QRect outer = outerGeometry(container);
        const auto place = [container, &outer] {
            // The outer lambda refers to the rectangle, so each place() uses its latest state. The
            // inner one copies it, because it may run once the frame is known, after this function
            // has returned and the local is gone.
            placeWhenFramed(container, [container, outer] { setOuterGeometry(container, outer); });
        };
        // moveTop and moveLeft shift the rectangle and keep its size, while setHeight and setWidth
        // keep the top-left corner. For a window at top 20 and 300 high, a stored "_Top" of 50
        // gives top 50, still 300 high. A missing value leaves that part unchanged.
        outer.moveTop(reg.ReadInteger(section, kTopValue, outer.top()));
        place();
        outer.moveLeft(reg.ReadInteger(section, kLeftValue, outer.left()));
        place();
        outer.setHeight(reg.ReadInteger(section, kHeightValue, outer.height()));
        place();
        outer.setWidth(reg.ReadInteger(section, kWidthValue, outer.width()));
        place();
        // A window stored on a screen that is no longer there would open where nobody sees it.
        if (!onAnyScreen(outer)) {
            if (const QScreen* primary = QGuiApplication::primaryScreen()) {
                const QRect area = primary->availableGeometry();
                QRect moved = outer;
                moved.moveCenter(area.center());
                // Centres the window but never lets its top-left corner leave the available area,
                // so the title bar stays within reach. With an area of 1920 x 1040 at 0,0, a 2000
                // x 1200 window centres at -40,-80 and is moved to 0,0. The size is not reduced.
                outer.moveTopLeft(QPoint(qMax(moved.left(), area.left()), qMax(moved.top(), area.top())));
                place();
            }
        }
    }
}

// The first matching branch wins. FolderListBox has to be tested before the others because it
// derives from QListWidget and would otherwise be stored as one.
void FormSettings::saveValue(Registry& reg, const QString& section, QWidget* control)
{
    const QString name = control->objectName();
    if (qobject_cast<FolderListBox*>(control))
        return; // a folder list keeps nothing
    if (auto* fileOpen = qobject_cast<FilePicker*>(control)) {
        reg.WriteString(section, name, fileOpen->Text());
    } else if (auto* storage = qobject_cast<StorageString*>(control)) {
        reg.WriteString(section, name, storage->TheString());
    } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
        reg.WriteInteger(section, name, group->ItemIndex());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        reg.WriteString(section, name, editText(edit->text()));
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        reg.WriteString(section, name, editText(spin->text()));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // As the button reports it: 0 clear, 1 set, 2 grayed (Qt numbers them differently).
        const Qt::CheckState state = check->checkState();
        reg.WriteInteger(section, name, state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0);
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        reg.WriteInteger(section, name, radio->isChecked() ? 1 : 0);
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        reg.WriteInteger(section, name, slider->value());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // With nothing selected no value is written, so one stored earlier stays in place. The
        // list below does the same.
        if (combo->currentIndex() >= 0)
            reg.WriteString(section, name, combo->itemText(combo->currentIndex()));
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (list->currentRow() >= 0)
            reg.WriteString(section, name, list->item(list->currentRow())->text());
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        // Stores the page's name and not its index, so the choice survives a change in page order.
        if (tabs->currentWidget())
            reg.WriteString(section, name, tabs->currentWidget()->objectName());
    } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        if (!tree->isHeaderHidden()) {
            // Each column has its own value: a tree named "Tree1" gets "Tree1.ColumnWidth0",
            // "Tree1.ColumnWidth1" and so on.
            for (int c = 0; c < tree->columnCount(); ++c)
                reg.WriteInteger(section, name + kColumnWidthValue + QString::number(c), tree->columnWidth(c));
        }
    } else if (auto* grid = qobject_cast<QTableWidget*>(control)) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            reg.WriteInteger(section, name + kColumnWidthValue + QString::number(c), grid->columnWidth(c));
            for (int r = 0; r < grid->rowCount(); ++r) {
                const QTableWidgetItem* cell = grid->item(r, c);
                // The row comes before the column: a grid named "Cells" stores row 2, column 0 as
                // "Cells2_0". A cell without an item is stored as empty text.
                reg.WriteString(section, name + QString::number(r) + QLatin1Char('_') + QString::number(c),
                                cell ? cell->text() : QString());
            }
        }
    }
}

// Mirrors saveValue branch by branch. Values go through the widgets' setters, so slots connected
// to them run during the load, possibly before later controls are restored.
void FormSettings::loadValue(Registry& reg, const QString& section, QWidget* control)
{
    const QString name = control->objectName();
    if (qobject_cast<FolderListBox*>(control))
        return;
    if (auto* fileOpen = qobject_cast<FilePicker*>(control)) {
        fileOpen->setText(reg.ReadString(section, name, fileOpen->Text()));
    } else if (auto* storage = qobject_cast<StorageString*>(control)) {
        storage->setTheString(reg.ReadString(section, name, storage->TheString()));
    } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
        // setItemIndex limits the stored index, so a group that now has fewer buttons gets its
        // last one.
        group->setItemIndex(reg.ReadInteger(section, name, group->ItemIndex()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Even without a stored value the text is set again, cut to its first 255 characters.
        edit->setText(reg.ReadString(section, name, editText(edit->text())));
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        setSpinText(spin, reg.ReadString(section, name, editText(spin->text())));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        const int stored = reg.ReadInteger(section, name, check->checkState() == Qt::Checked ? 1 : 0);
        // A stored grayed state (2) comes back set.
        check->setCheckState(stored != 0 ? Qt::Checked : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        setRadioChecked(radio, reg.ReadInteger(section, name, radio->isChecked() ? 1 : 0) != 0);
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        // QSlider itself limits the value to its range, so the range has to be set before the
        // load.
        slider->setValue(reg.ReadInteger(section, name, slider->value()));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->count() > 0) {
            // The default is the first entry and not the current one: with nothing stored, a combo
            // box that holds entries goes to its first. The list widget below follows the same
            // rule.
            const QString stored = reg.ReadString(section, name, combo->itemText(0));
            selectByText(
                combo->count(), [combo](int i) { return combo->itemText(i); }, stored,
                [combo](int i) { combo->setCurrentIndex(i); });
        }
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (list->count() > 0) {
            const QString stored = reg.ReadString(section, name, list->item(0)->text());
            selectByText(
                list->count(), [list](int i) { return list->item(i)->text(); }, stored,
                [list](int i) { list->setCurrentRow(i); });
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        // The loop reads the current page's name at each step, so there must be a current page.
        // Without a stored value the default equals the current name and no step is taken.
        if (tabs->count() > 0 && tabs->currentWidget()) {
            const QString stored = reg.ReadString(section, name, tabs->currentWidget()->objectName());
            // Step forward, wrapping, until the stored page is active; at most once round and one more.
            const int pages = tabs->count();
            // With 3 pages, page 2 active and page 0 stored, one step gives (2 + 1) % 3 = 0. Pages
            // passed on the way become current in turn, and each change emits currentChanged.
            for (int step = 0; step <= pages && tabs->currentWidget()->objectName() != stored; ++step)
                tabs->setCurrentIndex((tabs->currentIndex() + 1) % pages);
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        if (!tree->isHeaderHidden()) {
            for (int c = 0; c < tree->columnCount(); ++c) {
                // A column with no stored width is set to 125 pixels, whatever its present width;
                // the grid below falls back to the present width instead.
                tree->setColumnWidth(c, reg.ReadInteger(section, name + kColumnWidthValue + QString::number(c),
                                                        kDefaultColumnWidth));
            }
        }
    } else if (auto* grid = qobject_cast<QTableWidget*>(control)) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            grid->setColumnWidth(c, reg.ReadInteger(section, name + kColumnWidthValue + QString::number(c),
                                                    grid->columnWidth(c)));
            for (int r = 0; r < grid->rowCount(); ++r) {
                QTableWidgetItem* cell = grid->item(r, c);
                const QString current = cell ? cell->text() : QString();
                const QString stored =
                    reg.ReadString(section, name + QString::number(r) + QLatin1Char('_') + QString::number(c), current);
                // An item is created only when there is text to show, so cells that had none and
                // were stored empty stay without one.
                if (cell)
                    cell->setText(stored);
                else if (!stored.isEmpty())
                    grid->setItem(r, c, new QTableWidgetItem(stored));
            }
        }
    }
}

// ---------------------------------------------------------------------------

StorageString::StorageString(QWidget* parent) : QWidget(parent) { setVisible(false); }

// ---------------------------------------------------------------------------

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) { new QVBoxLayout(this); }

QStringList RadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* button : m_buttons)
        items << button->text();
    return items;
}

// Replaces all the buttons. Deleting the old ones also takes them out of the layout, and the new
// ones start unchecked, so ItemIndex() is -1 afterwards. Set the items before loading the
// settings, or the stored index has nothing to select.
void RadioGroup::setItems(const QStringList& items)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (const QString& text : items) {
        // Unnamed, so the settings store keeps the group's index and not each button.
        auto* button = new QRadioButton(text, this);
        layout()->addWidget(button);
        m_buttons << button;
        // Moving the choice toggles two buttons, one off and one on. Only the one going on
        // reports, so a change gives a single signal.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                emit itemIndexChanged(ItemIndex());
        });
    }
}

// The index is not kept anywhere but read from the buttons, so it agrees with what is shown after
// a click as well as after a call.
int RadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    // With 3 buttons, 7 becomes 2 and -5 becomes -1. With no buttons both limits are -1, so the
    // result is -1 and the function returns without a signal.
    index = qBound(-1, index, int(m_buttons.size()) - 1);
    if (index == ItemIndex())
        return;
    if (index >= 0) {
        // The signal comes from the toggled connection made in setItems, so emitting here as well
        // would report the change twice.
        m_buttons[index]->setChecked(true);
        return;
    }
    for (QRadioButton* button : m_buttons)
        setRadioChecked(button, false);
    // Clearing turns no button on, so the toggled connection stays silent and the change has to be
    // announced here.
    emit itemIndexChanged(-1);
}

// ---------------------------------------------------------------------------

FolderListBox::FolderListBox(QWidget* parent) : QListWidget(parent) {}

// Reads the folder once and replaces the whole list; folders created later appear only after
// another call. Names are sorted without regard to case, and hidden folders are left out because
// the filter does not ask for them.
void FolderListBox::setDirectory(const QString& path)
{
    m_directory = path;
    clear();
    addItems(QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}
