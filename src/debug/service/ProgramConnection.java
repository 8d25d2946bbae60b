/*
 * The debugger's connection to the one program it debugs. The service listens on the
 * loopback interface, on a port the system picks, and takes only a connection that the
 * program Vesk started makes: any local process could reach the port between the listen
 * and the program's connect, so each connection's peer socket must be held by the
 * program's process. Who holds it is asked of an Owner: for a user's program, Vesk, which
 * started it and finds the socket by its ports with the kernel's socket diagnostics; for
 * the service's own warm-up program, the kernel's table of TCP sockets (/proc/net/tcp,
 * tcp6) and the program's open files (/proc/PID/fd). A connection from anyone else is
 * closed before a byte is written to it, and the service goes on listening.
 *
 * Once taken, the connection speaks JDWP: the handshake, then packets that start with
 * their length in four bytes, big-endian.
 */

import com.sun.jdi.connect.spi.ClosedConnectionException;
import com.sun.jdi.connect.spi.Connection;

import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.SocketTimeoutException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.function.Consumer;

final class ProgramConnection extends Connection {
    private static final byte[] kHello = "JDWP-Handshake".getBytes(StandardCharsets.US_ASCII);
    private static final int kHandshakeMs = 30000;

    private final Socket m_socket;
    private final DataInputStream m_in;
    private final OutputStream m_out;
    private final Object m_readLock = new Object();
    private final Object m_writeLock = new Object();
    private volatile boolean m_bOpen = true;

    private ProgramConnection(Socket socket) throws IOException {
        // A packet goes out as soon as it is written: requests and replies are small, and
        // Nagle's algorithm would hold one back until the last is acknowledged.
        socket.setTcpNoDelay(true);
        m_socket = socket;
        m_in = new DataInputStream(socket.getInputStream());
        m_out = socket.getOutputStream();
    }

    // A socket listening on 127.0.0.1 on a port the system picks.
    static ServerSocket Listen() throws IOException {
        final ServerSocket server = new ServerSocket();
        server.bind(new InetSocketAddress(InetAddress.getByName("127.0.0.1"), 0), 1);
        return server;
    }

    // Who holds the other end of an accepted loopback connection.
    interface Owner {
        // Whether the program does; false also when that cannot be found out.
        boolean IsProgram(Socket socket);
    }

    /*
     * Accepts connections until one comes from the program owner knows, then stops
     * listening. refused hears of each connection that was not the program's. The
     * handshake is done before the connection is returned.
     */
    static ProgramConnection Accept(ServerSocket server, Owner owner, Consumer<String> refused)
        throws IOException {
        try {
            while (true) {
                final Socket socket = server.accept();
                if (owner.IsProgram(socket)) {
                    final ProgramConnection connection = new ProgramConnection(socket);
                    connection.Handshake();
                    return connection;
                }
                refused.accept("a connection from port " + socket.getPort()
                               + " that is not the program's was refused");
                socket.close();
            }
        } finally {
            server.close();
        }
    }

    // The owner of a program the service started itself: its process id is known.
    static Owner Process(long pid) {
        return socket -> IsOwnedBy(socket, pid);
    }

    // Whether the other end of socket, a loopback connection, is an open file of
    // process pid.
    private static boolean IsOwnedBy(Socket socket, long pid) {
        final long inode = PeerInode(socket.getPort(), socket.getLocalPort());
        if (inode <= 0)
            return false;
        final String link = "socket:[" + inode + "]";
        try (DirectoryStream<Path> fds = Files.newDirectoryStream(Paths.get("/proc/" + pid + "/fd"))) {
            for (Path fd : fds) {
                try {
                    if (Files.readSymbolicLink(fd).toString().equals(link))
                        return true;
                } catch (IOException e) {
                    // closed since the listing
                }
            }
        } catch (IOException e) {
            return false;
        }
        return false;
    }

    // The inode of the loopback socket whose own port is peerPort and whose remote
    // port is ourPort, or 0 when the kernel lists none.
    private static long PeerInode(int peerPort, int ourPort) {
        for (String table : new String[] {"/proc/net/tcp", "/proc/net/tcp6"}) {
            final List<String> lines;
            try {
                lines = Files.readAllLines(Paths.get(table), StandardCharsets.US_ASCII);
            } catch (IOException e) {
                continue;
            }
            for (String line : lines) {
                // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
                final String[] f = line.trim().split("\\s+");
                if (f.length < 10 || !f[1].contains(":") || !f[2].contains(":"))
                    continue;
                if (Port(f[1]) != peerPort || Port(f[2]) != ourPort)
                    continue;
                if (!IsLoopback(Host(f[1])) || !IsLoopback(Host(f[2])))
                    continue;
                try {
                    return Long.parseLong(f[9]);
                } catch (NumberFormatException e) {
                    return 0;
                }
            }
        }
        return 0;
    }

    private static String Host(String address) {
        return address.substring(0, address.indexOf(':'));
    }

    private static int Port(String address) {
        try {
            return Integer.parseInt(address.substring(address.indexOf(':') + 1), 16);
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    // 127.0.0.1 as the kernel writes it (in the host's byte order, little-endian here),
    // alone or mapped into IPv6.
    private static boolean IsLoopback(String hex) {
        return hex.equals("0100007F") || hex.equals("0000000000000000FFFF00000100007F");
    }

    private void Handshake() throws IOException {
        m_socket.setSoTimeout(kHandshakeMs);
        m_out.write(kHello);
        m_out.flush();
        final byte[] answer = new byte[kHello.length];
        try {
            m_in.readFully(answer);
        } catch (SocketTimeoutException | EOFException e) {
            close();
            throw new IOException("the program did not answer the handshake");
        }
        if (!java.util.Arrays.equals(answer, kHello)) {
            close();
            throw new IOException("the program answered the handshake with something else");
        }
        m_socket.setSoTimeout(0);
    }

    @Override
    public byte[] readPacket() throws IOException {
        if (!m_bOpen)
            throw new ClosedConnectionException();
        synchronized (m_readLock) {
            final InputStream in = m_in;
            final byte[] head = new byte[4];
            int n = 0;
            try {
                while (n < head.length) {
                    final int r = in.read(head, n, head.length - n);
                    if (r < 0) {
                        if (n == 0)
                            return new byte[0];
                        throw new IOException("the connection ended inside a packet");
                    }
                    n += r;
                }
            } catch (IOException e) {
                if (!m_bOpen)
                    throw new ClosedConnectionException();
                throw e;
            }
            final int length = ((head[0] & 0xff) << 24) | ((head[1] & 0xff) << 16)
                | ((head[2] & 0xff) << 8) | (head[3] & 0xff);
            if (length < 11)
                throw new IOException("a packet of length " + length);
            final byte[] packet = new byte[length];
            System.arraycopy(head, 0, packet, 0, head.length);
            try {
                m_in.readFully(packet, head.length, length - head.length);
            } catch (EOFException e) {
                throw new IOException("the connection ended inside a packet");
            }
            return packet;
        }
    }

    @Override
    public void writePacket(byte[] packet) throws IOException {
        if (!m_bOpen)
            throw new ClosedConnectionException();
        if (packet.length < 11)
            throw new IllegalArgumentException("a packet of " + packet.length + " bytes");
        final int length = ((packet[0] & 0xff) << 24) | ((packet[1] & 0xff) << 16)
            | ((packet[2] & 0xff) << 8) | (packet[3] & 0xff);
        if (length < 11 || length > packet.length)
            throw new IllegalArgumentException("a packet whose length field says " + length);
        synchronized (m_writeLock) {
            m_out.write(packet, 0, length);
            m_out.flush();
        }
    }

    @Override
    public void close() throws IOException {
        m_bOpen = false;
        m_socket.close();
    }

    @Override
    public boolean isOpen() {
        return m_bOpen;
    }
}
