/*
 * Vesk's warm compiler: one JVM that stays running so that a compile does not pay for
 * starting one. It runs in the folder the compiles run in and compiles each request as
 * javac run there would, through the same entry point javac's launcher calls, so the
 * messages, the class files and the exit status are javac's own. Every request is a
 * compilation of its own: a new compiler context and file manager each time, so nothing
 * read by one compile is seen by the next.
 *
 * It speaks over its standard input and output only:
 *   on start    "ready\n" (or "unavailable <reason>\n", and it ends)
 *   request     "compile <count>\n", then for each argument "<length>\n<bytes>\n"
 *   reply       "result <exit status> <length>\n<bytes>", the bytes being what javac
 *               wrote to its standard output and standard error
 * It ends when its input ends.
 */

import java.io.BufferedInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.lang.reflect.Method;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

public final class CompilerService {
    private CompilerService() {}

    public static void main(String[] args) throws IOException {
        final OutputStream protocol = new FileOutputStream(FileDescriptor.out);
        final InputStream requests = new BufferedInputStream(System.in);
        // What javac's own launcher would use: argument bytes decoded as the platform
        // decodes file names, output encoded as javac's standard error would encode it.
        final Charset argumentCharset = platformCharset();
        final Charset outputCharset = errorStreamCharset();
        // Nothing reads this process's own input but the requests, and nothing but the
        // replies reaches its output.
        System.setIn(InputStream.nullInputStream());
        try {
            Class.forName("com.sun.tools.javac.Main");
        } catch (ClassNotFoundException | LinkageError e) {
            write(protocol, "unavailable no Java compiler in this JDK\n");
            System.exit(3);
        }
        write(protocol, "ready\n");
        warmUp(requests);

        for (;;) {
            final String[] arguments;
            try {
                arguments = readRequest(requests, argumentCharset);
            } catch (EOFException e) {
                return;
            }
            final ByteArrayOutputStream output = new ByteArrayOutputStream();
            final PrintStream capture = new PrintStream(output, true, outputCharset.name());
            final PrintStream savedOut = System.out;
            final PrintStream savedErr = System.err;
            System.setOut(capture);
            System.setErr(capture);
            int status;
            try {
                status = com.sun.tools.javac.Main.compile(arguments);
            } finally {
                capture.flush();
                System.setOut(savedOut);
                System.setErr(savedErr);
            }
            final byte[] bytes = output.toByteArray();
            write(protocol, "result " + status + " " + bytes.length + "\n");
            protocol.write(bytes);
            protocol.flush();
        }
    }

    // A few compiles of a small source in a folder of its own while no request waits, so
    // that the user's compiles find the compiler's code already compiled by the JVM.
    private static void warmUp(InputStream requests) {
        Path dir = null;
        try {
            dir = Files.createTempDirectory("vesk-warm");
            final Path source = dir.resolve("Warm.java");
            Files.write(source, ("import java.util.*;\n"
                                 + "public class Warm {\n"
                                 + "    private final List<String> names = new ArrayList<>();\n"
                                 + "    public int count(String s) { names.add(s); return names.size(); }\n"
                                 + "    public static void main(String[] a) { System.out.println(new Warm().count(\"x\")); }\n"
                                 + "}\n").getBytes(StandardCharsets.US_ASCII));
            for (int i = 0; i < 3 && requests.available() == 0; ++i) {
                com.sun.tools.javac.Main.compile(
                    new String[] {"-d", dir.toString(), "-implicit:none", source.toString()},
                    new PrintWriter(new StringWriter()));
            }
        } catch (IOException | RuntimeException e) {
            // Only slower then.
        } finally {
            if (dir != null)
                deleteAll(dir);
        }
    }

    private static void deleteAll(Path dir) {
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        } catch (IOException e) {
            // A temporary folder left behind.
        }
    }

    private static String[] readRequest(InputStream in, Charset charset) throws IOException {
        final String head = readLine(in);
        if (!head.startsWith("compile "))
            throw new IOException("unexpected request: " + head);
        final int count = Integer.parseInt(head.substring(8));
        final String[] arguments = new String[count];
        for (int i = 0; i < count; ++i) {
            final int length = Integer.parseInt(readLine(in));
            final byte[] bytes = in.readNBytes(length);
            if (bytes.length != length || in.read() != '\n')
                throw new EOFException();
            arguments[i] = new String(bytes, charset);
        }
        return arguments;
    }

    private static String readLine(InputStream in) throws IOException {
        final StringBuilder line = new StringBuilder();
        for (;;) {
            final int c = in.read();
            if (c < 0)
                throw new EOFException();
            if (c == '\n')
                return line.toString();
            line.append((char) c);
        }
    }

    private static void write(OutputStream out, String text) throws IOException {
        out.write(text.getBytes(StandardCharsets.US_ASCII));
        out.flush();
    }

    private static Charset platformCharset() {
        try {
            return Charset.forName(System.getProperty("sun.jnu.encoding"));
        } catch (RuntimeException e) {
            return Charset.defaultCharset();
        }
    }

    // The charset javac's messages are written in: that of standard error where the JDK
    // has one (18 and later), else the default charset.
    private static Charset errorStreamCharset() {
        try {
            final Method charset = PrintStream.class.getMethod("charset");
            return (Charset) charset.invoke(System.err);
        } catch (ReflectiveOperationException | RuntimeException e) {
            return Charset.defaultCharset();
        }
    }
}
