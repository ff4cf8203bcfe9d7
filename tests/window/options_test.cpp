// The window options: the list font kept in the registry, "Stay on top" and
// the help command.
#include "WindowFixture.h"

#include "EventCounter.h"
#include "TestFiles.h"
#include "desktop/DesktopLauncher.h"
#include "desktop/WindowStyle.h"
#include "settings/FormSettings.h"
#include "settings/ListFont.h"
#include "storage/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QLockFile>
#include <QShowEvent>
#include <QTest>
#include <QTimer>

namespace {

// Relative to HKEY_CURRENT_USER. The reader puts a backslash in front, while the tests that write
// values split the path at its backslashes and create each level.
const QString kSettingsKey = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");

} // namespace

// The helpers reach the stored values without going through the window, so a test can prepare what
// a start will read and inspect what a close has written.
class Options : public WindowFixture {
protected:
    void TearDown() override
    {
        // Both settings are made through free functions and outlive the fixture. A launcher left
        // in place would also keep references to local variables of a finished test.
        setShellLauncher({});
        setWindowPlatform(QString());
        WindowFixture::TearDown();
    }
    int stayOnTopNotes() const
    {
        return int(logMessages().filter(QStringLiteral("Stay on top has no effect here")).size());
    }
    // The window has to close properly, since that is when the font is stored. The old window is
    // destroyed before the new one reads the settings.
    void closeAndRestart(const QStringList& arguments = {})
    {
        ASSERT_TRUE(closeWindow());
        form.reset();
        start(arguments);
    }
    // Gives no value if the key cannot be opened, so a test can tell "nothing stored" from an
    // empty value. The limit of 1000 leaves ample room above the 60 bytes of a full record.
    std::optional<QByteArray> storedFont()
    {
        Registry reg;
        if (!reg.OpenKey(QLatin1Char('\\') + kSettingsKey, false))
            return std::nullopt;
        return reg.ReadBinaryData(kListFontValue, 1000);
    }
    // Writes to the hive directly, with a type and data of the caller's choice, so that values the
    // program itself would not store can be tried. The pointer moves down one level for each part
    // of the path.
    void storeValue(const QString& name, quint32 type, const QByteArray& data)
    {
        ASSERT_TRUE(Hive::current()->modify([&](RegKey& root) {
            RegKey* key = &root.ensureSubkey(QStringLiteral("HKEY_CURRENT_USER"));
            for (const QString& part : kSettingsKey.split(QLatin1Char('\\')))
                key = &key->ensureSubkey(part);
            key->setValue(name, type, data);
            return true;
        }));
    }
    // Returns once both timers are off, at once if neither was running, and reports a failure
    // after two seconds. The last processEvents() handles what the timers' handlers have posted.
    void waitForTimers()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !part<Timer>("fmrStayOnTopUpdate")->Enabled() && !part<Timer>("tmrRefresh")->Enabled(); },
            2000));
        QApplication::processEvents();
    }
    // Asks the window and not the check box, since the two differ until the timer has run.
    bool onTop() const { return form->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    int dpi() const { return list()->logicalDpiY(); }
};

TEST_F(Options, ChosenFontIsStoredAtCloseAndRestoredAtTheNextStart)
{
    start();
    const QFont layoutFont = list()->font();
    EXPECT_EQ(layoutFont.family(), "Arial Narrow");
    // Differs from the layout font in face, size, weight and slant, so that each stored field is
    // seen to come from the choice.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(15);
    chosen.setWeight(QFont::Bold);
    chosen.setItalic(true);
    dlg->fonts = {chosen};
    dlg->fontScripts = {QFontDatabase::Greek};
    action("Font1")->trigger();
    ASSERT_EQ(dlg->fontRequests.size(), 1u);
    EXPECT_EQ(dlg->fontRequests[0], layoutFont) << "the dialog starts from the list's font";
    EXPECT_EQ(list()->font(), chosen);
    EXPECT_FALSE(document().isModified()) << "the font is no part of the document";
    EXPECT_EQ(storedFont(), std::nullopt) << "stored at close, not before";

    closeAndRestart();
    const std::optional<QByteArray> stored = storedFont();
    ASSERT_TRUE(stored);
    // The size of the Windows font record with single-byte characters: five 4-byte numbers, eight
    // single bytes and 32 bytes for the face name.
    ASSERT_EQ(stored->size(), 60);
    const LogFont r = LogFont::fromBytes(*stored);
    EXPECT_EQ(r.faceName(), "DejaVu Serif");
    // A negative height means the height of the characters without the spacing above them. At 96
    // dots per inch, 15 points become 15 * 96 / 72 = 20 pixels, stored as -20.
    EXPECT_EQ(r.lfHeight, -qRound(15.0 * dpi() / 72));
    EXPECT_EQ(r.lfWeight, 700);
    EXPECT_EQ(r.lfItalic, 1);
    EXPECT_EQ(r.lfCharSet, GREEK_CHARSET);

    const QFont restored = list()->font();
    EXPECT_EQ(restored.family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(restored.pointSizeF(), 15.0);
    EXPECT_EQ(restored.weight(), QFont::Bold);
    EXPECT_TRUE(restored.italic());
    // family() merely repeats the name that was asked for; QFontInfo tells which font was really
    // found.
    EXPECT_EQ(QFontInfo(restored).family(), "DejaVu Serif") << "the list really shows that face";

    // Stored again unchanged: the character set survives the round trip.
    closeAndRestart();
    // Compares all bytes. A QFont has no field for the character set, so the program must keep it
    // beside the font for this to hold.
    EXPECT_EQ(storedFont(), stored);
}

TEST_F(Options, CancelledFontDialogChangesNothing)
{
    start();
    const QFont before = list()->font();
    // The empty optional stands for a font dialog that was cancelled.
    dlg->fonts = {std::nullopt};
    action("Font1")->trigger();
    EXPECT_EQ(list()->font(), before);
    EXPECT_FALSE(document().isModified());
}

TEST_F(Options, StoredValuesThatAreShortOrBadAtStart)
{
    LogFont full;
    full.setFaceName(QStringLiteral("DejaVu Sans"));
    // 32 pixels at 96 dots per inch are 32 * 72 / 96 = 24 points, the size the first two cases
    // expect.
    full.lfHeight = -32;
    full.lfWeight = 700;
    full.lfCharSet = RUSSIAN_CHARSET;
    struct Case {
        const char* name;
        quint32 type;
        QByteArray data;
        QString family; // of the list's font after start
        double pointSize;
        int weight;
    };
    // A short record replaces just the fields it covers: the four bytes are -32 in little-endian
    // order, the height. One byte too many, or another registry type, makes the whole value be
    // ignored, even when the number holds the same four bytes as the short record. The layout's 12
    // points then stay.
    const Case cases[] = {
        {"60 bytes", REG_BINARY, full.toBytes(), "DejaVu Sans", 24.0, 700},
        // Only the height: the layout's face and weight stay.
        {"4 bytes", REG_BINARY, QByteArray::fromHex("e0ffffff"), "Arial Narrow", 24.0, 400},
        {"empty", REG_BINARY, QByteArray(), "Arial Narrow", 12.0, 400},
        {"61 bytes", REG_BINARY, full.toBytes() + '\0', "Arial Narrow", 12.0, 400},
        {"text", REG_SZ, regStringData(QStringLiteral("DejaVu Sans")), "Arial Narrow", 12.0, 400},
        {"number", REG_DWORD, QByteArray::fromHex("e0ffffff"), "Arial Narrow", 12.0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before start(), which is when the value is read.
        storeValue(kListFontValue, c.type, c.data);
        start();
        const QFont font = list()->font();
        EXPECT_EQ(font.family(), c.family);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.pointSize);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_TRUE(dlg->questions.empty()) << "no message";
        EXPECT_TRUE(logMessages().isEmpty()) << "no log line";
        // Destroyed without being closed, so that this case's font is not written back over the
        // value under test.
        form.reset(); // without storing
    }
}

TEST_F(Options, ShortValueKeepsTheRestOfTheCurrentRecord)
{
    start();
    // A stored record with a character set the layout does not have.
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(10);
    dlg->fonts = {chosen};
    dlg->fontScripts = {QFontDatabase::Cyrillic};
    action("Font1")->trigger();
    // The steps of closeAndRestart() are done singly here, because the stored value is replaced
    // between the close and the next start.
    ASSERT_TRUE(closeWindow());
    form.reset();
    // Cut to the height alone: a restart keeps the layout's face, takes the height.
    const QByteArray stored = *storedFont();
    storeValue(kListFontValue, REG_BINARY, QByteArray::fromHex("e0ffffff"));
    start();
    // Closing writes a full record again, which shows how the short value was merged with the
    // rest.
    ASSERT_TRUE(closeWindow());
    const LogFont r = LogFont::fromBytes(*storedFont());
    EXPECT_EQ(r.lfHeight, -32);
    EXPECT_EQ(r.faceName(), "Arial Narrow");
    EXPECT_EQ(r.lfCharSet, ANSI_CHARSET);
    // Makes sure that the first record really had another character set; otherwise the check above
    // would pass even if the old one had been carried over.
    EXPECT_NE(LogFont::fromBytes(stored).lfCharSet, r.lfCharSet);
}

TEST_F(Options, SettingsKeyThatCannotBeReadKeepsTheLayoutFont)
{
    // A file where the maker's folder should be: no key can be opened.
    ASSERT_TRUE(QDir(dir.path()).mkpath("config"));
    // A plain file cannot hold the folders below it, so opening the key fails whatever its name.
    writeFile("config/Quarvel Works", "in the way");
    start();
    EXPECT_EQ(list()->font().family(), "Arial Narrow");
    EXPECT_TRUE(dlg->questions.empty());
    form.reset();
}

TEST_F(Options, FontThatCannotBeWrittenAtCloseIsLoggedAndTheWindowCloses)
{
    start();
    // Another instance holds the registry's lock for longer than we wait.
    Hive::current()->setLockTimeout(50);
    // The name has to be the one the hive uses for its own lock, or the two would not get in each
    // other's way.
    QLockFile other(Hive::current()->filePath() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    dlg->answers = {mrOk}; // the settings store reports its own failure
    EXPECT_TRUE(closeWindow());
    other.unlock();
    // Gives whatever uses the hive next a longer wait again.
    Hive::current()->setLockTimeout(5000);
    bool logged = false;
    // Looks at the start of the line alone, since the reason that follows it may vary.
    for (const QString& line : logMessages())
        logged = logged || line.startsWith(QLatin1String("The list font was not stored: "));
    EXPECT_TRUE(logged) << logMessages().join('\n').toStdString();
    EXPECT_EQ(dlg->questions.size(), 1u) << "the font's failure is not shown";
}

TEST_F(Options, StayOnTopSwitchesOncePerTimerWithoutASecondFirstShow)
{
    const QString doc = writeFile("list.tkr", "1Milk\r\n0Bread\r\n0Eggs\r\n");
    // The window of this test, built by hand to count its shows from the first.
    form = std::make_unique<MainWindow>(QStringList{doc});
    Form1 = form.get();
    part<DebugLog>("DebugLog1")->setLogFile(logPath);
    EventCounter counter(QEvent::Show, true); // the shows the program makes
    form->installEventFilter(&counter);
    form->show();
    waitForTimers(); // the command line's refresh and style timers
    ASSERT_FALSE(onTop());
    EXPECT_EQ(counter.count, 1) << "a box that matches the style leaves the window as it is";

    // The user's edits since the start, which a second first show would lose.
    list()->Items()->Add()->setCaption(QStringLiteral("Tea"));
    document().setModified(true);
    refreshSorted();
    list()->setSelected(itemCalled("Eggs"));
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(9);
    dlg->fonts = {chosen};
    action("Font1")->trigger();
    part<FormSettings>("FormSettings1")->SaveSettings();
    // Put over the settings just saved, so that the store and the window disagree about the font.
    // If the switch loaded the settings again, the list would lose the chosen one.
    storeValue(kListFontValue, REG_BINARY, QByteArray::fromHex("e0ffffff"));
    const QRect geometry = form->geometry();

    // Two clicks before the timer: no switch.
    QTest::mouseClick(part<QCheckBox>("chkStayOnTop"), Qt::LeftButton);
    EXPECT_TRUE(part<Timer>("fmrStayOnTopUpdate")->Enabled());
    EXPECT_FALSE(onTop()) << "never inside the click";
    QTest::mouseClick(part<QCheckBox>("chkStayOnTop"), Qt::LeftButton);
    waitForTimers();
    EXPECT_FALSE(onTop());
    EXPECT_EQ(counter.count, 1);

    QTest::mouseClick(part<QCheckBox>("chkStayOnTop"), Qt::LeftButton);
    waitForTimers();
    EXPECT_TRUE(onTop());
    EXPECT_FALSE(part<Timer>("fmrStayOnTopUpdate")->Enabled());
    EXPECT_TRUE(form->isVisible());
    // Changing the flag hides the window, so each real switch costs exactly one more show: two
    // after ticking the box and three after clearing it.
    EXPECT_EQ(counter.count, 2) << "shown again once";
    EXPECT_EQ(form->geometry(), geometry);

    EXPECT_EQ(shown(), QStringList({"Bread", "Eggs", "[x] Milk", "Tea"}));
    EXPECT_EQ(document().file(), doc);
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(list()->Selected(), itemCalled("Eggs"));
    EXPECT_EQ(list()->font(), chosen) << "the font is not loaded again";
    EXPECT_EQ(frmAbout->Caption(), "Tickora") << "the every-show steps ran";

    QTest::mouseClick(part<QCheckBox>("chkStayOnTop"), Qt::LeftButton);
    waitForTimers();
    EXPECT_FALSE(onTop());
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(shown(), QStringList({"Bread", "Eggs", "[x] Milk", "Tea"}));
    form->removeEventFilter(&counter);
}

TEST_F(Options, OpenRenameEditorKeepsItsTextThroughTheSwitch)
{
    start();
    fill({"Alpha", "Beta"});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    list()->setSelected(itemCalled("Beta"));
    refresh(); // Change item follows the selection
    action("Change1")->trigger();
    auto* editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Gamma"));
    // The keys are added to whatever the editor held, so the result is read back instead of being
    // assumed to be "Gamma".
    const QString typed = editor->text();

    // Ticks the box without a mouse press, which could take the focus from the editor and so end
    // the rename.
    part<QCheckBox>("chkStayOnTop")->setChecked(true);
    waitForTimers();
    ASSERT_TRUE(onTop());
    (void)QTest::qWaitForWindowActive(form.get()); // the re-shown window may or may not take the focus back
    // Looked up anew, because the pointer from before the switch need not refer to the editor that
    // is open now.
    editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the editor is still open";
    EXPECT_EQ(editor->text(), typed);
    EXPECT_EQ(captions(), QStringList({"Alpha", "Beta"})) << "nothing stored yet";

    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(captions(), QStringList({"Alpha", typed}));
}

TEST_F(Options, RememberedStayOnTopAppliesRightAfterTheFirstShow)
{
    // The value must exist before the window is made. Its key is named after the box's chain of
    // parents, Form1.Dock971.Toolbar971; the dots do not split it, so this is a single level below
    // the settings key.
    ASSERT_TRUE(Hive::current()->modify([](RegKey& root) {
        RegKey* key = &root.ensureSubkey(QStringLiteral("HKEY_CURRENT_USER"));
        for (const QString& part :
             (kSettingsKey + QStringLiteral("\\Form1.Dock971.Toolbar971")).split(QLatin1Char('\\')))
            key = &key->ensureSubkey(part);
        key->setValue(QStringLiteral("chkStayOnTop"), REG_SZ, regStringData(QStringLiteral("1")));
        return true;
    }));
    // The window of this test, built by hand to count its shows from the first.
    form = std::make_unique<MainWindow>();
    Form1 = form.get();
    part<DebugLog>("DebugLog1")->setLogFile(logPath);
    EventCounter counter(QEvent::Show, true); // the shows the program makes
    form->installEventFilter(&counter);
    form->show();
    ASSERT_TRUE(part<QCheckBox>("chkStayOnTop")->isChecked()) << "restored by the first show";
    EXPECT_FALSE(onTop()) << "not inside the first show";
    // Made between the first show and the switch. If the switch ran the first-show steps again,
    // this item would be lost.
    list()->Items()->Add()->setCaption(QStringLiteral("Made after the first show"));
    waitForTimers();
    EXPECT_TRUE(onTop());
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(captions(), QStringList({"Made after the first show"}));
    form->removeEventFilter(&counter);
}

// Where the platform cannot keep a window above the others (Wayland) the box
// stays and keeps its state through a restart, but says that it does
// nothing; each run notes it once in the log, and ticking it leaves the
// window as it is.
TEST_F(Options, StayOnTopWhereThePlatformCannotKeepAWindowAbove)
{
    start();
    EXPECT_EQ(part<QCheckBox>("chkStayOnTop")->toolTip(), QString()) << "here the box works";
    EXPECT_EQ(stayOnTopNotes(), 0);
    ASSERT_TRUE(closeWindow());
    form.reset();

    // Set between the two windows, so that the next start already sees the other platform.
    setWindowPlatform(QStringLiteral("wayland"));
    start();
    EXPECT_EQ(part<QCheckBox>("chkStayOnTop")->toolTip(),
              "Has no effect on this desktop: Wayland does not let a program keep its window above others");
    EXPECT_TRUE(part<QCheckBox>("chkStayOnTop")->isEnabled());
    EXPECT_EQ(logMessages().filter(QStringLiteral("Stay on top")),
              QStringList{"Stay on top has no effect here: the wayland platform cannot keep a window above others"});
    EventCounter shows(QEvent::Show, true);
    form->installEventFilter(&shows);
    // An odd number of clicks leaves the box ticked, which is the state that has to survive the
    // restart below.
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(part<QCheckBox>("chkStayOnTop"), Qt::LeftButton);
        waitForTimers();
    }
    form->removeEventFilter(&shows);
    EXPECT_TRUE(part<QCheckBox>("chkStayOnTop")->isChecked());
    EXPECT_FALSE(onTop());
    EXPECT_EQ(shows.count, 0) << "the window is not made anew";
    EXPECT_EQ(stayOnTopNotes(), 1) << "once per run, not per click";

    closeAndRestart();
    EXPECT_TRUE(part<QCheckBox>("chkStayOnTop")->isChecked()) << "the ticked box is stored and restored";
    // The log carries on over the restart: one note from each of the two runs.
    EXPECT_EQ(stayOnTopNotes(), 2);
}

TEST_F(Options, QuestionsOpenAboveAWindowThatStaysOnTop)
{
    start();
    fill({"[x] Milk"});
    part<QCheckBox>("chkStayOnTop")->setChecked(true);
    waitForTimers();
    ASSERT_TRUE(onTop());
    setDialogs(nullptr); // the real question, answered below
    bool above = false;
    QWidget* owner = nullptr;
    // trigger() does not return while the question is open, so the answer has to come from a timer
    // running in the dialog's own event loop. It looks again every 20 milliseconds until a dialog
    // is there.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            answer.stop();
            // Both facts are copied out while the dialog exists, before done() closes it.
            above = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            owner = d->parentWidget();
            d->done(mrNo);
        }
    });
    answer.start();
    action("UncheckAll1")->trigger();
    setDialogs(dlg.get());
    EXPECT_TRUE(above);
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(shown(), QStringList({"[x] Milk"})) << "answered No";
}

TEST_F(Options, F1HandsTheHelpDocumentToTheDesktop)
{
    std::vector<QUrl> opened;
    setShellLauncher([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    start();
    // The space in the folder's name checks that the path is turned into a proper URL. The slash
    // at the end is needed because the rest of the path is simply appended.
    const QString appDir = dir.filePath(QStringLiteral("app dir")) + QLatin1Char('/');
    AppDir = appDir;
    ASSERT_TRUE(QDir().mkpath(appDir + "Help"));
    writeFile("app dir/Help/Help.pdf", "%PDF-1.4\n");
    // Shortcuts belong to the active window, so F1 would not reach the help command without this.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    QTest::keyClick(list(), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(appDir + "Help/Help.pdf"));
    action("Viewhelp1")->trigger();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(Options, HelpThatCannotOpenIsLoggedNotShown)
{
    bool desktopTakes = true;
    int calls = 0;
    // Reads desktopTakes at each call, so the same launcher can accept at first and refuse later
    // in the test.
    setShellLauncher([&](const QUrl&) {
        ++calls;
        return desktopTakes;
    });
    start();
    AppDir = dir.filePath(QStringLiteral("nowhere")) + QLatin1Char('/');
    action("Viewhelp1")->trigger();
    EXPECT_EQ(calls, 0) << "a missing document is not handed on";
    ASSERT_EQ(logMessages().size(), 1);
    EXPECT_TRUE(logMessages()[0].contains("Help.pdf")) << logMessages()[0].toStdString();

    clearLog();
    AppDir = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(dir.path()).mkpath("Help"));
    writeFile("Help/Help.pdf", "%PDF-1.4\n");
    // Now the document exists but the desktop refuses it. That counts as one attempt and leaves
    // one log line, again without a message to the user.
    desktopTakes = false;
    action("Viewhelp1")->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logMessages().size(), 1);
    EXPECT_TRUE(dlg->questions.empty()) << "nothing is shown";
}
