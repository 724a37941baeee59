#pragma once
// CInstanceHandOver: how running editors hand a file to each other. Every instance listens on a
// local socket in the user's runtime folder, named from the window class name, the user and the
// process id; only the same user can connect (owner-only folder and socket, and each end checks
// the other's user). A new instance started with a file counts the others and, when there are any,
// sends each the file's absolute path (UTF-8, percent-encoded, on one line) and waits for its
// receipt.
//
// GUI thread only.

#include "foundation/UniString.h"

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace Ostrel {

// What an instance does with a file another instance sent.
class CHandOverReceiver
{
public:
    virtual ~CHandOverReceiver() = default;
    virtual void OnFileHandedOver(const CUniString& path) = 0;
};

class CInstanceHandOver : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* CLASS_NAME = "QUILLORA_1_4_400";

    // receiver: borrowed, may be null (then files are refused without a receipt). instanceId:
    // this instance's part of the socket name; 0 for the process id.
    explicit CInstanceHandOver(CHandOverReceiver* receiver, qint64 instanceId = 0,
                               QObject* parent = nullptr);
    ~CInstanceHandOver() override;

    // Starts listening; false when the socket could not be made.
    bool Listen();
    QString GetServerName() const;

    // The instances of this user that answer, this one included when it listens.
    int CountInstances() const;
    // Sends the absolute path of file to every other instance and waits for each receipt; the
    // number of instances that confirmed it.
    int SendFileToOtherInstances(const CUniString& file) const;

private:
    static QString Prefix();
    // The socket paths of this user's instances, stale ones included.
    static QStringList InstanceSockets();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    CHandOverReceiver* m_Receiver;
    qint64 m_InstanceId;
    QLocalServer* m_Server = nullptr;
};

} // namespace Ostrel
