#pragma once
// The one way this program writes a file: the new content replaces the old
// as a whole, a failure at any point leaves the old file byte for byte, and
// a commit() that returns true means the new content is on the disk.
//
// Normally the bytes go into a temporary file beside the target, named
// "<file>.XXXXXX" (see isTemporaryName()). Every write is checked for its
// full length; at commit() the temporary file takes the old file's mode,
// extended attributes (its ACL among them) and, where the user may, its
// owner and group; it is synced and the sync checked, renamed over the
// target, and the folder is synced so the rename itself survives a power
// cut. QSaveFile is not used: it ignores the result of its own sync, and
// buffered it keeps a small file in memory until commit(), where a full disk
// goes unnoticed and an empty file replaces the old one.
//
// The file is rewritten in place instead where the folder cannot take a new
// file but the file itself is writable (a shared folder, a read-only
// parent), and where the file has more than one hard link: a rename would
// give this name a new file and leave the other names on the old one. In
// place, the new size is reserved first, so a full disk is met before any
// old byte is overwritten, and the old bytes are put back when a write or
// the sync fails.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <sys/types.h>

class FileReplacer {
public:
    // What a symbolic link at the path means.
    enum class Links {
        Follow, // a document, the settings: the file the link points to is the one replaced
        Refuse, // a file of the program's own: a symbolic link there is an error and is
                // left alone; another hard link keeps its bytes (the file is replaced)
    };

    explicit FileReplacer(const QString& path, Links links = Links::Follow);
    // An uncommitted replacement is abandoned: the old file stays.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // False when the file can be neither created beside nor rewritten in place.
    bool open();
    // False unless every byte was written.
    bool write(QByteArrayView bytes);
    // False when the new content could not replace the old or is not known to
    // be on the disk; the old file is then as it was, except when only the
    // final sync of the folder failed (the new content is in place, maybe
    // not yet on the disk).
    bool commit();
    // Abandons the replacement.
    void cancel();

    QString errorString() const { return m_error; }
    bool inPlace() const { return m_inPlace; }

    // Whether `name` (a file name without folder) is one of the temporary
    // files written for `fileName`: "<fileName>." and six letters and digits,
    // at least one a digit, one a capital and one a small letter, so that a
    // name a person gives ("list.tkr.backup", "list.tkr.old123") is never
    // taken for one.
    static bool isTemporaryName(QStringView fileName, QStringView name);

private:
    bool fail(int code);
    bool failWith(const QString& reason);
    bool resolve();
    bool createTemporary();
    void removeStaleTemporaries() const;
    bool keepAttributes();
    bool rewriteInPlace();
    void closeTemporary();

    QString m_path;
    Links m_links;
    QByteArray m_target; // the file replaced, links resolved
    QByteArray m_folder;
    QByteArray m_temp; // the temporary file, while it exists
    int m_fd = -1;
    bool m_open = false;
    bool m_inPlace = false;
    bool m_exists = false;
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QByteArray m_pending; // the new content, when rewriting in place
    QString m_error;
};

// Replaces the file at `path` with `bytes`; false, with the reason in *error, on failure.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                 FileReplacer::Links links = FileReplacer::Links::Follow);
