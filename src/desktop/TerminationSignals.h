#pragma once
// The signals that ask a program to end: SIGTERM (a desktop shutting down
// without a session manager, `kill`), SIGHUP (the terminal closed) and
// SIGINT (Ctrl+C). Left to their default they end the program at once, and
// changes not yet written for recovery are lost with the settings. Caught
// here, each reaches the event loop as `received`: the handler only writes
// the signal's number into a pipe, which a socket notifier reads between
// events, so no work is done inside the handler itself.
//
// One object at a time; the signals have their previous handlers back when
// it is destroyed. endBySignal() ends the process as the signal would have.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The signals caught.
    static const int kSignals[3];

signals:
    // One of kSignals arrived (once for each arrival).
    void received(int signal);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

// Ends the process by `signal` with its default action, so that whoever
// waits for it sees it ended by that signal (a shell's status 128 + the
// number); returns only if the signal does not end the process.
void endBySignal(int signal);
