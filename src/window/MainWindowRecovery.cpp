// The main window: its unsaved changes kept for recovery after a crash, the
// offer to recover them at start, and the end of the desktop session.
#include "window/MainWindow.h"

#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "widgets/Application.h"
#include "window/RecoveryKeeper.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>

void MainWindow::createRecovery()
{
    RecoveryKeeper::Document document;
    document.key = [this] { return recoveryKey(); };
    document.modified = [this] { return m_document->isModified(); };
    document.log = [this](const QString& message) { DebugLog1->Log(message); };
    m_recovery = new RecoveryKeeper(m_document->items(), std::move(document), this);
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                runGuarded(this, [&] {
                    FormCommitData([&manager] { return manager.allowsInteraction(); }, [&manager] { manager.cancel(); });
                });
            },
            Qt::DirectConnection);
    }
#endif
}

QString MainWindow::recoveryKey() const
{
    return recoveryDocumentKey(m_document->file(), m_document->isUntitled());
}

void MainWindow::OfferRecovery(const QString& Argument)
{
    const bool untitled = Argument.isEmpty();
    const QString key = recoveryDocumentKey(Argument, untitled);
    RecoveryStore& store = m_recovery->store();
    std::optional<QDateTime> documentWritten;
    if (const QFileInfo document(Argument); !untitled && document.exists())
        documentWritten = document.lastModified();
    const RecoveryPlan plan = planRecovery(store.find(key), documentWritten);
    for (const RecoveryFile& older : plan.setAside)
        store.setAside(older);
    if (!plan.offer)
        return;
    const QString shown = untitled ? DocumentSession::Untitled : Argument;
    if (DebugLog1->LogMessageDlg(recoveryQuestion(shown), dkConfirmation, dbYes | dbNo) != mrYes) {
        store.setAside(*plan.offer);
        return;
    }
    // The recovered changes are this window's unsaved changes of the document.
    m_document->recover(store.dataPath(*plan.offer), shown);
    store.adopt(*plan.offer, key);
}

void MainWindow::FormCommitData(const std::function<bool()>& AllowsInteraction, const std::function<void()>& Cancel)
{
    const bool modified = m_document->isModified();
    switch (sessionEndStep(modified, modified && AllowsInteraction())) {
    case SessionEndStep::Nothing:
        return;
    case SessionEndStep::Ask:
        if (!confirmDiscard()) {
            Cancel();
            return;
        }
        // Saved, or dropped by the user: nothing is left to ask about or to recover.
        m_document->setModified(false);
        m_recovery->discard();
        return;
    case SessionEndStep::KeepRecovery:
        // No one can be told of a failure now; the log says it.
        try {
            m_recovery->writeNow();
        } catch (const Exception& e) {
            DebugLog1->Log(QStringLiteral("The unsaved changes were not written for recovery: ") + e.Message());
        }
        return;
    }
}
