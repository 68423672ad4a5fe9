#pragma once

#include "platform/FileLock.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace vistrel {

// Keeps one running copy of the program per user and data folder: two copies on the same files
// would each rewrite them from their own memory and lose the other's changes. The running copy
// holds a lock file and listens on a local socket beside it; a later start hands its command line
// over through the socket and ends.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class TClaim {
        // This copy runs, and answers later starts.
        Running,
        // A copy runs already and has taken the arguments; this one ends.
        HandedOver,
        // A copy runs already but did not take the arguments in time.
        Unanswered,
    };

    // The socket is <folder>/<name>, its lock <folder>/<name>.lock. An empty folder means there is
    // nowhere to meet: every claim then runs, as without this class.
    TSingleInstance(std::string folder, std::string name);
    ~TSingleInstance() override;

    // The instance for this user's data folder, meeting in the user's runtime folder.
    static std::unique_ptr<TSingleInstance> ForThisUser();

    // Becomes the running copy, or hands the arguments to the copy that is running.
    TClaim Claim(const QStringList& arguments);

    // Stops taking command lines, at the end of the run: one handed over now would be lost, so the
    // later start waits for the lock instead and runs itself.
    void StopAnswering();

    const std::string& SocketPath() const { return socketPath_; }

signals:
    // The command line of a later start of the program, without the program's own name. Each
    // argument arrives as it was given, spaces and all.
    void ArgumentsReceived(const QStringList& arguments);

private:
    bool HandOver(const QStringList& arguments, qint64 timeMs);
    void Listen();
    void AcceptConnections();
    void ReadArguments(QLocalSocket* socket);

    std::string socketPath_;
    std::string lockPath_;
    platform::TFileLock lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace vistrel
