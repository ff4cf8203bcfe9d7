#pragma once
// Recovery of unsaved changes after a crash: what the recovery files are
// called, when one is written and which are offered at start. The files
// themselves are kept by RecoveryStore, in the format of RecoveryFormat.h.
//
// Each running instance writes its own file per document, named from a
// hash of the document's path and the instance, so two windows on one file
// never overwrite each other's changes; the path itself lies beside it, in
// a file of the same name ending in ".path" (empty for an untitled
// document), so the start-up scan knows whose changes it found.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// $XDG_STATE_HOME/Tickora/recovery (default ~/.local/state/Tickora/recovery).
QString recoveryFolder();
// How a document is known in the recovery folder: its absolute path, or
// empty for a document without a file.
QString recoveryDocumentKey(const QString& documentPath, bool untitled);
// The name (without extension) of `instance`'s recovery file of the document `key`.
QString recoveryBaseName(const QString& key, const QString& instance);
// The part of every recovery file name of the document `key`.
QString recoveryNamePrefix(const QString& key);
// The instance that wrote a recovery file, from its base name; empty when it is none.
QString recoveryInstance(const QString& baseName);
// The document key a ".path" file holds: its bytes, UTF-8 as written, no
// more than a path can be; nothing when they are not that (the file was
// damaged or is another program's).
std::optional<QString> recoveryKeyFromBytes(const QByteArray& bytes);
// The same read from the file at `path`: nothing when it cannot be read, is
// no regular file or is larger than a key can be.
std::optional<QString> readRecoveryKey(const QString& path);
// "Tickora was not closed properly. Recover the unsaved changes to <file>?"
QString recoveryQuestion(const QString& file);

// One recovery file found at start.
struct RecoveryFile {
    QString baseName;     // in the recovery folder
    QString instance;     // the instance that wrote it
    QDateTime written;    // when it was last written
    bool aside = false;   // declined earlier: kept until the document is next saved
    bool running = false; // its instance is still running: its changes are still on screen
};

// What is said of one of several recovery files of a document, or of one
// that is damaged, below the question.
struct RecoveryOfferDetail {
    int number = 1;      // which of the files offered, from 1
    int count = 1;       // how many are offered
    QDateTime written;   // when it was last written
    qsizetype items = 0; // the items it gives back
    QString damage;      // recoveryDamage() of a damaged one, else empty
};
// The question for one of several windows' changes, or for a damaged file:
// the question above, then which window's changes these are and what they hold.
QString recoveryQuestion(const QString& file, const RecoveryOfferDetail& detail);

// What to do at start with the recovery files of one document.
struct RecoveryPlan {
    // The changes to offer, newest first: every crashed instance's that is
    // newer than the document and was not declined before. The others are
    // left as they are.
    std::vector<RecoveryFile> offers;
};
// `documentWritten` is the document's last write; nothing for a document
// without a file or one that is gone. A recovery file older than its
// document is not offered: a crash between a save and the removal of the
// recovery file leaves one whose changes are in the document.
RecoveryPlan planRecovery(const std::vector<RecoveryFile>& found, const std::optional<QDateTime>& documentWritten);

// When the unsaved changes are written: a few seconds after the last change,
// and no later than a longest wait after the first change not yet written,
// so that steady editing is still saved now and then.
class RecoverySchedule {
public:
    RecoverySchedule(int quietMs = 1000, int longestMs = 2000) : m_quiet(quietMs), m_longest(longestMs) {}
    // A change at `nowMs`: the milliseconds from now until the write.
    int changed(qint64 nowMs);
    // The changes so far are written (or need no writing).
    void written() { m_firstChange.reset(); }
    bool pending() const { return m_firstChange.has_value(); }

private:
    int m_quiet;
    int m_longest;
    std::optional<qint64> m_firstChange;
};

// What to do when the desktop session ends.
enum class SessionEndStep {
    Nothing,      // nothing unsaved
    Ask,          // the close question, as for Exit
    KeepRecovery, // no question allowed: the changes go to the recovery file
};
SessionEndStep sessionEndStep(bool modified, bool allowsInteraction);
