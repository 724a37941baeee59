#include "app/InstanceHandOver.h"

#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace Ostrel {

namespace {

constexpr int WAIT_MS = 5000;
// The path, percent-encoded so that a line break in a file name cannot end it early, ends with a
// newline; the receipt is one byte.
constexpr char RECEIPT = 'K';
// A path of the file system in UTF-8, each byte as three characters at worst, with its line end.
constexpr qint64 MAX_MESSAGE_BYTES = 4096 * 4;

QString RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/');
}

// Both ends ask: a receiver of its peer, a sender of the instance that listens.
bool IsSameUser(QLocalSocket* socket)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    return getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                      &credentials, &length)
               == 0
           && credentials.uid == getuid();
}

} // namespace

CInstanceHandOver::CInstanceHandOver(CHandOverReceiver* receiver, qint64 instanceId,
                                     QObject* parent)
    : QObject(parent),
      m_Receiver(receiver),
      m_InstanceId(instanceId ? instanceId : QCoreApplication::applicationPid())
{
}

CInstanceHandOver::~CInstanceHandOver()
{
    if (m_Server)
        m_Server->close();
}

QString CInstanceHandOver::Prefix()
{
    return QLatin1String(CLASS_NAME) + QLatin1Char('-') + QString::number(getuid())
           + QLatin1Char('-');
}

QString CInstanceHandOver::GetServerName() const
{
    return RuntimeFolder() + Prefix() + QString::number(m_InstanceId);
}

bool CInstanceHandOver::Listen()
{
    if (m_Server)
        return true;
    m_Server = new QLocalServer(this);
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(GetServerName());
    if (!m_Server->listen(GetServerName())) {
        delete m_Server;
        m_Server = nullptr;
        return false;
    }
    connect(m_Server, &QLocalServer::newConnection, this, &CInstanceHandOver::OnNewConnection);
    return true;
}

void CInstanceHandOver::OnNewConnection()
{
    while (QLocalSocket* socket = m_Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CInstanceHandOver::OnReadyRead(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        // A name has a bounded length: a peer that sends more without its end is cut off.
        if (socket->bytesAvailable() > MAX_MESSAGE_BYTES)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MAX_MESSAGE_BYTES + 1);
    if (!line.endsWith('\n')) {
        socket->abort();
        return;
    }
    const QString path = FileNameFromBytes(QByteArray::fromPercentEncoding(line.chopped(1)));
    if (!m_Receiver || path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        socket->disconnectFromServer();
        return;
    }
    // The socket is answered and let go before the file is opened: opening may show a box
    // whose event loop runs while the peer goes and its socket is deleted.
    socket->write(&RECEIPT, 1);
    socket->flush();
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this, [this, path] { m_Receiver->OnFileHandedOver(CUniString(path)); },
        Qt::QueuedConnection);
}

QStringList CInstanceHandOver::InstanceSockets()
{
    QStringList sockets;
    const QString folder = RuntimeFolder();
    for (const QString& entry :
         QDir(folder).entryList({Prefix() + QLatin1Char('*')}, QDir::System | QDir::Files))
        sockets << folder + entry;
    return sockets;
}

int CInstanceHandOver::CountInstances() const
{
    int count = 0;
    for (const QString& name : InstanceSockets()) {
        if (name == GetServerName()) {
            count += m_Server ? 1 : 0;
            continue;
        }
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(WAIT_MS / 10) && IsSameUser(&socket))
            ++count;
    }
    return count;
}

int CInstanceHandOver::SendFileToOtherInstances(const CUniString& file) const
{
    const QByteArray message =
        FileNameToBytes(AbsoluteFileName(file)).toPercentEncoding("/") + '\n';
    int confirmed = 0;
    for (const QString& name : InstanceSockets()) {
        if (name == GetServerName())
            continue;
        QLocalSocket socket;
        socket.connectToServer(name);
        // Where the runtime folder is shared, another user may listen under an instance's name:
        // the name of the user's file is not theirs to learn.
        if (!socket.waitForConnected(WAIT_MS / 10) || !IsSameUser(&socket))
            continue;
        socket.write(message);
        if (!socket.waitForBytesWritten(WAIT_MS))
            continue;
        if (socket.waitForReadyRead(WAIT_MS) && socket.read(1) == QByteArray(1, RECEIPT))
            ++confirmed;
    }
    return confirmed;
}

} // namespace Ostrel
