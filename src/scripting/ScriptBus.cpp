#include "scripting/ScriptBus.h"

#include "core/ProgramIdentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

namespace {

const QString kObjectPath = QStringLiteral("/List");
const QString kInterface = QStringLiteral("com.quarvelworks.Tickora.List");
// A window busy with a question answers once the question is; a command
// waits that long, then gives up with a reason.
constexpr int kCallTimeoutMs = 60000;

// The session bus where the session has one. Without its address (or its
// socket in the runtime folder) the bus library would start a bus of its
// own for the X display (dbus-launch), which outlives the command: the
// window then is not reachable anyway.
bool haveSessionBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The same file by whatever path it is named: the link followed, the path made whole.
QString fullPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString formatName(TaskFormat format)
{
    switch (format) {
    case TaskFormat::Markdown:
        return QStringLiteral("md");
    case TaskFormat::TodoTxt:
        return QStringLiteral("todo");
    case TaskFormat::Plain:
        break;
    }
    return QStringLiteral("txt");
}

QString kindName(ScriptCommand::Kind kind)
{
    ScriptCommand c;
    c.kind = kind;
    return c.optionName().mid(2);
}

} // namespace

QString scriptBusName(const QString& path)
{
    const QByteArray hash = QCryptographicHash::hash(fullPath(path).toUtf8(), QCryptographicHash::Sha1).toHex();
    return kDesktopId + QStringLiteral(".List.f") + QString::fromLatin1(hash);
}

std::optional<ScriptOutcome> sendScriptToWindow(const ScriptCommand& command)
{
    if (!haveSessionBus())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString name = scriptBusName(command.file);
    if (!bus.interface() || !bus.interface()->isServiceRegistered(name).value())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(name, kObjectPath, kInterface, QStringLiteral("Run"));
    call << kindName(command.kind)
         << (command.kind == ScriptCommand::Kind::Export ? formatName(command.format) : command.text) << command.file;
    const QDBusReply<QStringList> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        // The window went away between the look-up and the call: the file is the list again.
        if (!bus.interface()->isServiceRegistered(name).value())
            return std::nullopt;
        return scriptFailure(command,
                             QCoreApplication::translate("Script", "the window that has %1 open did not answer (%2)")
                                 .arg(command.file, reply.error().message()));
    }
    const QStringList answer = reply.value();
    if (answer.size() != 3)
        return scriptFailure(command,
                             QCoreApplication::translate("Script", "the window that has %1 open gave no answer")
                                 .arg(command.file));
    return ScriptOutcome{answer[0].toInt(), answer[1], answer[2]};
}

ScriptService::ScriptService(Runner run, QObject* parent)
    : QObject(parent), m_run(std::move(run)), m_onBus(haveSessionBus())
{
    if (!m_onBus)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_onBus = bus.isConnected() && bus.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots);
}

ScriptService::~ScriptService()
{
    if (!m_onBus)
        return;
    offer({});
    QDBusConnection::sessionBus().unregisterObject(kObjectPath);
}

void ScriptService::offer(const QString& path)
{
    if (!m_onBus)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = path.isEmpty() ? QString() : scriptBusName(path);
    if (name == m_name)
        return;
    if (!m_name.isEmpty())
        bus.unregisterService(m_name);
    m_name.clear();
    // Two windows with one file: the first keeps it, as it would keep its edits.
    if (!name.isEmpty() && bus.registerService(name))
        m_name = name;
}

QStringList ScriptService::Run(const QString& kind, const QString& text, const QString& file)
{
    ScriptCommand command;
    command.file = file;
    const std::optional<ScriptCommand::Kind> known = scriptKindNamed(kind);
    ScriptOutcome outcome;
    if (!known) {
        outcome =
            ScriptOutcome{1, {}, QCoreApplication::translate("Script", "tickora: no such command: %1\n").arg(kind)};
    } else {
        command.kind = *known;
        if (command.kind == ScriptCommand::Kind::Export)
            command.format = taskFormatNamed(text).value_or(TaskFormat::Markdown);
        else
            command.text = text;
        outcome = m_run(command);
    }
    return {QString::number(outcome.exitCode), outcome.output, outcome.error};
}
