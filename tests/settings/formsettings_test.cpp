// The settings store: which controls it keeps, where, in what form, how it
// restores them, and what happens when the registry fails.
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "settings/FilePicker.h"
#include "settings/FormSettings.h"
#include "storage/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kProductKey = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");
// Stands for a value that is not there, so that a missing value and a stored empty text can be
// told apart.
const QString kAbsent = QStringLiteral("<absent>");

// The object name matters as much as the parent: it is the value name in the registry, and the
// names of the parents make up the section. A null parent suits tab pages, which addTab puts under
// the tab widget.
template <class W>
W* make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Each test gets a registry of its own in a temporary folder, a form called Form1 at a known place
// and a FormSettings on it. The helpers open a new Registry on each call, so tests can plant
// values before a load and look at what a save left without going through the store.
class FormSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // The registry file is found through this variable, so it must point into the temporary
        // folder before the first Registry or FormSettings is used.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        Hive::setCurrentFile(QString());
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("Form1"));
        // Must come before the FormSettings below, whose constructor throws EInvalidCast for a
        // widget that is not marked.
        markAsForm(form.get());
        form->setGeometry(100, 80, 400, 300);
        settings = new FormSettings(form.get());
        settings->Product = QStringLiteral("Tickora_Manager");
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }

    // What the registry holds, read independently of the store.
    QString stored(const QString& section, const QString& name)
    {
        Registry reg;
        reg.Open(kProductKey);
        return reg.ReadString(section, name, kAbsent);
    }
    QStringList valueNames(const QString& section)
    {
        Registry reg;
        // The leading backslash makes the path count from the root, and false opens only a section
        // that exists, so looking does not create it. A missing section therefore reads the same
        // as an empty one.
        return reg.OpenKey(QStringLiteral("\\") + kProductKey + QLatin1Char('\\') + section, false)
                 ? reg.GetValueNames()
                 : QStringList();
    }
    QStringList sections()
    {
        Registry reg;
        // Sections are keys side by side directly under the product key: the dots in
        // "Form1.Dock971.Toolbar971" belong to the name and open no deeper level.
        return reg.OpenKey(QStringLiteral("\\") + kProductKey, false) ? reg.GetKeyNames() : QStringList();
    }
    void store(const QString& section, const QString& name, const QString& text)
    {
        Registry reg;
        reg.Open(kProductKey);
        reg.WriteString(section, name, text);
    }
    void storeBinary(const QString& section, const QString& name, const QByteArray& data)
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kProductKey + QLatin1Char('\\') + section, true));
        reg.WriteBinaryData(name, data);
    }

    // Declared first and so destroyed last, after the form.
    QTemporaryDir dir;
    QByteArray savedConfig;
    std::unique_ptr<QWidget> form;
    FormSettings* settings = nullptr;
};

TEST_F(FormSettingsTest, OwnerMustBeAForm)
{
    QWidget plain;
    QObject object;
    // A widget that was never marked, an object that is no widget and no owner at all have to fail
    // alike. The casts give the list one element type.
    for (QObject* owner : {static_cast<QObject*>(&plain), &object, static_cast<QObject*>(nullptr)}) {
        try {
            FormSettings bad(owner);
            (void)bad;
            ADD_FAILURE() << "constructed with an owner that is no form";
        } catch (const EInvalidCast& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid class typecast"));
        }
    }
    FormSettings fresh(form.get());
    EXPECT_TRUE(fresh.IncludeMetrics);
    EXPECT_TRUE(fresh.Product.endsWith(QStringLiteral(".SizePos")));
    EXPECT_TRUE(QDir::isAbsolutePath(fresh.Product));
    EXPECT_EQ(fresh.OwnerForm(), form.get());
}

TEST_F(FormSettingsTest, RegistryPathIsSetByTheFirstLoadOrSave)
{
    EXPECT_EQ(settings->RegistryPath(), QString());
    auto* edit = make<QLineEdit>(form.get(), "Edit1");
    edit->setText(QStringLiteral("kept"));
    // Nothing is stored yet, so this load finds no values. It still creates the product key and
    // sets the path, but it adds no section, and the control and the window stay as they are.
    settings->LoadSettings();
    EXPECT_EQ(settings->RegistryPath(), kProductKey);
    // A fresh account: the product key exists, no section does, and nothing moved.
    Registry reg;
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + kProductKey));
    EXPECT_EQ(sections(), QStringList());
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));
    EXPECT_EQ(form->geometry(), QRect(100, 80, 400, 300));

    FormSettings other(form.get());
    other.Product = QStringLiteral("Other");
    other.SaveSettings();
    EXPECT_EQ(other.RegistryPath(), QStringLiteral("Software\\Quarvel Works\\Other"));
}

// The main window's layout, and exactly what it leaves in the registry.
TEST_F(FormSettingsTest, MainWindowLayoutWritesItsThreeSections)
{
    auto* layout = new QVBoxLayout(form.get());
    auto* dock = make<QWidget>(form.get(), "Dock971");
    new QVBoxLayout(dock);
    // The toolbar sits inside the dock, so the check box on it belongs to the section
    // Form1.Dock971.Toolbar971. The dock holds no value itself and gets no section.
    auto* toolbar = make<QToolBar>(dock, "Toolbar971");
    dock->layout()->addWidget(toolbar);
    auto* stayOnTop = make<QCheckBox>(toolbar, "chkStayOnTop");
    toolbar->addWidget(stayOnTop);
    // QToolBar makes a QToolButton for this action. The button is given no name here, and the
    // section must still hold chkStayOnTop alone.
    toolbar->addAction(QStringLiteral("New"));
    auto* list = make<QListView>(form.get(), "lvMain");
    auto* status = make<QStatusBar>(form.get(), "StatusBar1");
    auto* importDir = make<StorageString>(form.get(), "ssImportDir");
    layout->addWidget(dock);
    layout->addWidget(list);
    layout->addWidget(status);
    stayOnTop->setChecked(true);
    importDir->setTheString(QStringLiteral("/home/me/lists"));

    settings->SaveSettings();

    EXPECT_EQ(FormSettings::FormPath(toolbar), QStringLiteral("Form1.Dock971.Toolbar971"));
    QStringList all = sections();
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("Form1"), QStringLiteral("Form1.Dock971.Toolbar971")}));
    // Here the order does count: the controls are written first and the placement last, as top,
    // left, height and width.
    EXPECT_EQ(valueNames(QStringLiteral("Form1")),
              (QStringList{QStringLiteral("ssImportDir"), QStringLiteral("_Top"), QStringLiteral("_Left"),
                           QStringLiteral("_Height"), QStringLiteral("_Width")}));
    EXPECT_EQ(valueNames(QStringLiteral("Form1.Dock971.Toolbar971")), QStringList{QStringLiteral("chkStayOnTop")});
    EXPECT_EQ(stored(QStringLiteral("Form1.Dock971.Toolbar971"), QStringLiteral("chkStayOnTop")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("ssImportDir")), QStringLiteral("/home/me/lists"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Top")), QString::number(form->y()));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Left")), QString::number(form->x()));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Height")), QStringLiteral("300"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Width")), QStringLiteral("400"));

    // The next start restores them; the check box signals its change as any change in code.
    stayOnTop->setChecked(false);
    importDir->setTheString(QString());
    form->setGeometry(10, 20, 200, 150);
    // Set up after the box was cleared by hand, so it counts just the change made by the load.
    QSignalSpy toggled(stayOnTop, &QCheckBox::toggled);
    settings->LoadSettings();
    EXPECT_TRUE(stayOnTop->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(importDir->TheString(), QStringLiteral("/home/me/lists"));
    EXPECT_EQ(form->geometry(), QRect(100, 80, 400, 300));
}

// Each kind of control: what a save writes, and that a load brings the state back.
TEST_F(FormSettingsTest, EachKindIsSavedAndRestored)
{
    // One round per kind: make builds the control in the state to keep, a save writes expected,
    // disturb moves it to another state, and restored tells whether the load brought the first one
    // back. Without disturb a load that does nothing would pass.
    struct Kind {
        const char* what;
        std::function<QWidget*(QWidget*)> make; // named "c", in the saved state
        QString expected;                       // stored under "c"
        std::function<void(QWidget*)> disturb;
        std::function<bool(QWidget*)> restored;
    };
    const Kind kinds[] = {
        {"line edit",
         [](QWidget* p) {
             auto* w = make<QLineEdit>(p, "c");
             w->setText(QStringLiteral("abc"));
             return w;
         },
         QStringLiteral("abc"), [](QWidget* w) { static_cast<QLineEdit*>(w)->setText(QStringLiteral("x")); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text() == QLatin1String("abc"); }},
        {"spin box",
         [](QWidget* p) {
             auto* w = make<QSpinBox>(p, "c");
             w->setRange(0, 99);
             // The spin box is stored as its shown text, suffix included, so the load has to get
             // 42 back out of "42 mm".
             w->setSuffix(QStringLiteral(" mm"));
             w->setValue(42);
             return w;
         },
         QStringLiteral("42 mm"), [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value() == 42; }},
        {"file picker",
         [](QWidget* p) {
             auto* w = make<FilePicker>(p, "c");
             w->setText(QStringLiteral("/a/b.txt"));
             return w;
         },
         QStringLiteral("/a/b.txt"), [](QWidget* w) { static_cast<FilePicker*>(w)->setText(QString()); },
         [](QWidget* w) { return static_cast<FilePicker*>(w)->Text() == QLatin1String("/a/b.txt"); }},
        {"check box",
         [](QWidget* p) {
             auto* w = make<QCheckBox>(p, "c");
             w->setChecked(true);
             return w;
         },
         QStringLiteral("1"), [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(false); },
         [](QWidget* w) { return static_cast<QCheckBox*>(w)->isChecked(); }},
        {"radio button",
         [](QWidget* p) {
             auto* w = make<QRadioButton>(p, "c");
             // The only radio button of its parent, which Qt lets setChecked(false) clear; with a
             // second one beside it the call in disturb would have no effect.
             w->setChecked(true);
             return w;
         },
         QStringLiteral("1"), [](QWidget* w) { static_cast<QRadioButton*>(w)->setChecked(false); },
         [](QWidget* w) { return static_cast<QRadioButton*>(w)->isChecked(); }},
        {"radio group",
         [](QWidget* p) {
             auto* w = make<RadioGroup>(p, "c");
             w->setItems({"a", "b", "c"});
             // A radio group is stored as the index of its choice, while the combo box and the
             // list box below are stored as the chosen text.
             w->setItemIndex(2);
             return w;
         },
         QStringLiteral("2"), [](QWidget* w) { static_cast<RadioGroup*>(w)->setItemIndex(-1); },
         [](QWidget* w) { return static_cast<RadioGroup*>(w)->ItemIndex() == 2; }},
        {"track bar",
         [](QWidget* p) {
             auto* w = make<QSlider>(p, "c");
             w->setRange(-10, 10);
             w->setValue(-7);
             return w;
         },
         QStringLiteral("-7"), [](QWidget* w) { static_cast<QSlider*>(w)->setValue(0); },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value() == -7; }},
        {"combo box",
         [](QWidget* p) {
             auto* w = make<QComboBox>(p, "c");
             w->addItems({"One", "Two", "Three"});
             w->setCurrentIndex(1);
             return w;
         },
         QStringLiteral("Two"), [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(2); },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex() == 1; }},
        {"list box",
         [](QWidget* p) {
             auto* w = make<QListWidget>(p, "c");
             w->addItems({"One", "Two", "Three"});
             w->setCurrentRow(2);
             return w;
         },
         QStringLiteral("Three"), [](QWidget* w) { static_cast<QListWidget*>(w)->setCurrentRow(0); },
         [](QWidget* w) { return static_cast<QListWidget*>(w)->currentRow() == 2; }},
        {"page control",
         [](QWidget* p) {
             auto* w = make<QTabWidget>(p, "c");
             for (const char* page : {"Page1", "Page2", "Page3"})
                 w->addTab(make<QWidget>(nullptr, page), QString::fromLatin1(page));
             w->setCurrentIndex(2);
             return w;
         },
         QStringLiteral("Page3"), [](QWidget* w) { static_cast<QTabWidget*>(w)->setCurrentIndex(0); },
         [](QWidget* w) { return static_cast<QTabWidget*>(w)->currentIndex() == 2; }},
        {"string holder",
         [](QWidget* p) {
             auto* w = make<StorageString>(p, "c");
             w->setTheString(QStringLiteral("text"));
             return w;
         },
         QStringLiteral("text"), [](QWidget* w) { static_cast<StorageString*>(w)->setTheString(QString()); },
         [](QWidget* w) { return static_cast<StorageString*>(w)->TheString() == QLatin1String("text"); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        QWidget host;
        host.setObjectName(QStringLiteral("Host"));
        markAsForm(&host);
        FormSettings keeper(&host);
        keeper.Product = QStringLiteral("Tickora_Manager");
        // Without this the section would also hold the four placement values, and the check for
        // "c" alone would fail.
        keeper.IncludeMetrics = false;
        QWidget* control = kind.make(&host);

        keeper.SaveSettings();
        EXPECT_EQ(stored(QStringLiteral("Host"), QStringLiteral("c")), kind.expected);
        // A spin box or a file picker is built from further widgets, a line edit among them, and
        // these must not turn up under names of their own.
        EXPECT_EQ(valueNames(QStringLiteral("Host")), QStringList{QStringLiteral("c")})
            << "inner widgets are not stored";
        kind.disturb(control);
        keeper.LoadSettings();
        EXPECT_TRUE(kind.restored(control));
        Registry reg;
        // The rounds share one section and one name. The check box and the radio button both store
        // "1", so a value left over from one could hide that the next wrote nothing.
        reg.DeleteKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\Host"));
    }
}

TEST_F(FormSettingsTest, AbsentValuesKeepControlsExceptWhereTheDefaultSaysOtherwise)
{
    auto* edit = make<QLineEdit>(form.get(), "Edit1");
    // Longer than the 255 characters the store keeps. The load passes the current text through the
    // same limit when nothing is stored, so even a value that is absent can shorten the text.
    edit->setText(QString(300, QLatin1Char('e')));
    auto* check = make<QCheckBox>(form.get(), "Check1");
    check->setChecked(true);
    auto* grayed = make<QCheckBox>(form.get(), "Check2");
    grayed->setTristate(true);
    grayed->setCheckState(Qt::PartiallyChecked);
    auto* combo = make<QComboBox>(form.get(), "Combo1");
    combo->addItems({"One", "Two"});
    combo->setCurrentIndex(1);
    auto* list = make<QListWidget>(form.get(), "List1");
    list->addItems({"One", "Two"});
    auto* slider = make<QSlider>(form.get(), "Track1");
    slider->setValue(33);

    settings->LoadSettings();
    EXPECT_EQ(edit->text(), QString(255, QLatin1Char('e'))) << "the text is set again, cut to 255";
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(grayed->checkState(), Qt::Unchecked) << "the default of a grayed box is 0";
    EXPECT_EQ(combo->currentIndex(), 0) << "the first item is the default";
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(slider->value(), 33);
}

TEST_F(FormSettingsTest, SkippedControlsAndEverythingInsideThemAreLeftAlone)
{
    // Three ways to be left out: no name, a name that starts with an underscore, and a negative
    // Tag. Each is tried on a control that has a value and a child, because the whole branch below
    // it has to be passed over.
    struct Skip {
        const char* what;
        QString name;
        int tag;
    };
    const Skip skips[] = {
        {"empty name", QString(), 0},
        {"underscore", QStringLiteral("_Hidden"), 0},
        {"negative tag", QStringLiteral("Panel1"), -1},
    };
    for (const Skip& skip : skips) {
        SCOPED_TRACE(skip.what);
        QWidget host;
        host.setObjectName(QStringLiteral("Host"));
        markAsForm(&host);
        FormSettings keeper(&host);
        keeper.Product = QStringLiteral("Tickora_Manager");
        keeper.IncludeMetrics = false;
        auto* container = new QLineEdit(&host); // a control with a value of its own
        container->setObjectName(skip.name);
        container->setProperty("Tag", skip.tag);
        container->setText(QStringLiteral("outer"));
        auto* inner = make<QLineEdit>(container, "Inner");
        inner->setText(QStringLiteral("inner"));
        auto* kept = make<QLineEdit>(&host, "Kept");
        kept->setProperty("Tag", 5);

        keeper.SaveSettings();
        EXPECT_EQ(valueNames(QStringLiteral("Host")), QStringList{QStringLiteral("Kept")});
        EXPECT_EQ(sections(), QStringList{QStringLiteral("Host")});

        const QString innerSection = QStringLiteral("Host.") + skip.name;
        // Values are planted where the container and its child would be looked up, so a load that
        // failed to skip them would show "changed". With no name there is no such place for the
        // container, and "x" merely fills in.
        store(QStringLiteral("Host"), skip.name.isEmpty() ? QStringLiteral("x") : skip.name, QStringLiteral("changed"));
        store(innerSection, QStringLiteral("Inner"), QStringLiteral("changed"));
        keeper.LoadSettings();
        EXPECT_EQ(container->text(), QStringLiteral("outer"));
        EXPECT_EQ(inner->text(), QStringLiteral("inner"));
        Registry reg;
        // Clears the planted values for the next round, whose save is expected to leave a single
        // section.
        reg.DeleteKey(QStringLiteral("\\") + kProductKey);
    }
}

TEST_F(FormSettingsTest, ControlsInsideContainersAndPagesUseTheContainersSection)
{
    auto* pages = make<QTabWidget>(form.get(), "Pages");
    // Made without a parent, since addTab takes it over. QTabWidget keeps its pages in an inner
    // stacked widget, yet the path checked below goes from Pages straight to Sheet1.
    auto* page = make<QWidget>(nullptr, "Sheet1");
    pages->addTab(page, QStringLiteral("One"));
    auto* box = make<QWidget>(page, "Box");
    auto* edit = make<QLineEdit>(box, "Edit1");
    edit->setText(QStringLiteral("deep"));
    auto* separate = make<QWidget>(form.get(), "Popup");
    // The window flag makes it a window of its own although Form1 stays its parent, so walking the
    // child objects alone would wrongly take it in.
    separate->setWindowFlag(Qt::Window);
    make<QLineEdit>(separate, "InPopup");

    settings->IncludeMetrics = false;
    settings->SaveSettings();
    EXPECT_EQ(FormSettings::FormPath(box), QStringLiteral("Form1.Pages.Sheet1.Box"));
    EXPECT_EQ(stored(QStringLiteral("Form1.Pages.Sheet1.Box"), QStringLiteral("Edit1")), QStringLiteral("deep"));
    EXPECT_EQ(valueNames(QStringLiteral("Form1")), QStringList{QStringLiteral("Pages")});
    EXPECT_EQ(sections().size(), 2) << "a separate window is no child control";

    store(QStringLiteral("Form1.Pages.Sheet1.Box"), QStringLiteral("Edit1"), QStringLiteral("restored"));
    settings->LoadSettings();
    EXPECT_EQ(edit->text(), QStringLiteral("restored"));
}

TEST_F(FormSettingsTest, PlacementIsTopLeftHeightWidthAndOnlyWithMetrics)
{
    settings->SaveSettings();
    EXPECT_EQ(valueNames(QStringLiteral("Form1")), (QStringList{QStringLiteral("_Top"), QStringLiteral("_Left"),
                                                                QStringLiteral("_Height"), QStringLiteral("_Width")}));

    // Traced: the top is 50; 0x10 is read as hexadecimal, 16; "tall" is no number, so the height
    // stays 300; the width is 250. QRect takes left, top, width and height, hence 16, 50, 250,
    // 300.
    store(QStringLiteral("Form1"), QStringLiteral("_Top"), QStringLiteral("50"));
    store(QStringLiteral("Form1"), QStringLiteral("_Left"), QStringLiteral("0x10"));
    store(QStringLiteral("Form1"), QStringLiteral("_Height"), QStringLiteral("tall"));
    store(QStringLiteral("Form1"), QStringLiteral("_Width"), QStringLiteral("250"));
    settings->IncludeMetrics = false;
    settings->LoadSettings();
    EXPECT_EQ(form->geometry(), QRect(100, 80, 400, 300)) << "not read without metrics";
    settings->IncludeMetrics = true;
    settings->LoadSettings();
    EXPECT_EQ(form->geometry(), QRect(16, 50, 250, 300));

    Registry reg;
    reg.DeleteKey(QStringLiteral("\\") + kProductKey);
    settings->IncludeMetrics = false;
    make<QLineEdit>(form.get(), "Edit1");
    settings->SaveSettings();
    EXPECT_EQ(valueNames(QStringLiteral("Form1")), QStringList{QStringLiteral("Edit1")})
        << "not written without metrics";
}

TEST_F(FormSettingsTest, PlacementOffEveryScreenIsPulledBack)
{
    QRect all;
    // The union of the screens, so that a place 500 units past its right and bottom edges lies on
    // none of them.
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->geometry();
    store(QStringLiteral("Form1"), QStringLiteral("_Top"), QString::number(all.bottom() + 500));
    store(QStringLiteral("Form1"), QStringLiteral("_Left"), QString::number(all.right() + 500));
    store(QStringLiteral("Form1"), QStringLiteral("_Height"), QStringLiteral("200"));
    store(QStringLiteral("Form1"), QStringLiteral("_Width"), QStringLiteral("300"));
    settings->LoadSettings();
    EXPECT_EQ(form->size(), QSize(300, 200));
    // Only that some part meets the primary screen is asked for, not where exactly the window ends
    // up.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(QRect(form->pos(), form->size())))
        << form->x() << "," << form->y();

    // Partly visible is left where it was put.
    store(QStringLiteral("Form1"), QStringLiteral("_Top"), QStringLiteral("-100"));
    // The size stored above still holds. At -150,-100 a window of 300 by 200 reaches to x 149 and
    // y 99, so on a screen that starts at 0,0 a quarter of it can be seen.
    store(QStringLiteral("Form1"), QStringLiteral("_Left"), QStringLiteral("-150"));
    settings->LoadSettings();
    EXPECT_EQ(form->pos(), QPoint(-150, -100));
}

// The placement is the window's outer rectangle, frame included: a window
// that is shown (and so framed) comes back with its frame exactly where it was.
TEST_F(FormSettingsTest, PlacementOfAShownWindowIsItsOuterRectangle)
{
    form->show();
    // The window system adds the frame when the window appears, so the outer rectangle is taken
    // only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QRect outer = form->frameGeometry();
    // On a platform without frames both rectangles are equal and the rest would prove nothing.
    ASSERT_NE(outer, form->geometry()) << "the platform frames its windows";
    settings->SaveSettings();
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Top")), QString::number(outer.top()));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Left")), QString::number(outer.left()));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Height")), QString::number(outer.height()));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("_Width")), QString::number(outer.width()));

    form->setGeometry(10, 20, 200, 150);
    settings->LoadSettings();
    EXPECT_EQ(form->frameGeometry(), outer);
    // Storing the outer rectangle but applying it to the client area would push the window along
    // by the size of its frame on each round; the repeated loads and saves would show it.
    const QRect client = form->geometry();
    settings->LoadSettings();
    settings->SaveSettings();
    settings->LoadSettings();
    EXPECT_EQ(form->geometry(), client) << "loads and saves in a row leave the window where it is";
}

TEST_F(FormSettingsTest, GrayedCheckBoxIsStoredAsTwoAndComesBackSet)
{
    auto* check = make<QCheckBox>(form.get(), "Check1");
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    settings->SaveSettings();
    // Not Qt's own number: Qt::PartiallyChecked is 1 and Qt::Checked is 2. A load takes the 2 for
    // set, so the gray state does not survive the round trip.
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Check1")), QStringLiteral("2"));
    QSignalSpy changed(check, &QCheckBox::stateChanged);
    settings->LoadSettings();
    EXPECT_EQ(check->checkState(), Qt::Checked);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FormSettingsTest, EditTextIsStoredAsItsFirst255Characters)
{
    auto* edit = make<QLineEdit>(form.get(), "Edit1");
    edit->setMaxLength(1000);
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // one character, two UTF-16 units
    // The text is 300 characters but 301 UTF-16 units. The limit counts characters, so 1 + 254 are
    // kept, 256 units in all; QString::left(255) would keep only 253 of the x.
    edit->setText(smile + QString(299, QLatin1Char('x')));
    settings->SaveSettings();
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Edit1")), smile + QString(254, QLatin1Char('x')));
}

TEST_F(FormSettingsTest, IntegersReadHexadecimalAndFallBackOnNonNumbers)
{
    auto* slider = make<QSlider>(form.get(), "Track1");
    slider->setRange(0, 100);
    slider->setValue(5);
    auto* check = make<QCheckBox>(form.get(), "Check1");
    check->setChecked(true);
    store(QStringLiteral("Form1"), QStringLiteral("Track1"), QStringLiteral("0x1A"));
    store(QStringLiteral("Form1"), QStringLiteral("Check1"), QStringLiteral("yes"));
    settings->LoadSettings();
    EXPECT_EQ(slider->value(), 26);
    EXPECT_TRUE(check->isChecked()) << "a non-number reads as the current state";

    store(QStringLiteral("Form1"), QStringLiteral("Track1"), QStringLiteral("500"));
    settings->LoadSettings();
    EXPECT_EQ(slider->value(), 100) << "the track bar limits it";
}

TEST_F(FormSettingsTest, NonStringValueEndsTheLoadAndKeepsWhatWasRestored)
{
    auto* before = make<QLineEdit>(form.get(), "Edit1");
    auto* bad = make<QCheckBox>(form.get(), "Check1");
    auto* after = make<QLineEdit>(form.get(), "Edit2");
    // The controls are visited in the order they were made: Edit1 is restored, the binary value
    // under Check1 ends the load, and Edit2 and the placement, though both have values waiting,
    // are not reached.
    store(QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("restored"));
    storeBinary(QStringLiteral("Form1"), QStringLiteral("Check1"), QByteArray("\x01", 1));
    store(QStringLiteral("Form1"), QStringLiteral("Edit2"), QStringLiteral("restored"));
    store(QStringLiteral("Form1"), QStringLiteral("_Top"), QStringLiteral("5"));
    try {
        settings->LoadSettings();
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 'Check1'"));
    }
    EXPECT_EQ(before->text(), QStringLiteral("restored"));
    EXPECT_FALSE(bad->isChecked());
    EXPECT_EQ(after->text(), QString());
    EXPECT_EQ(form->y(), 80) << "the placement comes last";
}

TEST_F(FormSettingsTest, ComboAndListSelectionRules)
{
    auto* combo = make<QComboBox>(form.get(), "Combo1");
    combo->addItems({"Alpha", "Beta"});
    auto* list = make<QListWidget>(form.get(), "List1");
    list->addItems({"Alpha", "Beta"});
    auto* emptyCombo = make<QComboBox>(form.get(), "Combo2");
    auto* folders = make<FolderListBox>(form.get(), "Dirs1");
    QDir(dir.path()).mkpath(QStringLiteral("sub1"));
    QDir(dir.path()).mkpath(QStringLiteral("sub2"));
    folders->setDirectory(dir.path());
    ASSERT_GE(folders->count(), 2);
    folders->setCurrentRow(1);

    // Case does not matter when matching.
    store(QStringLiteral("Form1"), QStringLiteral("Combo1"), QStringLiteral("BETA"));
    store(QStringLiteral("Form1"), QStringLiteral("List1"), QStringLiteral("beta"));
    store(QStringLiteral("Form1"), QStringLiteral("Combo2"), QStringLiteral("x"));
    // The first folder is stored while the second is chosen, so a restore would move the row from
    // 1 to 0.
    store(QStringLiteral("Form1"), QStringLiteral("Dirs1"), folders->item(0)->text());
    settings->LoadSettings();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(emptyCombo->currentIndex(), -1);
    EXPECT_EQ(emptyCombo->count(), 0) << "an empty list is left alone";
    EXPECT_EQ(folders->currentRow(), 1) << "a folder list keeps nothing";

    // No match clears the selection.
    store(QStringLiteral("Form1"), QStringLiteral("Combo1"), QStringLiteral("Gamma"));
    store(QStringLiteral("Form1"), QStringLiteral("List1"), QStringLiteral("Gamma"));
    settings->LoadSettings();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // Nothing selected writes nothing: the earlier choice survives.
    store(QStringLiteral("Form1"), QStringLiteral("Combo1"), QStringLiteral("Beta"));
    store(QStringLiteral("Form1"), QStringLiteral("List1"), QStringLiteral("Beta"));
    // Both boxes lost their selection in the load above. "Beta" was written by the test after
    // that, so finding it unchanged means the save did not touch these names.
    settings->SaveSettings();
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Combo1")), QStringLiteral("Beta"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("List1")), QStringLiteral("Beta"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Combo2")), QStringLiteral("x"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Dirs1")), folders->item(0)->text()) << "not written";
}

TEST_F(FormSettingsTest, PageControlStepsForwardToTheStoredPage)
{
    auto* pages = make<QTabWidget>(form.get(), "Pages");
    for (const char* name : {"Page1", "Page2", "Page3"})
        pages->addTab(make<QWidget>(nullptr, name), QString::fromLatin1(name));
    // The hidden page takes part in the stepping: it can be reached by its stored name and also as
    // the page after the first.
    pages->setTabVisible(1, false);

    // The result can depend on the page that was active before. A name that matches no page leaves
    // the control one page on from there, wrapping round: 0 becomes 1 and 2 becomes 0.
    struct Case {
        const char* storedName;
        int activeBefore;
        int activeAfter;
    };
    const Case cases[] = {
        {"Page3", 0, 2},   {"Page2", 0, 1},                    // hidden tabs count
        {"Nowhere", 0, 1}, {"Nowhere", 2, 0}, {"page3", 0, 1}, // exact comparison
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName);
        pages->setCurrentIndex(c.activeBefore);
        store(QStringLiteral("Form1"), QStringLiteral("Pages"), QString::fromLatin1(c.storedName));
        settings->LoadSettings();
        EXPECT_EQ(pages->currentIndex(), c.activeAfter);
    }
}

TEST_F(FormSettingsTest, ListViewColumnsAndGridCells)
{
    auto* view = make<QTreeWidget>(form.get(), "lvItems");
    view->setColumnCount(2);
    view->setColumnWidth(0, 60);
    view->setColumnWidth(1, 70);
    auto* plain = make<QTreeWidget>(form.get(), "lvPlain");
    // With its header hidden this view has no column widths to keep, so it must add no names to
    // the list below.
    plain->setHeaderHidden(true);
    auto* grid = make<QTableWidget>(form.get(), "Grid1");
    grid->setRowCount(2);
    grid->setColumnCount(2);
    grid->setColumnWidth(1, 90);
    // The one cell with an item. The other three hold none and are still written, each under its
    // own name.
    grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("r0c1")));
    settings->IncludeMetrics = false;

    settings->SaveSettings();
    // A cell's name is the grid's name, the row, an underscore and the column, with nothing
    // between name and row: Grid11_0 is row 1, column 0 of Grid1. The grid is written column by
    // column, each width ahead of the cells of that column.
    EXPECT_EQ(valueNames(QStringLiteral("Form1")),
              (QStringList{QStringLiteral("lvItems.ColumnWidth0"), QStringLiteral("lvItems.ColumnWidth1"),
                           QStringLiteral("Grid1.ColumnWidth0"), QStringLiteral("Grid10_0"), QStringLiteral("Grid11_0"),
                           QStringLiteral("Grid1.ColumnWidth1"), QStringLiteral("Grid10_1"),
                           QStringLiteral("Grid11_1")}));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("lvItems.ColumnWidth1")), QStringLiteral("70"));
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Grid10_1")), QStringLiteral("r0c1"));

    store(QStringLiteral("Form1"), QStringLiteral("Grid11_0"), QStringLiteral("r1c0"));
    store(QStringLiteral("Form1"), QStringLiteral("Grid1.ColumnWidth1"), QStringLiteral("45"));
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\Form1"), false));
    reg.DeleteValue(QStringLiteral("lvItems.ColumnWidth0"));
    // Column 1 is narrowed here so that coming back to 70 is the work of the load, while column 0
    // has lost its stored value and takes the fixed default.
    view->setColumnWidth(1, 10);
    settings->LoadSettings();
    EXPECT_EQ(view->columnWidth(0), 125) << "an absent width is 125, not the current one";
    EXPECT_EQ(view->columnWidth(1), 70);
    EXPECT_EQ(grid->columnWidth(1), 45);
    // This cell had no item, so the load has to create one to hold the text; the ASSERT keeps the
    // next line from following a null pointer.
    ASSERT_NE(grid->item(1, 0), nullptr);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("r1c0"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("r0c1"));
}

TEST_F(FormSettingsTest, RadioButtonsAndGroupsRestoreThroughTheirSetters)
{
    auto* first = make<QRadioButton>(form.get(), "Radio1");
    auto* second = make<QRadioButton>(form.get(), "Radio2");
    first->setChecked(true);
    auto* group = make<RadioGroup>(form.get(), "Group1");
    group->setItems({"a", "b", "c"});
    store(QStringLiteral("Form1"), QStringLiteral("Radio1"), QStringLiteral("0"));
    store(QStringLiteral("Form1"), QStringLiteral("Radio2"), QStringLiteral("1"));
    store(QStringLiteral("Form1"), QStringLiteral("Group1"), QStringLiteral("9"));
    settings->LoadSettings();
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    EXPECT_EQ(group->ItemIndex(), 2) << "limited to the last item";

    store(QStringLiteral("Form1"), QStringLiteral("Radio2"), QStringLiteral("0"));
    // Numbers outside the group are pulled to the nearest end: 9 becomes 2, the last of three
    // items, and -4 becomes -1, which means no choice.
    store(QStringLiteral("Form1"), QStringLiteral("Group1"), QStringLiteral("-4"));
    settings->LoadSettings();
    // Qt ignores setChecked(false) on the chosen one of several auto-exclusive buttons, so a plain
    // call would leave Radio2 set. The load has to leave neither button chosen.
    EXPECT_FALSE(second->isChecked()) << "a stored 0 clears a set button";
    EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(FormSettingsTest, UnwritableHiveFailsTheSaveWithARegistryError)
{
    // A file where the configuration folder should be: not even root can write below it.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable is pointed at the file after SetUp, so the store already made in the fixture
    // meets it at its first load. TearDown puts the value from before the test back.
    qputenv("XDG_CONFIG_HOME", blocker.fileName().toUtf8());
    auto* check = make<QCheckBox>(form.get(), "Check1");
    check->setChecked(true);

    // A failing registry is treated differently in the two directions: a load gives up quietly,
    // with the controls untouched and no path set, while a save must report that nothing was kept.
    EXPECT_NO_THROW(settings->LoadSettings());
    EXPECT_EQ(settings->RegistryPath(), QString());
    EXPECT_TRUE(check->isChecked());
    try {
        settings->SaveSettings();
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to create key Form1"));
    }
}

TEST_F(FormSettingsTest, SaveReplacesTheHiveOnceAndWhole)
{
    for (int i = 0; i < 12; ++i)
        make<QCheckBox>(form.get(), QStringLiteral("Check%1").arg(i).toLatin1().constData())->setChecked(i % 2);
    // A second section, so that the single replace is shown to cover more than one key.
    auto* bar = make<QToolBar>(form.get(), "Bar");
    make<QLineEdit>(bar, "Edit1")->setText(QStringLiteral("text"));
    settings->SaveSettings();
    const QString hivePath = Hive::defaultFilePath();
    const QByteArray before = readBytes(hivePath);

    // However many controls: one replace of the file.
    form->findChild<QCheckBox*>(QStringLiteral("Check0"))->setChecked(true);
    // Counts how often registry.reg is replaced in its folder during one save. Two sections,
    // thirteen controls with values and four placement values have to go out in one go.
    const int replaces = countReplaces(QFileInfo(hivePath).absolutePath(), QStringLiteral("registry.reg"),
                                       [&] { settings->SaveSettings(); });
    EXPECT_EQ(replaces, 1);
    EXPECT_EQ(stored(QStringLiteral("Form1"), QStringLiteral("Check0")), QStringLiteral("1"));

    // A disk too full for the new file: nothing is stored, not even a part.
    for (int i = 0; i < 12; ++i)
        form->findChild<QCheckBox*>(QStringLiteral("Check%1").arg(i))->setChecked(true);
    // The text grows from 4 characters to 100, at least 96 bytes more, which is beyond the 20
    // spare bytes allowed below, so writing the new file has to fail.
    form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString(100, u'x'));
    const QByteArray current = readBytes(hivePath);
    const std::string result = onFullDisk(current.size() + 20, [&] {
        try {
            settings->SaveSettings();
        } catch (const ERegistryException& e) {
            return e.Message().toStdString();
        }
        return std::string("no error");
    });
    EXPECT_EQ(result, "Cannot write " + hivePath.toStdString() + ": File too large");
    EXPECT_EQ(readBytes(hivePath), current);
    EXPECT_NE(current, before);
}

TEST_F(FormSettingsTest, FileOpenLayoutAndBrowsing)
{
    auto* picker = make<FilePicker>(form.get(), "FileOpen1");
    picker->resize(300, 80);
    picker->setCaption(QStringLiteral("Document"));
    picker->setFilter(QStringLiteral("Text|*.txt"));
    picker->Loaded();
    QLineEdit* edit = picker->editBox();
    QPushButton* button = picker->browseButton();
    EXPECT_EQ(edit->pos(), QPoint(12, 36));
    EXPECT_EQ(button->width(), edit->height());
    // The button is as wide as the edit is high, so the test relates the widths to each other
    // instead of giving numbers.
    EXPECT_EQ(edit->width(), 300 - button->width() - 17);
    EXPECT_EQ(button->pos(), QPoint(edit->x() + edit->width() + 6, edit->y()));
    // QRect::bottom is the last row inside the rectangle, hence the + 1; the caption ends 3 units
    // above the edit.
    EXPECT_EQ(picker->captionLabel()->geometry().bottom() + 1, edit->y() - 3);
    EXPECT_EQ(picker->frameShape(), QFrame::NoFrame);

    ScriptedDialogs dialogs;
    picker->setText(QStringLiteral("/old.txt"));
    // Two answers, taken in order by the two clicks: a file, then std::nullopt for a cancelled
    // dialog.
    dialogs.files = {QStringLiteral("/new.txt"), std::nullopt};
    button->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("/old.txt"));
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("Text|*.txt"));
    EXPECT_EQ(picker->Text(), QStringLiteral("/new.txt"));
    button->click();
    EXPECT_EQ(picker->Text(), QStringLiteral("/new.txt")) << "cancel changes nothing";
}

} // namespace
