#pragma once
// DebugLog: appends time-stamped lines to a log file and keeps the file
// under a size limit by cutting off its oldest lines; logs the program's
// questions with their answers, and reports unhandled exceptions as the
// application's exception handler.
#include "core/Exceptions.h"
#include "widgets/Application.h"
#include "widgets/MessageDialog.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DebugLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Context READ Context WRITE setContext)
    Q_PROPERTY(QString LogFile READ LogFile WRITE setLogFile)
    Q_PROPERTY(QString DTFormat READ DTFormat WRITE setDTFormat)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool LogExceptions READ LogExceptions WRITE setLogExceptions)
    Q_PROPERTY(bool HaltOnException READ HaltOnException WRITE setHaltOnException)
    Q_PROPERTY(int SizeLimit READ SizeLimit WRITE setSizeLimit)
    Q_PROPERTY(int MinTrimInterval READ MinTrimInterval WRITE setMinTrimInterval)
    Q_PROPERTY(bool LogLogObjectCreateDestroy READ LogLogObjectCreateDestroy WRITE setLogLogObjectCreateDestroy)

public:
    // Takes over the application's exception handling at once.
    explicit DebugLog(QObject* owner = nullptr);
    ~DebugLog() override;

    // Called once the stored properties have been set.
    virtual void Loaded();

    // Appends one line and trims the file when due. Raises EInOutError
    // (with the system's error code) when the file cannot be written, and
    // EFOpenError / EFCreateError / EWriteError when a trim cannot read or
    // rewrite it.
    void Log(const QString& message);
    // With the fallback set, Log raises nothing: a line the file cannot take
    // goes to standard error, and the first such failure is described there
    // once, so the log is never the reason a command fails (a full or
    // read-only state folder must not drop a typed caption or a save). Off,
    // as after construction, Log raises as above. The main window sets it.
    bool FallBackToStandardError() const { return FFallBack; }
    void setFallBackToStandardError(bool value) { FFallBack = value; }
    // Logs the question, asks it through MessageDlg and logs the answer.
    TModalResult LogMessageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons);
    // The application's exception handler while LogExceptions is true.
    void HandleException(QObject* sender, const Exception& error);

    // Where the next Log call writes: LogFile itself when it holds a path
    // (a '\' or a '/'), else the default location (defaultLogPath).
    QString LogPath() const;

    QString Context() const { return FContext; }
    void setContext(const QString& value) { FContext = value; }
    QString LogFile() const { return FLogFile; }
    void setLogFile(const QString& value) { FLogFile = value; }
    QString DTFormat() const { return FDTFormat; }
    void setDTFormat(const QString& value) { FDTFormat = value; }
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool value) { FEnabled = value; }
    bool LogExceptions() const { return FLogExceptions; }
    void setLogExceptions(bool value);
    bool HaltOnException() const { return FHaltOnException; }
    void setHaltOnException(bool value) { FHaltOnException = value; }
    int SizeLimit() const { return FSizeLimit; }
    void setSizeLimit(int value) { FSizeLimit = value; }
    int MinTrimInterval() const { return FMinTrimInterval; }
    void setMinTrimInterval(int value);
    bool LogLogObjectCreateDestroy() const { return FLogLogObjectCreateDestroy; }
    void setLogLogObjectCreateDestroy(bool value) { FLogLogObjectCreateDestroy = value; }

    // The current local date-time; tests replace it to step over the trim interval.
    std::function<QDateTime()> Clock;

private:
    QString FormatLine(const QString& message) const;
    // Appends the line and trims; `written` is set once the line is in the file.
    void write(const QString& message, bool& written);
    void fallBack(const QString& message, bool written, const Exception& error);
    void TrimText(QStringList& lines) const;
    ExceptionEvent ownHandler();

    QString FContext;
    QString FLogFile;
    QString FDTFormat;
    bool FEnabled = true;
    bool FLogExceptions = false;
    bool FHaltOnException = false;
    int FSizeLimit = 0;
    int FMinTrimInterval = 0;
    bool FLogLogObjectCreateDestroy = false;
    bool FFallBack = false;
    bool FFellBack = false; // standard error was told why

    double FMinTrimDays = 0; // MinTrimInterval as a fraction of a day
    double FLastTrim = 0;    // days since 30 Dec 1899, local time; 0: no trim yet
    ExceptionEvent FPrevOnException;
};

// The default place of a log file named `fileName`: in `exeDir` (the
// executable's folder), or, when that folder cannot be written (an
// installed copy), in the user's state folder $XDG_STATE_HOME/Tickora
// (default ~/.local/state/Tickora), which is created when missing.
QString defaultLogPath(const QString& exeDir, const QString& fileName);

// The name of a dialog answer ("OK", "Cancel", .. "YesToAll"); the number
// itself for an answer outside the table.
QString answerName(TModalResult answer);
