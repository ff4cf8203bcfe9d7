// File > Export… and File > Import tasks…: the list written as a Markdown
// checklist, todo.txt or plain text in the order shown, and read back into
// a new untitled list with its marks.
#include "WindowFixture.h"

#include "interchange/TaskLines.h"
#include "widgets/Application.h"

namespace {

class TaskLists : public WindowFixture {
protected:
    // Runs a command as its menu item does, errors going to the application's handler.
    void run(const char* name)
    {
        runGuarded(action(name), [this, name] { action(name)->trigger(); });
    }
    void exportTo(const QString& file)
    {
        dlg->files.push_back(file);
        run("Export1");
    }
    void importFrom(const QString& file)
    {
        dlg->files.push_back(file);
        run("Importtasks1");
    }
};

TEST_F(TaskLists, ExportWritesEachFormatInTheOrderShownAndImportReadsItBack)
{
    struct Case {
        const char* file;
        QByteArray bytes;
        QStringList imported;
    } cases[] = {
        {"list.md",
         u"- [x] Crème brûlée\r\n- [x] 寿司\r\n- [ ] Äpfel\r\n- [ ] Пельмени\r\n"_qs.toUtf8(),
         {u"[x] Crème brûlée"_qs, u"[x] 寿司"_qs, u"Äpfel"_qs, u"Пельмени"_qs}},
        {"todo.txt",
         u"x Crème brûlée\r\nx 寿司\r\nÄpfel\r\nПельмени\r\n"_qs.toUtf8(),
         {u"[x] Crème brûlée"_qs, u"[x] 寿司"_qs, u"Äpfel"_qs, u"Пельмени"_qs}},
        // Plain text keeps no marks.
        {"notes.txt",
         u"Crème brûlée\r\n寿司\r\nÄpfel\r\nПельмени\r\n"_qs.toUtf8(),
         {u"Crème brûlée"_qs, u"Äpfel"_qs, u"Пельмени"_qs, u"寿司"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString doc = writeFile("shop.tkr", u"0Äpfel\r\n1Crème brûlée\r\n0Пельмени\r\n1寿司\r\n"_qs.toUtf8());
        start({doc});
        action("SortByChecked")->trigger();
        exportTo(path(c.file));
        ASSERT_EQ(dlg->fileRequests.size(), 1u);
        EXPECT_EQ(dlg->fileRequests[0].fileName, "shop") << "named for the list";
        EXPECT_EQ(dlg->fileRequests[0].filter, QString::fromLatin1(kExportFilter));
        EXPECT_EQ(readFile(path(c.file)), c.bytes);
        EXPECT_FALSE(document().isModified()) << "an export is no save";
        EXPECT_EQ(document().file(), doc);

        importFrom(path(c.file));
        action("AlphaSort")->trigger();
        action("SortByChecked")->trigger();
        EXPECT_EQ(shown(), c.imported);
        EXPECT_EQ(document().file(), "Untitled.tkr");
        EXPECT_TRUE(document().isModified());
        EXPECT_EQ(readFile(path(c.file)), c.bytes) << "the file read is never written";
        // Save asks for a checklist's name.
        dlg->files.push_back(std::nullopt);
        run("Save1");
        ASSERT_EQ(dlg->fileRequests.size(), 3u);
        EXPECT_EQ(dlg->fileRequests[2].defaultExt, ".tkr");
        EXPECT_EQ(dlg->fileRequests[2].fileName, "Untitled.tkr");
        document().setModified(false);
        form.reset();
        dlg->fileRequests.clear();
    }
}

TEST_F(TaskLists, ImportAsksAboutUnsavedChangesAndAFileThatCannotBeReadKeepsTheList)
{
    start({writeFile("mine.tkr", "0mine\r\n")});
    fill({"unsaved"});
    document().setModified(true);
    // Cancel at the question: nothing changes.
    dlg->answers = {mrCancel};
    importFrom(writeFile("in.md", "- [x] a\r\n"));
    EXPECT_EQ(captions(), (QStringList{"mine", "unsaved"}));
    ASSERT_EQ(dlg->questions.size(), 1u);
    // No, then a file that is not there: the error is reported, the list stays.
    dlg->answers = {mrNo, mrOk};
    importFrom(path("missing.md"));
    EXPECT_EQ(captions(), (QStringList{"mine", "unsaved"}));
    ASSERT_EQ(dlg->questions.size(), 3u);
    EXPECT_TRUE(dlg->questions[2].message.startsWith("Cannot open file " + path("missing.md")))
        << dlg->questions[2].message.toStdString();
    EXPECT_TRUE(document().isModified());
    // Repeated captions come in once, and the note says how many were left out.
    dlg->answers = {mrNo};
    importFrom(writeFile("twice.md", "- [x] a\r\n- [ ] A\r\nb\r\n"));
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_EQ(statusBar()->Note(), "1 line of a caption already read was left out");
}

TEST_F(TaskLists, TheFileTypeChosenTellsTodoFromPlainText)
{
    start({writeFile("shop.tkr", "1a\r\n0b\r\n")});
    for (auto [index, bytes] : {std::pair{2, "x a\r\nb\r\n"}, std::pair{3, "a\r\nb\r\n"}}) {
        dlg->files.push_back(path("out.txt"));
        dlg->filterIndexes.push_back(index);
        dlg->answers = {mrYes}; // replace the file of the round before
        run("Export1");
        EXPECT_EQ(readFile(path("out.txt")), QByteArray(bytes)) << index;
    }
}

} // namespace
