/*
 * Gives a test its own temporary folder for settings, state and log, and a window whose dialogs
 * are scripted. SetUp prepares all but the window, so a test can write its files first and then
 * call start; the helpers that reach the window or its document need that call. They read the
 * document's items, not the painted list. TearDown destroys the window, the About box and the
 * dialogs in the reverse of the order they were made.
 */
#include "WindowFixture.h"

#include "TestFiles.h"
#include "storage/Registry.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>

void WindowFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Set before start builds the window, so that settings looked up from then on lie in the
    // test's folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    logPath = dir.filePath(QStringLiteral("DebugLog.Txt"));
    Application::instance().Title = QStringLiteral("Tickora");
    dlg = std::make_unique<ScriptedDialogs>();
    about = std::make_unique<AboutBox>();
    frmAbout = about.get();
}

void WindowFixture::TearDown()
{
    // Null when a test did not call start or destroyed the window itself; document() would then
    // dereference nothing.
    if (form) {
        document().setModified(false); // no close question at the end of a test
        form.reset();
    }
    frmAbout = nullptr;
    about.reset();
    dlg.reset();
}

void WindowFixture::start(const QStringList& arguments)
{
    form = std::make_unique<MainWindow>(arguments);
    Form1 = form.get();
    // The log is a part of the window, so its path can be set only once the window exists.
    part<DebugLog>("DebugLog1")->setLogFile(logPath);
    form->setCheckMoveDelay(0);
    form->show();
    QApplication::processEvents();
}

QStringList WindowFixture::shown() const
{
    QStringList out;
    const ListItems* items = document().items();
    for (int i = 0; i < items->Count(); ++i)
        out << (items->Item(i)->Checked() ? QStringLiteral("[x] ") : QString()) + items->Item(i)->Caption();
    return out;
}

QStringList WindowFixture::captions() const
{
    QStringList out;
    const ListItems* items = document().items();
    for (int i = 0; i < items->Count(); ++i)
        out << items->Item(i)->Caption();
    return out;
}

void WindowFixture::fill(const QStringList& entries)
{
    // Filled as a load fills the list: not a change of the document; the
    // window refreshes with a sort.
    document().appendItems(int(entries.size()), [&entries](int i, ListItem* item) {
        const QString& e = entries[i];
        // The mark is four characters long: "[x] Milk" becomes a checked "Milk", and shown() puts
        // the same mark back.
        const bool checked = e.startsWith(QLatin1String("[x] "));
        item->setCaption(checked ? e.mid(4) : e);
        item->setChecked(checked);
    });
    QApplication::processEvents();
}

ListItem* WindowFixture::itemCalled(const QString& caption) const
{
    const ListItems* items = document().items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Item(i)->Caption() == caption)
            return items->Item(i);
    return nullptr;
}

QStringList WindowFixture::logMessages() const { return logMessagesIn(logPath); }

void WindowFixture::clearLog() { QFile::remove(logPath); }

bool WindowFixture::closeWindow()
{
    form->close();
    QApplication::processEvents();
    // A refused close leaves the window visible, so visibility is the answer; form still owns the
    // window either way.
    return !form->isVisible();
}

QString WindowFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString p = dir.filePath(name);
    writeBytes(p, bytes);
    return p;
}

QByteArray WindowFixture::readFile(const QString& p) const { return readBytes(p); }
