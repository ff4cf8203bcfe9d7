#pragma once
// The document a window edits: its file, whether it has unsaved changes, and
// the decisions of Save, Save as and the save-changes question. It asks the
// user and writes the list through the callbacks it is given, so the rules
// here run without a window.
#include <QString>
#include <functional>
#include <optional>

class DocumentSession {
public:
    // The name of a document that has no file yet.
    static const QString Untitled;

    QString CurrentFile = Untitled;
    bool Modified = false;

    enum class Answer { Yes, No, Cancel };
    enum class SaveOutcome { Written, Cancelled };

    // What the session needs from the window.
    struct Ui {
        // The save-changes question with its text; Yes, No or Cancel.
        std::function<Answer(const QString& question)> askSaveChanges;
        // The Save as dialog, proposing `proposed`; the chosen path with its
        // extension, or nothing when the user cancelled.
        std::function<std::optional<QString>(const QString& proposed)> chooseFileName;
        // "OK to overwrite" for a chosen file that exists; Yes goes on.
        std::function<Answer(const QString& question)> askOverwrite;
        // Writes the list to CurrentFile; throws when the file was not written.
        std::function<void()> write;
        // Whether Save may write over the document's own file (another
        // program may have changed it); false cancels. Unset: it may.
        std::function<bool()> mayOverwrite;
    };

    // Save: writes to the document's file, or asks for one when it has none.
    // Only a written file clears Modified; a failed write throws and leaves it.
    SaveOutcome save(const Ui& ui);
    // Save as: asks for a file (and whether to overwrite one that exists),
    // then saves there.
    SaveOutcome saveAs(const Ui& ui);
    // Before the document is replaced or the window closes: true when the
    // caller may go on, that is when nothing is unsaved, the user said No,
    // or said Yes and the file was written.
    bool mayDiscard(const Ui& ui);

    // The document now holds `path`'s contents, unchanged.
    void opened(const QString& path);
    // The document is a new empty one without a file.
    void cleared();

    static QString saveChangesQuestion(const QString& file);
    static QString overwriteQuestion(const QString& path);
};
