#pragma once
// Text files read whole into lines and written whole from lines.
//
// Reading keeps every character: a file that begins with a UTF-16
// byte-order mark (either order) is UTF-16; any other is decoded line by
// line, UTF-8 where the line is valid UTF-8 and Windows-1252 where not (a
// leading UTF-8 byte-order mark is skipped). A NUL is a character like any
// other. Lines end at CR LF, at a lone CR or at a lone LF. Only a text that
// is not what its byte-order mark says is refused.
// Writing: UTF-8, every line followed by CR LF, through FileReplacer, so a
// failed write leaves the old file exactly as it was.
#include "storage/FileReplacer.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// The text of a whole file as the readers below decode it, line ends kept;
// nothing when it is refused.
std::optional<QString> decodeText(const QByteArray& bytes);

// Splits text into lines. CR LF, a lone CR and a lone LF each end a line;
// a final line without a line end counts; a line end at the very end adds
// no empty line; LF followed by CR is two line ends with an empty line
// between them. Empty text gives no lines.
QStringList splitLines(QStringView text);

// Reads the whole file at `path` into lines. Raises EFOpenError ("Cannot
// open file <path> (<why>)") when the file cannot be opened or read, is no
// regular file (a folder, a named pipe, a device) or is refused as above.
QStringList readLines(const QString& path);
// The same from an open device, read in pieces of `chunk` bytes (at least 4,
// so the first piece shows a byte-order mark whole).
QStringList readLines(QIODevice& device, qsizetype chunk = 1 << 20);

// The same, handing each line to `line` as it is read, so the lines are never
// all held at once. A file larger than `maxBytes` (unless negative) is
// refused before it is read. `name` names the device in a refusal (by
// default its file name).
using LineSink = std::function<void(QString&&)>;
void readLines(const QString& path, const LineSink& line, qint64 maxBytes = -1);
void readLines(QIODevice& device, const LineSink& line, qsizetype chunk = 1 << 20, const QString& name = {});
// The same, without a string for each line where none is needed: a line of
// ASCII alone comes as a view of the bytes read (Latin-1), any other as a
// view of its decoded text. A view is valid only during the call.
using TextSink = std::function<void(QAnyStringView)>;
void readLineTexts(QIODevice& device, const TextSink& line, qsizetype chunk = 1 << 20, const QString& name = {});

// The bytes writeLines() writes: every line in UTF-8 followed by CR LF.
QByteArray encodeLines(const QStringList& lines);

// Writes a file line by line in UTF-8, each line followed by CR LF; the new
// content replaces the file at `path` only at commit(), so a failure leaves
// the old file as it was. Raises EFCreateError when the file
// cannot be created and EWriteError when a write or the replacement fails
// (a full disk, a failed sync); each names the file and the system's reason.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString& path, FileReplacer::Links links = FileReplacer::Links::Follow);
    // Writes `first` directly followed by `second`, then CR LF.
    void writeLine(QStringView first, QAnyStringView second = {});
    void commit();

private:
    void flush();
    QString m_path;
    static constexpr qsizetype kChunk = 1 << 20;
    static constexpr qsizetype kSlack = 4096;
    FileReplacer m_file;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// Replaces the file at `path` with `lines`. Raises EFCreateError ("Cannot
// create file <path> (<reason>)") when the file cannot be created,
// EWriteError ("Stream write error (<path>: <reason>)") when a write or the
// final replacement fails (a full disk); the old file is then left untouched.
void writeLines(const QString& path, const QStringList& lines, FileReplacer::Links links = FileReplacer::Links::Follow);
