// LoggedButton: a click is logged (or not), then clicks; a log that cannot
// be written stops the click.
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "diagnostics/LoggedButton.h"
#include "widgets/Designing.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Clicks a LoggedButton on a dialog and checks what happens with and without a DebugLog attached:
// the log line comes first, then the click handler, and the dialog closes with the button's modal
// result. The fixture builds one form with a log, a button and a handler that counts clicks, but
// leaves the log unattached; a test that wants logging calls setDebugLog itself. A log path that
// cannot be written shows that the click ends before the handler. The last test works without the
// fixture, on a form marked as designed.
class LoggedBitBtnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath(QStringLiteral("DebugLog.Txt"));
        form = std::make_unique<QDialog>();
        log = new DebugLog(form.get());
        log->setObjectName(QStringLiteral("DebugLog1"));
        log->setLogFile(logPath);
        btn = new LoggedButton(form.get());
        btn->setObjectName(QStringLiteral("btnOk"));
        btn->setText(QStringLiteral("&Ok"));
        btn->setModalResult(mrOk);
        btn->OnClick = [this] { ++clicks; };
    }
    void TearDown() override
    {
        form.reset();
        // The application object outlives the test, while the handler set in a test refers to that
        // test's local variables, so it must not stay installed.
        Application::instance().OnException = {};
    }

    QTemporaryDir dir;
    QString logPath;
    ScriptedDialogs dialogs;
    std::unique_ptr<QDialog> form;
    DebugLog* log = nullptr;
    LoggedButton* btn = nullptr;
    int clicks = 0;
};

TEST_F(LoggedBitBtnTest, WithoutALogAClickWritesNothingAndCloses)
{
    EXPECT_EQ(btn->DebugLog(), nullptr) << "no log is looked for at run time";
    form->show();
    QTest::mouseClick(btn, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(logPath));
}

TEST_F(LoggedBitBtnTest, ALoggedClickWritesCaptionAndNameThenClicks)
{
    btn->setDebugLog(log);
    // The log line is written before the click's own work.
    btn->OnClick = [this] {
        // Reading the file inside the handler proves the order; a check after the click would pass
        // even if the line were written last.
        EXPECT_EQ(logMessagesIn(logPath), QStringList{QStringLiteral("&Ok (btnOk) clicked")});
        ++clicks;
    };
    form->show();
    btn->setFocus();
    QTest::keyClick(btn, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(logMessagesIn(logPath), QStringList{QStringLiteral("&Ok (btnOk) clicked")});
}

TEST_F(LoggedBitBtnTest, AFailingLogStopsTheClickAndGoesToTheCaller)
{
    btn->setDebugLog(log);
    // The folder is not there, so the file cannot be created and writing the line throws.
    log->setLogFile(dir.filePath(QStringLiteral("no such folder/DebugLog.Txt")));
    form->show();
    // Called directly, Click lets the exception through to its caller; the mouse click further
    // down ends in OnException instead.
    EXPECT_THROW(btn->Click(), EInOutError);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form->isVisible()) << "the dialog stays open";

    // Pressed by the user, the error is reported as unhandled and the dialog stays.
    log->setLogExceptions(false);
    std::vector<QString> reported;
    Application::instance().OnException = {[&](QObject* sender, const Exception& e) {
                                               reported.push_back(sender->objectName() + QLatin1Char(':')
                                                                  + e.ClassName());
                                           },
                                           this};
    QTest::mouseClick(btn, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("btnOk:EInOutError")});
}

TEST_F(LoggedBitBtnTest, ALogDestroyedBeforeTheButtonIsLetGo)
{
    btn->setDebugLog(log);
    // The button must forget the log here, or the Click below would write through a dead pointer.
    delete log;
    EXPECT_EQ(btn->DebugLog(), nullptr);
    btn->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(LoggedBitBtnDesign, OnADesignedFormTheFirstLogIsTaken)
{
    QWidget form;
    setDesigning(&form, true);
    auto* first = new DebugLog(&form);
    // A second log makes the choice visible: with one log, taking the last would pass too.
    new DebugLog(&form);
    auto* btn = new LoggedButton(&form);
    EXPECT_EQ(btn->DebugLog(), first);
    Application::instance().OnException = {};

    QWidget empty;
    setDesigning(&empty, true);
    EXPECT_EQ((new LoggedButton(&empty))->DebugLog(), nullptr);
}

} // namespace
