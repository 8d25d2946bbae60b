// Who holds the other end of a loopback connection (the debugger's check that the
// connection it accepted is the program's): found by the kernel's socket diagnostics and
// by its table of TCP sockets, for IPv4 and for IPv4 mapped into IPv6, held by this
// process and by no other.

#include "debug/CLoopbackPeer.h"

#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

Q_DECLARE_METATYPE(CLoopbackPeer::Lookup)

namespace
{
// A loopback connection made in this process: the listening end, the end that
// connected (the "program's") and the end accepted (the "service's").
struct Connection {
    int nListener = -1, nClient = -1, nAccepted = -1;
    quint16 nClientPort = 0, nServerPort = 0;

    explicit Connection(int nFamily)
    {
        sockaddr_storage address{};
        socklen_t nLength = 0;
        if (nFamily == AF_INET) {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            nLength = sizeof v4;
        } else {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            inet_pton(AF_INET6, "::ffff:127.0.0.1", &v6.sin6_addr);
            nLength = sizeof v6;
        }
        nListener = ::socket(nFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(nListener, reinterpret_cast<sockaddr*>(&address), nLength) != 0 ||
            ::listen(nListener, 1) != 0 ||
            ::getsockname(nListener, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            return;
        nServerPort = Port(address);
        nClient = ::socket(nFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(nClient, reinterpret_cast<sockaddr*>(&address), nLength) != 0)
            return;
        nAccepted = ::accept4(nListener, nullptr, nullptr, SOCK_CLOEXEC);
        sockaddr_storage own{};
        socklen_t nOwn = sizeof own;
        ::getsockname(nClient, reinterpret_cast<sockaddr*>(&own), &nOwn);
        nClientPort = Port(own);
    }
    ~Connection()
    {
        for (const int fd : {nListener, nClient, nAccepted}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    static quint16 Port(const sockaddr_storage& address)
    {
        return ntohs(address.ss_family == AF_INET
                         ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                         : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    static quint64 Inode(int fd)
    {
        struct stat st {
        };
        return ::fstat(fd, &st) == 0 ? quint64(st.st_ino) : 0;
    }
};

// Whether the kernel answers socket diagnostics for TCP at all: a dump of its IPv4 TCP
// sockets (a container may lack the module that answers, and cannot load it) names at
// least one, the caller's listener.
bool HaveSocketDiagnostics()
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    alignas(nlmsghdr) char buffer[8192];
    const bool bAnswered =
        ::send(fd, &message, sizeof message, 0) == ssize_t(sizeof message) &&
        ::recv(fd, buffer, sizeof buffer, 0) >= ssize_t(sizeof(nlmsghdr)) &&
        reinterpret_cast<const nlmsghdr*>(buffer)->nlmsg_type == SOCK_DIAG_BY_FAMILY;
    ::close(fd);
    return bAnswered;
}
} // namespace

class TestLoopbackPeer : public QObject
{
    Q_OBJECT
private slots:
    void heldBy_data();
    void heldBy();
};

void TestLoopbackPeer::heldBy_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<CLoopbackPeer::Lookup>("lookup");
    QTest::newRow("IPv4, diagnostics") << int(AF_INET) << CLoopbackPeer::Lookup::Netlink;
    QTest::newRow("IPv4, table") << int(AF_INET) << CLoopbackPeer::Lookup::Table;
    QTest::newRow("mapped IPv6, diagnostics") << int(AF_INET6) << CLoopbackPeer::Lookup::Netlink;
    QTest::newRow("mapped IPv6, table") << int(AF_INET6) << CLoopbackPeer::Lookup::Table;
}

void TestLoopbackPeer::heldBy()
{
    QFETCH(int, family);
    QFETCH(CLoopbackPeer::Lookup, lookup);
    Connection connection(family);
    if (family == AF_INET6 && connection.nAccepted < 0)
        QSKIP("no IPv6 sockets here");
    QVERIFY(connection.nAccepted >= 0);
    if (lookup == CLoopbackPeer::Lookup::Netlink && !HaveSocketDiagnostics())
        QSKIP("the kernel answers no socket diagnostics here");
    const quint16 nPeer = connection.nClientPort, nOurs = connection.nServerPort;

    // The connecting end itself, by its inode, and in either direction the end that
    // has those ports as its own.
    QCOMPARE(CLoopbackPeer::SocketInode(nPeer, nOurs, lookup),
             Connection::Inode(connection.nClient));
    QCOMPARE(CLoopbackPeer::SocketInode(nOurs, nPeer, lookup),
             Connection::Inode(connection.nAccepted));
    QVERIFY(CLoopbackPeer::IsHeldBy(::getpid(), nPeer, nOurs, lookup));

    // Another process does not hold it; no process has no files; ports of no
    // connection name no socket (the listener's port alone is not a connection).
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    QVERIFY(!CLoopbackPeer::IsHeldBy(pid_t(other.processId()), nPeer, nOurs, lookup));
    other.kill();
    other.waitForFinished();
    QVERIFY(!CLoopbackPeer::IsHeldBy(0, nPeer, nOurs, lookup));
    QCOMPARE(CLoopbackPeer::SocketInode(nPeer, quint16(nOurs + 1), lookup), quint64(0));
    QCOMPARE(CLoopbackPeer::SocketInode(nOurs, 0, lookup), quint64(0));

    // Once its end is closed, nobody holds the connection (the kernel keeps the socket a
    // while, with no file).
    ::close(connection.nClient);
    connection.nClient = -1;
    QVERIFY(!CLoopbackPeer::IsHeldBy(::getpid(), nPeer, nOurs, lookup));
}

QTEST_GUILESS_MAIN(TestLoopbackPeer)
#include "tst_loopbackpeer.moc"
