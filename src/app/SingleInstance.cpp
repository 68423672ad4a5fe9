#include "app/SingleInstance.h"

#include "platform/Folders.h"
#include "platform/RuntimeFolder.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sys/un.h>

namespace vistrel {

namespace {

// How long a later start keeps trying to reach the running copy, which answers only once its
// start-up has reached the run loop.
constexpr qint64 kAnswerTimeMs = 20000;
constexpr char kTaken = '\x06';
// A command line is a few paths or links; anything larger is not a command line.
constexpr std::uint32_t kLargestMessage = 1u << 20;

// The message: its length as four bytes, high first, then each argument in UTF-8 ended by a zero
// byte (a command-line argument cannot hold one).
QByteArray Encode(const QStringList& arguments) {
    QByteArray body;
    for (const QString& argument : arguments) {
        body += argument.toUtf8();
        body += '\0';
    }
    QByteArray message(4, '\0');
    const auto length = static_cast<std::uint32_t>(body.size());
    for (int index = 0; index < 4; ++index) {
        message[index] = static_cast<char>((length >> (8 * (3 - index))) & 0xFF);
    }
    return message + body;
}

std::uint32_t DecodeLength(const QByteArray& head) {
    std::uint32_t length = 0;
    for (int index = 0; index < 4; ++index) {
        length = (length << 8) | static_cast<unsigned char>(head[index]);
    }
    return length;
}

QStringList DecodeArguments(const QByteArray& body) {
    QStringList arguments;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\0', start);
        if (end < 0) {
            end = body.size();
        }
        arguments.append(QString::fromUtf8(body.constData() + start, end - start));
        start = end + 1;
    }
    return arguments;
}

// Copies on different data folders do not share files, so each data folder has its own name.
std::string NameForDataFolder(const std::string& dataFolder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : dataFolder) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("vistrel-") + text;
}

} // namespace

TSingleInstance::TSingleInstance(std::string folder, std::string name) {
    std::string socketPath = folder + "/" + name;
    // A socket path longer than the system takes could never be listened on.
    if (!folder.empty() && socketPath.size() < sizeof(sockaddr_un::sun_path)) {
        socketPath_ = std::move(socketPath);
        lockPath_ = socketPath_ + ".lock";
    }
}

TSingleInstance::~TSingleInstance() {
    // The socket goes before the lock, so it never removes the socket of a copy that took over.
    StopAnswering();
}

std::unique_ptr<TSingleInstance> TSingleInstance::ForThisUser() {
    return std::make_unique<TSingleInstance>(platform::UserRuntimeFolder(),
                                             NameForDataFolder(platform::ApplicationDataFolder()));
}

TSingleInstance::TClaim TSingleInstance::Claim(const QStringList& arguments) {
    if (socketPath_.empty()) {
        return TClaim::Running;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (lock_.TryLock(lockPath_)) {
        case platform::TFileLock::TResult::Locked:
            Listen();
            return TClaim::Running;
        case platform::TFileLock::TResult::Unavailable:
            return TClaim::Running;
        case platform::TFileLock::TResult::HeldByAnother:
            break;
        }
        if (HandOver(arguments, kAnswerTimeMs - clock.elapsed())) {
            return TClaim::HandedOver;
        }
        if (clock.elapsed() >= kAnswerTimeMs) {
            return TClaim::Unanswered;
        }
        // The running copy is between taking the lock and listening, or is ending.
        QThread::msleep(20);
    }
}

bool TSingleInstance::HandOver(const QStringList& arguments, qint64 timeMs) {
    QElapsedTimer clock;
    clock.start();
    auto remaining = [&] { return static_cast<int>(std::max<qint64>(0, timeMs - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(remaining())) {
        return false;
    }
    socket.write(Encode(arguments));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining())) {
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remaining())) {
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

void TSingleInstance::Listen() {
    const QString path = QString::fromStdString(socketPath_);
    // Whoever holds the lock is the only one listening, so a socket file found now was left by a
    // copy that ended without removing it. (Qt puts a user-only socket in place by a rename, which
    // would replace it too; removing it first keeps that from hanging on an option.)
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        return;
    }
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
}

void TSingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadArguments(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        ReadArguments(socket);
    }
}

void TSingleInstance::ReadArguments(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) {
        return;
    }
    const std::uint32_t length = DecodeLength(socket->peek(4));
    if (length > kLargestMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) {
        return;
    }
    socket->skip(4);
    const QStringList arguments = DecodeArguments(socket->read(length));
    socket->putChar(kTaken);
    socket->flush();
    socket->disconnectFromServer();
    emit ArgumentsReceived(arguments);
}

void TSingleInstance::StopAnswering() {
    // Closing removes the socket file; connections not answered yet are dropped with the server.
    delete server_;
    server_ = nullptr;
}

} // namespace vistrel
