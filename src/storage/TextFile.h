#pragma once
// Text files read whole into lines and written whole from lines.
//
// Reading: valid UTF-8 is read as UTF-8 (a leading byte-order mark is
// skipped); anything else is read as Windows-1252, so files made on Windows
// open unchanged. Lines end at CR LF, at a lone CR or at a lone LF.
// Writing: UTF-8, every line followed by CR LF, through FileReplacer, so a
// failed write leaves the old file exactly as it was.
#include "storage/FileReplacer.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QIODevice>
#include <QStringEncoder>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

enum class NulByte {
    Keep,      // a NUL byte is an ordinary character
    EndsText,  // a NUL byte ends the text; what follows it is ignored
};

// UTF-8 when the bytes are valid UTF-8 (without a leading BOM), else Windows-1252.
QString decodeText(const QByteArray& bytes);

// Splits text into lines. CR LF, a lone CR and a lone LF each end a line;
// a final line without a line end counts; a line end at the very end adds
// no empty line; LF followed by CR is two line ends with an empty line
// between them. Empty text gives no lines.
QStringList splitLines(QStringView text);

// Reads the whole file at `path` into lines. Raises EFOpenError
// ("Cannot open file <path>") when the file cannot be opened or read.
QStringList readLines(const QString& path, NulByte nul = NulByte::Keep);
// The same from an open device, read in pieces of `chunk` bytes (at least 4,
// so the first piece shows a byte-order mark whole).
QStringList readLines(QIODevice& device, NulByte nul = NulByte::Keep, qsizetype chunk = 1 << 20);

// The same, handing each line to `line` as it is read, so the lines are never
// all held at once. When the text turns out not to be UTF-8, `restart` is
// called and the lines come again from the first, read as Windows-1252.
using LineSink = std::function<void(QString&&)>;
void readLines(const QString& path, NulByte nul, const LineSink& line, const std::function<void()>& restart);
void readLines(QIODevice& device, NulByte nul, const LineSink& line, const std::function<void()>& restart,
               qsizetype chunk = 1 << 20);

// The bytes writeLines() writes: every line in UTF-8 followed by CR LF.
QByteArray encodeLines(const QStringList& lines);

// Writes a file line by line in UTF-8, each line followed by CR LF; the new
// content replaces the file at `path` only at commit(), so a failure leaves
// the old file as it was. Raises EFCreateError when the file
// cannot be created and EWriteError when a write or the replacement fails
// (a full disk, a failed sync); each carries the system's reason.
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
// create file <path>") when the file cannot be created, EWriteError when a
// write or the final replacement fails (a full disk); the old file is then
// left untouched.
void writeLines(const QString& path, const QStringList& lines,
                FileReplacer::Links links = FileReplacer::Links::Follow);
