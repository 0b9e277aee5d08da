#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Ctrl-C (SIGINT), a polite kill (SIGTERM) and a closed terminal or ended
// session (SIGHUP) as a Qt signal on the user-interface thread, where the
// window can stop its job as the stop button does. The handler only writes
// the signal's number into a pipe (the one thing a handler may safely do);
// a socket notifier reads it in the event loop. The first signal is caught;
// the next one gets the default action, so a program that no longer reacts
// can still be ended.
//
// One object at a time: it installs the handlers when made and puts the
// earlier ones back when it goes. Where the system has no such signals, it
// never emits.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that came, or 0.
    int Received() const { return m_received; }

signals:
    void stopRequested(int signal);

private:
    void OnReadable();

    int m_received = 0;
    int m_pipe[2] = {-1, -1};
    // Goes before the pipe's descriptors are closed.
    std::unique_ptr<QSocketNotifier> m_notifier;
};
