#pragma once
// The program's own error hierarchy. Every error that a command may raise is
// one of these; Application::HandleException reports them with ClassName().
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    ~Exception() override = default;
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Why the operation failed, as the system said it (a full disk, a link
    // where a file was expected), for the log; the message stays the
    // design's own text.
    const QString& Reason() const { return m_reason; }
    void setReason(QString reason) { m_reason = std::move(reason); }

private:
    QString m_message;
    QByteArray m_utf8;
    QString m_reason;
};

#define TK_DECLARE_EXCEPTION(Name, Base)                                                                               \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString ClassName() const override { return QStringLiteral(#Name); }                                           \
    };

TK_DECLARE_EXCEPTION(EAbort, Exception) // silent: never reported
TK_DECLARE_EXCEPTION(EStreamError, Exception)
TK_DECLARE_EXCEPTION(EFOpenError, EStreamError)   // "Cannot open file %s"
TK_DECLARE_EXCEPTION(EFCreateError, EStreamError) // "Cannot create file %s"
TK_DECLARE_EXCEPTION(EWriteError, EStreamError)   // "Stream write error"
TK_DECLARE_EXCEPTION(EReadError, EStreamError)
TK_DECLARE_EXCEPTION(ERegistryException, Exception)
TK_DECLARE_EXCEPTION(EInvalidCast, Exception) // "Invalid class typecast"
TK_DECLARE_EXCEPTION(EConvertError, Exception)

// Input/output error of the file layer; carries the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode) : Exception(std::move(message)), m_errorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// Standard messages of the file layer.
inline EFOpenError cannotOpenFile(const QString& path)
{
    return EFOpenError(QCoreApplication::translate("Exception", "Cannot open file %1").arg(path));
}
// The same with the reason after it: "Cannot open file <path> (permission denied)".
inline EFOpenError cannotOpenFile(const QString& path, const QString& reason)
{
    return EFOpenError(QCoreApplication::translate("Exception", "Cannot open file %1 (%2)").arg(path, reason));
}
inline EFCreateError cannotCreateFile(const QString& path)
{
    return EFCreateError(QCoreApplication::translate("Exception", "Cannot create file %1").arg(path));
}
inline EWriteError streamWriteError()
{
    return EWriteError(QCoreApplication::translate("Exception", "Stream write error"));
}
// The system's reason as it reads inside a sentence: "Permission denied"
// becomes "permission denied"; a reason that starts with a name keeps it.
// Only in English: a translated reason is left as its language writes it
// (German begins its nouns with a capital).
inline QString reasonInSentence(QString reason)
{
    const bool english = QCoreApplication::translate("Exception", "Stream write error") == u"Stream write error";
    if (english && reason.size() > 1 && reason[0].isUpper() && reason[1].isLower())
        reason[0] = reason[0].toLower();
    return reason;
}
// The same with the reason after it: "Cannot create file <path> (is a directory)".
inline EFCreateError cannotCreateFile(const QString& path, const QString& reason)
{
    return EFCreateError(QCoreApplication::translate("Exception", "Cannot create file %1 (%2)").arg(path, reason));
}
// The same naming the file and why: "Stream write error (<path>: no space left on device)".
inline EWriteError streamWriteError(const QString& path, const QString& reason)
{
    return EWriteError(QCoreApplication::translate("Exception", "Stream write error (%1: %2)").arg(path, reason));
}
inline EInvalidCast invalidCast()
{
    return EInvalidCast(QCoreApplication::translate("Exception", "Invalid class typecast"));
}
