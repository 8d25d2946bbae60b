#pragma once

// The other end of a loopback TCP connection that the debugger's service has accepted:
// whether a given process holds it. The program under the debugger connects to the
// service's port, and so could any other local process between the listen and the
// program's connect; the service takes the connection only when the program's process
// holds its peer socket.
//
// The socket is found by its exact ports in the kernel's socket table through
// NETLINK_SOCK_DIAG, a lookup of the one connection; where the kernel cannot answer
// that (no socket diagnostics), /proc/net/tcp and tcp6 are read instead, a walk of the
// whole table. The socket's inode is then looked for among the process's open files.

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

class CLoopbackPeer
{
public:
    // Any: the socket diagnostics, then the table when they name none.
    enum class Lookup { Any, Netlink, Table };

    // The inode of the loopback TCP socket whose own port is nPeerPort and whose remote
    // port is nOurPort, both ends on 127.0.0.1 (alone or mapped into IPv6); 0 when the
    // kernel knows no such socket.
    static quint64 SocketInode(quint16 nPeerPort, quint16 nOurPort, Lookup lookup = Lookup::Any);
    // Whether process nPid holds that socket among its open files.
    static bool IsHeldBy(pid_t nPid, quint16 nPeerPort, quint16 nOurPort,
                         Lookup lookup = Lookup::Any);

private:
    // The inode the kernel names for that connection in family nFamily (AF_INET, or
    // AF_INET6 with mapped addresses); nullopt when it names none, which may also mean
    // that it has no socket diagnostics.
    static std::optional<quint64> NetlinkInode(int nFamily, quint16 nPeerPort, quint16 nOurPort);
    static quint64 TableInode(quint16 nPeerPort, quint16 nOurPort);
};
