#pragma once
// The one way this program writes a file: the new content replaces the old
// as a whole, and a failure at any point leaves the old file byte for byte.
//
// Normally the bytes go into a temporary file beside the target, which
// replaces it at commit(). The temporary file is written unbuffered and every
// write is checked for its full length: a buffered QSaveFile keeps a small
// file in memory until commit(), where a full disk goes unnoticed and an
// empty file replaces the old one.
//
// Where the folder cannot take a new file but the file itself is writable
// (a shared folder, a read-only parent), the file is rewritten in place at
// commit(): its new size is reserved first, so a full disk is met before any
// old byte is overwritten.
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

class FileReplacer {
public:
    explicit FileReplacer(const QString& path);
    // An uncommitted replacement is abandoned: the old file stays.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // False when the file can be neither created beside nor rewritten in place.
    bool open();
    // False unless every byte was written.
    bool write(QByteArrayView bytes);
    // False when the new content could not replace the old; the old file is then as it was.
    bool commit();
    // Abandons the replacement.
    void cancel();

    QString errorString() const { return m_error; }
    bool inPlace() const { return m_inPlace; }

private:
    bool rewriteInPlace();

    QString m_path;
    QSaveFile m_file;
    bool m_open = false;
    bool m_inPlace = false;
    QByteArray m_pending; // the new content, when rewriting in place
    QString m_error;
};

// Replaces the file at `path` with `bytes`; false, with the reason in *error, on failure.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
