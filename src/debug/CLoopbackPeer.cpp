#include "CLoopbackPeer.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// 127.0.0.1 and ::ffff:127.0.0.1 as the kernel stores them: 32-bit words in network
// byte order.
const __be32 kLoopback = htonl(INADDR_LOOPBACK);
const __be32 kMappedLoopback[4] = {0, 0, htonl(0xffff), htonl(INADDR_LOOPBACK)};

// NLMSG_OK, with its comparison of the header's unsigned length and what is left spelled out.
bool MessageFits(const nlmsghdr* pHeader, int nLeft)
{
    return nLeft >= int(sizeof(nlmsghdr)) && pHeader->nlmsg_len >= sizeof(nlmsghdr) &&
           pHeader->nlmsg_len <= unsigned(nLeft);
}

bool IsLoopback(int nFamily, const __be32 words[4])
{
    if (nFamily == AF_INET)
        return words[0] == kLoopback;
    return std::memcmp(words, kMappedLoopback, sizeof kMappedLoopback) == 0;
}

class CFd
{
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

std::optional<quint64> CLoopbackPeer::NetlinkInode(int nFamily, quint16 nPeerPort, quint16 nOurPort)
{
    const CFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.Get() < 0)
        return std::nullopt;
    // The kernel answers at once; the limit only keeps a wrong answer from hanging us.
    const timeval limit{1, 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without NLM_F_DUMP: the one socket of these addresses and ports, not a walk.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = static_cast<__u8>(nFamily);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    inet_diag_sockid& id = message.request.id;
    id.idiag_sport = htons(nPeerPort);
    id.idiag_dport = htons(nOurPort);
    if (nFamily == AF_INET) {
        id.idiag_src[0] = kLoopback;
        id.idiag_dst[0] = kLoopback;
    } else {
        std::memcpy(id.idiag_src, kMappedLoopback, sizeof kMappedLoopback);
        std::memcpy(id.idiag_dst, kMappedLoopback, sizeof kMappedLoopback);
    }
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.Get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != ssize_t(sizeof message))
        return std::nullopt;

    alignas(nlmsghdr) char buffer[8192];
    ssize_t n;
    do
        n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return std::nullopt;
    int nLeft = static_cast<int>(n);
    for (auto* pHeader = reinterpret_cast<nlmsghdr*>(buffer); MessageFits(pHeader, nLeft);
         pHeader = NLMSG_NEXT(pHeader, nLeft)) {
        if (pHeader->nlmsg_seq != 1)
            continue;
        // An error: most often ENOENT, no such socket; but a kernel without the TCP
        // diagnostics says the same, so the caller cannot take it as an answer.
        if (pHeader->nlmsg_type == NLMSG_ERROR || pHeader->nlmsg_type == NLMSG_DONE)
            return std::nullopt;
        if (pHeader->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            pHeader->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
        const auto* pSocket = static_cast<const inet_diag_msg*>(NLMSG_DATA(pHeader));
        // The lookup may fall back on a listening socket of the port: only the
        // connection itself counts.
        if (pSocket->idiag_family != nFamily || ntohs(pSocket->id.idiag_sport) != nPeerPort ||
            ntohs(pSocket->id.idiag_dport) != nOurPort ||
            !IsLoopback(nFamily, pSocket->id.idiag_src) ||
            !IsLoopback(nFamily, pSocket->id.idiag_dst) || pSocket->idiag_inode == 0)
            return std::nullopt;
        return quint64(pSocket->idiag_inode);
    }
    return std::nullopt;
}

quint64 CLoopbackPeer::TableInode(quint16 nPeerPort, quint16 nOurPort)
{
    for (const auto& [pPath, nFamily] :
         {std::pair{"/proc/net/tcp", AF_INET}, std::pair{"/proc/net/tcp6", AF_INET6}}) {
        FILE* pFile = std::fopen(pPath, "re");
        if (!pFile)
            continue;
        char* pLine = nullptr;
        size_t nSize = 0;
        quint64 nInode = 0;
        while (nInode == 0 && ::getline(&pLine, &nSize, pFile) > 0) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            const QList<QByteArray> f = QByteArray(pLine).simplified().split(' ');
            if (f.size() < 10)
                continue;
            // An address is its 32-bit words as the kernel holds them, each printed in
            // hexadecimal as a number of this machine's byte order, then :port.
            const int nWords = nFamily == AF_INET ? 1 : 4;
            const auto parse = [nWords](const QByteArray& field, __be32 words[4], quint16* pPort) {
                const int nColon = field.indexOf(':');
                if (nColon != 8 * nWords)
                    return false;
                bool bOk = true;
                for (int i = 0; i < nWords && bOk; ++i)
                    words[i] = static_cast<__be32>(field.mid(8 * i, 8).toUInt(&bOk, 16));
                *pPort = static_cast<quint16>(field.mid(nColon + 1).toUInt(&bOk, 16));
                return bOk;
            };
            __be32 local[4] = {}, remote[4] = {};
            quint16 nLocalPort = 0, nRemotePort = 0;
            if (!parse(f[1], local, &nLocalPort) || !parse(f[2], remote, &nRemotePort) ||
                nLocalPort != nPeerPort || nRemotePort != nOurPort || !IsLoopback(nFamily, local) ||
                !IsLoopback(nFamily, remote))
                continue;
            nInode = f[9].toULongLong();
        }
        std::free(pLine);
        std::fclose(pFile);
        if (nInode != 0)
            return nInode;
    }
    return 0;
}

quint64 CLoopbackPeer::SocketInode(quint16 nPeerPort, quint16 nOurPort, Lookup lookup)
{
    if (lookup != Lookup::Table) {
        for (const int nFamily : {AF_INET, AF_INET6}) {
            if (const std::optional<quint64> nInode = NetlinkInode(nFamily, nPeerPort, nOurPort))
                return *nInode;
        }
        if (lookup == Lookup::Netlink)
            return 0;
    }
    return TableInode(nPeerPort, nOurPort);
}

bool CLoopbackPeer::IsHeldBy(pid_t nPid, quint16 nPeerPort, quint16 nOurPort, Lookup lookup)
{
    if (nPid <= 0)
        return false;
    const quint64 nInode = SocketInode(nPeerPort, nOurPort, lookup);
    if (nInode == 0)
        return false;
    const QByteArray link = "socket:[" + QByteArray::number(nInode) + ']';
    const QByteArray folder = "/proc/" + QByteArray::number(nPid) + "/fd";
    DIR* pDir = ::opendir(folder.constData());
    if (!pDir)
        return false;
    bool bHeld = false;
    while (const dirent* pEntry = ::readdir(pDir)) {
        char target[64];
        const ssize_t n = ::readlinkat(::dirfd(pDir), pEntry->d_name, target, sizeof target);
        if (n == link.size() && std::memcmp(target, link.constData(), size_t(n)) == 0) {
            bHeld = true;
            break;
        }
    }
    ::closedir(pDir);
    return bHeld;
}
