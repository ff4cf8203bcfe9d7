#include "diagnostics/DebugLog.h"

#include "core/FormatDateTime.h"
#include "core/UserFolders.h"
#include "storage/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Days since 30 December 1899 with the time of day as the fraction: the
// encoding the trim interval arithmetic is defined in.
double toDayNumber(const QDateTime& dt)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return double(dt.date().toJulianDay() - epoch) + dt.time().msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
}

[[noreturn]] void raiseIoError(int code, const QString& path)
{
    throw EInOutError(QCoreApplication::translate("DebugLog", "I/O error %1: %2 (%3)")
                          .arg(code)
                          .arg(QString::fromLocal8Bit(std::strerror(code)), path),
                      code);
}

// Opens, appends and closes: the file is held open only for this one line,
// so other programs can read (or a second instance append to) the log.
// A symbolic link in the log's place is not followed (ELOOP): the log is
// the program's own file, and a link's target would otherwise get the log's
// lines and, at the next trim, lose all but its last few kilobytes.
void appendToFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        raiseIoError(errno, path);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            raiseIoError(code, path);
        }
        p += n;
        left -= n;
    }
    if (::close(fd) != 0)
        raiseIoError(errno, path);
}

// Size in bytes, or -1 when the file cannot be found.
qint64 fileSize(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_size);
}

const char* const kAnswerNames[] = {
    "None", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "All", "NoToAll", "YesToAll", "Help",
};

} // namespace

QString defaultLogPath(const QString& exeDir, const QString& fileName)
{
    QString folder = exeDir;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QFileInfo beside(folder + fileName);
    const bool writable = beside.exists() ? beside.isWritable() : QFileInfo(folder).isWritable();
    if (writable)
        return beside.filePath();
    const QString state = userFolder(UserFolder::State) + u'/' + productName();
    makePrivateFolder(state); // when this fails, appending reports why
    return state + u'/' + fileName;
}

QString answerName(TModalResult answer)
{
    if (answer < std::size(kAnswerNames))
        return QString::fromLatin1(kAnswerNames[answer]);
    return QString::number(answer);
}

DebugLog::DebugLog(QObject* owner) : QObject(owner)
{
    Clock = [] { return QDateTime::currentDateTime(); };
    FEnabled = true;
    FDTFormat = QStringLiteral("dd mmm yyyy hh:mm:ss");
    FLogFile = QStringLiteral("DebugLog.Txt");
    FContext.clear();
    FSizeLimit = 20000;
    setMinTrimInterval(60);
    FLastTrim = 0;
    FPrevOnException = Application::instance().OnException;
    setLogExceptions(true);
    FHaltOnException = false;
    FLogLogObjectCreateDestroy = false;
}

DebugLog::~DebugLog()
{
    if (FLogLogObjectCreateDestroy) {
        // A destructor cannot raise; a log that cannot be written loses this line.
        try {
            Log(QStringLiteral("Log object ") + objectName() + QStringLiteral(" destroyed"));
        } catch (...) {
        }
    }
    // Never leave the application calling a handler of a destroyed object.
    Application& app = Application::instance();
    if (app.OnException.owner == this)
        app.OnException = FPrevOnException;
}

void DebugLog::Loaded()
{
    if (FLogLogObjectCreateDestroy)
        Log(QStringLiteral("Log object ") + objectName() + QStringLiteral(" loaded"));
}

ExceptionEvent DebugLog::ownHandler()
{
    // The handler may outlive this object inside another log's saved
    // previous handler; then it falls back to the standard error box.
    QPointer<DebugLog> self(this);
    ExceptionEvent event;
    event.handler = [self](QObject* sender, const Exception& error) {
        if (self)
            self->HandleException(sender, error);
        else
            Application::instance().ShowException(error);
    };
    event.owner = this;
    return event;
}

void DebugLog::setLogExceptions(bool value)
{
    FLogExceptions = value;
    Application& app = Application::instance();
    if (value)
        app.OnException = ownHandler();
    else
        app.OnException = FPrevOnException;
}

void DebugLog::setMinTrimInterval(int value)
{
    FMinTrimInterval = value;
    FMinTrimDays = value * (1.0 / kSecondsPerDay);
}

QString DebugLog::LogPath() const
{
    if (FLogFile.contains(u'\\') || FLogFile.contains(u'/'))
        return FLogFile;
    return defaultLogPath(Application::instance().ExeDir(), FLogFile);
}

QString DebugLog::FormatLine(const QString& message) const
{
    QString line = FormatDateTime(FDTFormat, Clock());
    if (!FContext.isEmpty())
        line += u' ' + FContext;
    line += u' ' + message;
    return line;
}

void DebugLog::TrimText(QStringList& lines) const
{
    // One cut on the whole text, counted in bytes of the file's encoding.
    // Dropping everything up to the first CR LF after the cut leaves whole
    // lines only, so the cut never splits a character either.
    const QByteArray text = encodeLines(lines);
    if (text.size() <= FSizeLimit)
        return;
    QByteArrayView kept = QByteArrayView(text).last(qMax(FSizeLimit, 0));
    const qsizetype lineEnd = kept.indexOf(QByteArrayView("\r\n"));
    if (lineEnd >= 0)
        kept = kept.sliced(lineEnd + 2);
    lines = splitLines(QString::fromUtf8(kept));
}

void DebugLog::Log(const QString& message)
{
    if (!FEnabled)
        return;
    bool written = false;
    if (!FFallBack) {
        write(message, written);
        return;
    }
    try {
        write(message, written);
    } catch (const Exception& e) {
        fallBack(message, written, e);
    }
}

void DebugLog::fallBack(const QString& message, bool written, const Exception& error)
{
    QByteArray text;
    if (!FFellBack) {
        FFellBack = true;
        text += (productName() + QStringLiteral(": the log ") + LogPath() + QStringLiteral(" cannot be written (")
                 + error.Message() + QStringLiteral("); its lines go to standard error\n"))
                    .toLocal8Bit();
    }
    // A failed trim comes after the line is in the file.
    if (!written)
        text += (FormatLine(message) + u'\n').toLocal8Bit();
    if (!text.isEmpty()) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }
}

void DebugLog::write(const QString& message, bool& written)
{
    const QString path = LogPath();
    appendToFile(path, (FormatLine(message) + QStringLiteral("\r\n")).toUtf8());
    written = true;

    if (FSizeLimit <= 0)
        return;
    if (fileSize(path) <= FSizeLimit)
        return;
    const double now = toDayNumber(Clock());
    if (now < FLastTrim + FMinTrimDays)
        return;
    if (FMinTrimInterval <= 0)
        return;

    QStringList lines = readLines(path);
    TrimText(lines);
    FLastTrim = now;
    writeLines(path, lines, FileReplacer::Links::Refuse);
}

TModalResult DebugLog::LogMessageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons)
{
    // The log names the kind in English whatever the language, as it names
    // the answer; the message is logged as the user read it.
    const QString caption = kind == dkCustom ? QString() : dialogKindName(kind);
    Log(caption + QStringLiteral("=\"") + message + u'"');
    const TModalResult answer = MessageDlg(message, kind, buttons);
    Log(answerName(answer));
    return answer;
}

void DebugLog::HandleException(QObject* sender, const Exception& error)
{
    const QString name = sender ? sender->objectName() : QStringLiteral("?");
    const QString report = error.Message() + u' ' + error.ClassName() + QStringLiteral(" in ") + name;
    if (FLogExceptions) {
        // The user still has to see the error when the log cannot take it.
        try {
            Log(report);
        } catch (...) {
        }
    }

    // The dialog runs a nested event loop, in which the owner may destroy us.
    QPointer<DebugLog> self(this);
    bool halt = FHaltOnException;
    Application& app = Application::instance();
    app.NormalizeTopMosts();
    {
        struct Restore {
            Application& app;
            ~Restore() { app.RestoreTopMosts(); }
        } restore{app};
        MessageDlg(report + QStringLiteral(" in ") + app.Title, dkError, dbOK);
    }
    if (self)
        halt = FHaltOnException;
    if (halt) {
        if (app.Halt)
            app.Halt(0);
        else
            std::exit(0);
    }
}
