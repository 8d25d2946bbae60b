/*
 * Vesk's warm compiler: one JVM that stays running so that a compile does not pay for
 * starting one. It runs in the folder the compiles run in and compiles each request as
 * javac run there would: through javac's own main class, with a new compiler context and
 * file manager for every request, so the messages, the class files and the exit status
 * are javac's, and nothing read by one compile is seen by the next.
 *
 * Requests are compiled side by side, each on a thread of its own; what a compile writes
 * to System.out and System.err (javac's messages, and what annotation processors print)
 * goes to that compile's reply. With each reply go the facts a build needs to know
 * whether the compile would have come out the same after other compiles: the sources it
 * parsed, the class files it read, the class files it wrote and the names its sources use.
 *
 * It speaks over its standard input and output only:
 *   on start  "ready\n" (or "unavailable <reason>\n", and it ends)
 *   request   "compile <id> <output bound> <count>\n", then for each argument
 *             "<length>\n<bytes>\n"
 *   reply     "result <id> <exit status> <output kept> <output length> <facts length>\n",
 *             the output kept (the first bytes of what javac wrote to its standard output
 *             and standard error, at most the bound), then the facts: records of a letter
 *             and a value, each ended by a NUL byte (P a source parsed, C a class file
 *             read, G a class file written, N a name). The output length counts all that
 *             javac wrote, the bytes not kept too.
 *   "busy\n"  every second while a compile runs, so that a service that has stopped
 *             answering is told from one that compiles a long time
 * A compile that fails in any way (the compiler or this program throws, the memory runs
 * out) is answered with exit status 4, javac's own for a compiler that could not finish,
 * and without output: Vesk compiles it again as a javac process. A request that is not
 * one ends the service, and so does the end of its input.
 */

import com.sun.source.tree.IdentifierTree;
import com.sun.source.tree.MemberSelectTree;
import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
import com.sun.source.util.TreeScanner;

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
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.net.URI;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.LinkedHashSet;
import java.util.Set;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.stream.Stream;
import javax.lang.model.element.TypeElement;
import javax.lang.model.util.Elements;
import javax.tools.JavaFileObject;

public final class CompilerService {
    private CompilerService() {}

    // The output of the compile that runs on this thread (and on the threads it starts).
    private static final InheritableThreadLocal<BoundedOutput> currentOutput =
        new InheritableThreadLocal<>();

    // javac's exit status for a compile that could not finish.
    static final int ABNORMAL = 4;
    // The exit status of a service that was sent something that is not a request.
    static final int MALFORMED_REQUEST = 2;
    // Compiles started and not yet answered.
    private static final java.util.concurrent.atomic.AtomicInteger running =
        new java.util.concurrent.atomic.AtomicInteger();

    private static OutputStream protocol;

    public static void main(String[] args) throws IOException {
        protocol = new FileOutputStream(FileDescriptor.out);
        final InputStream requests = new BufferedInputStream(System.in);
        // What javac's own launcher would use: argument bytes decoded as the platform
        // decodes file names, output encoded as javac's standard error would encode it.
        final Charset argumentCharset = platformCharset();
        final Charset outputCharset = errorStreamCharset();
        System.setIn(InputStream.nullInputStream());
        final PrintStream routed = new PrintStream(new RoutedOutput(), true, outputCharset.name());
        System.setOut(routed);
        System.setErr(routed);
        try {
            Class.forName("com.sun.tools.javac.Main");
        } catch (ClassNotFoundException | LinkageError e) {
            reply("unavailable no Java compiler in this JDK\n".getBytes(StandardCharsets.US_ASCII));
            System.exit(3);
        }
        final Javac javac = Javac.find();
        reply("ready\n".getBytes(StandardCharsets.US_ASCII));
        warmUp(requests);

        // A core for Vesk itself, the rest for the compiles: those of a Rebuild All come
        // at once, and each is short.
        final int threads = Math.max(2, Math.min(12, Runtime.getRuntime().availableProcessors() - 1));
        final ExecutorService pool = Executors.newFixedThreadPool(threads);
        startHeartbeat();
        for (;;) {
            final long id;
            final int bound;
            final String[] arguments;
            try {
                final String head = readLine(requests);
                final String[] fields = head.split(" ", -1);
                if (fields.length != 4 || !fields[0].equals("compile"))
                    throw new IOException("unexpected request");
                id = Long.parseLong(fields[1]);
                bound = Integer.parseInt(fields[2]);
                final int count = Integer.parseInt(fields[3]);
                if (bound < 0 || count < 0)
                    throw new IOException("unexpected request");
                arguments = readArguments(requests, count, argumentCharset);
            } catch (EOFException e) {
                System.exit(0);
                return;
            } catch (Throwable e) {
                // Nothing after it can be read as a request: Vesk starts another service.
                System.exit(MALFORMED_REQUEST);
                return;
            }
            running.incrementAndGet();
            try {
                pool.execute(() -> compile(javac, id, bound, arguments));
            } catch (Throwable e) {
                answerFailed(id);
            }
        }
    }

    private static void compile(Javac javac, long id, int bound, String[] arguments) {
        byte[] message = null;
        try {
            final BoundedOutput output = new BoundedOutput(bound);
            final Facts facts = new Facts();
            currentOutput.set(output);
            int status;
            try {
                status = javac.compile(arguments, facts);
            } finally {
                System.err.flush();
                currentOutput.set(null);
            }
            final byte[] record = facts.toBytes();
            final String head = "result " + id + " " + status + " " + output.kept() + " "
                                + output.length() + " " + record.length + "\n";
            final ByteArrayOutputStream reply = new ByteArrayOutputStream();
            reply.writeBytes(head.getBytes(StandardCharsets.US_ASCII));
            output.writeTo(reply);
            reply.writeBytes(record);
            message = reply.toByteArray();
        } catch (Throwable e) {
            // Whatever it held is let go before the answer is made.
            message = null;
        }
        try {
            if (message != null) {
                send(message);
                return;
            }
        } catch (Throwable e) {
            message = null;
        }
        answerFailed(id);
    }

    // The answer to a compile that could not finish: small, made of nothing the compile held.
    private static void answerFailed(long id) {
        try {
            send(("result " + id + " " + ABNORMAL + " 0 0 0\n").getBytes(StandardCharsets.US_ASCII));
        } catch (Throwable e) {
            // No answer can be made: the service ends, and Vesk compiles without it.
            Runtime.getRuntime().halt(ABNORMAL);
        }
    }

    // Vesk reads the replies in the order of its walk, which may be far behind: the
    // compile's thread goes on to the next request whether or not the pipe has room.
    private static void send(byte[] message) {
        replies.execute(() -> {
            try {
                reply(message);
            } catch (IOException e) {
                System.exit(0); // Vesk has gone
            } finally {
                running.decrementAndGet();
            }
        });
    }

    // "busy" every second while a compile runs; never more than one of them waiting to
    // be written, so a Vesk that reads nothing for a while finds no pile of them.
    private static void startHeartbeat() {
        final java.util.concurrent.atomic.AtomicBoolean queued =
            new java.util.concurrent.atomic.AtomicBoolean();
        final byte[] busy = "busy\n".getBytes(StandardCharsets.US_ASCII);
        final Thread thread = new Thread(() -> {
            for (;;) {
                try {
                    Thread.sleep(1000);
                    if (running.get() > 0 && queued.compareAndSet(false, true)) {
                        replies.execute(() -> {
                            queued.set(false);
                            try {
                                reply(busy);
                            } catch (IOException e) {
                                System.exit(0);
                            }
                        });
                    }
                } catch (Throwable e) {
                    // the next beat, then
                }
            }
        }, "heartbeat");
        thread.setDaemon(true);
        thread.start();
    }

    // The one thread that writes the replies of the compiles, in the order they end.
    private static final ExecutorService replies = Executors.newSingleThreadExecutor(task -> {
        final Thread thread = new Thread(task, "replies");
        thread.setDaemon(true);
        return thread;
    });

    private static synchronized void reply(byte[] bytes) throws IOException {
        protocol.write(bytes);
        protocol.flush();
    }

    // System.out and System.err: to the output of the compile of the writing thread, and
    // nowhere for a thread that belongs to no compile.
    private static final class RoutedOutput extends OutputStream {
        @Override
        public void write(int b) {
            final BoundedOutput out = currentOutput.get();
            if (out != null)
                out.write(b);
        }

        @Override
        public void write(byte[] b, int off, int len) {
            final BoundedOutput out = currentOutput.get();
            if (out != null)
                out.write(b, off, len);
        }
    }

    // A compile's output: its first bytes up to the bound, and the count of all of them.
    static final class BoundedOutput {
        private final int bound;
        private final ByteArrayOutputStream kept = new ByteArrayOutputStream();
        private long length;

        BoundedOutput(int bound) {
            this.bound = bound;
        }

        synchronized void write(int b) {
            if (kept.size() < bound)
                kept.write(b);
            ++length;
        }

        synchronized void write(byte[] b, int off, int len) {
            final int room = bound - kept.size();
            if (room > 0)
                kept.write(b, off, Math.min(room, len));
            length += len;
        }

        synchronized int kept() {
            return kept.size();
        }

        synchronized long length() {
            return length;
        }

        synchronized void writeTo(ByteArrayOutputStream out) {
            try {
                kept.writeTo(out);
            } catch (IOException e) {
                throw new java.io.UncheckedIOException(e); // not from one in memory
            }
        }
    }

    // What a compile read and wrote.
    static final class Facts {
        boolean known;
        final Set<String> parsed = new LinkedHashSet<>();
        final Set<String> classesRead = new LinkedHashSet<>();
        final Set<String> classesWritten = new LinkedHashSet<>();
        final Set<String> names = new LinkedHashSet<>();

        byte[] toBytes() {
            final ByteArrayOutputStream out = new ByteArrayOutputStream();
            if (!known)
                return out.toByteArray();
            add(out, 'P', parsed);
            add(out, 'C', classesRead);
            add(out, 'G', classesWritten);
            add(out, 'N', names);
            return out.toByteArray();
        }

        private static void add(ByteArrayOutputStream out, char kind, Set<String> values) {
            for (String value : values) {
                out.write(kind);
                out.writeBytes(value.getBytes(StandardCharsets.UTF_8));
                out.write(0);
            }
        }
    }

    // javac's main class with a context of our own, reached by reflection so that this
    // program builds against any JDK; without it, javac's plain entry point (and no facts).
    static final class Javac {
        private Class<?> contextClass;
        private Method preRegister;
        private Method listeners;
        private Method addListener;
        private Method symtab;
        private Method allClasses;
        private Method elements;
        private Field completer;
        private Object completed;
        private Field classFile;
        private Class<?> mainClass;
        private Method compileWithContext;
        private Field exitCode;
        private Constructor<?> contextConstructor;
        private Constructor<?> mainConstructor;
        private Method contextGet;
        private boolean available;

        static Javac find() {
            final Javac javac = new Javac();
            try {
                javac.contextClass = Class.forName("com.sun.tools.javac.util.Context");
                javac.preRegister = Class.forName("com.sun.tools.javac.file.JavacFileManager")
                                        .getMethod("preRegister", javac.contextClass);
                final Class<?> multi = Class.forName("com.sun.tools.javac.api.MultiTaskListener");
                javac.listeners = multi.getMethod("instance", javac.contextClass);
                javac.addListener = multi.getMethod("add", TaskListener.class);
                final Class<?> symtab = Class.forName("com.sun.tools.javac.code.Symtab");
                javac.symtab = symtab.getMethod("instance", javac.contextClass);
                javac.allClasses = symtab.getMethod("getAllClasses");
                javac.elements = Class.forName("com.sun.tools.javac.model.JavacElements")
                                     .getMethod("instance", javac.contextClass);
                final Class<?> symbol = Class.forName("com.sun.tools.javac.code.Symbol");
                javac.completer = symbol.getField("completer");
                javac.completed = Class.forName("com.sun.tools.javac.code.Symbol$Completer")
                                      .getField("NULL_COMPLETER").get(null);
                javac.classFile = Class.forName("com.sun.tools.javac.code.Symbol$ClassSymbol")
                                      .getField("classfile");
                javac.mainClass = Class.forName("com.sun.tools.javac.main.Main");
                javac.compileWithContext =
                    javac.mainClass.getMethod("compile", String[].class, javac.contextClass);
                javac.exitCode = Class.forName("com.sun.tools.javac.main.Main$Result").getField("exitCode");
                javac.contextConstructor = javac.contextClass.getConstructor();
                javac.mainConstructor = javac.mainClass.getConstructor(String.class);
                javac.contextGet = javac.contextClass.getMethod("get", Class.class);
                // Options from the environment may make javac act on a listener's presence
                // (-implicit:none): then javac's plain entry point, as its launcher has it.
                javac.available = System.getenv("JDK_JAVAC_OPTIONS") == null;
            } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
                javac.available = false;
            }
            // The two fields are read for every class of every compile: without the
            // access check each time, where the checks may be left out.
            try {
                if (javac.available) {
                    javac.completer.setAccessible(true);
                    javac.classFile.setAccessible(true);
                }
            } catch (RuntimeException e) {
                // checked on each read then
            }
            return javac;
        }

        // What javac's main class does for its command line, with a listener of ours.
        int compile(String[] arguments, Facts facts) {
            if (!available)
                return com.sun.tools.javac.Main.compile(arguments);
            final Object context;
            final Object main;
            try {
                context = contextConstructor.newInstance();
                preRegister.invoke(null, context);
                final Object contextForListener = context;
                addListener.invoke(listeners.invoke(null, context), new Listener(facts, () -> {
                    try {
                        return (Elements) elements.invoke(null, contextForListener);
                    } catch (ReflectiveOperationException e) {
                        throw new IllegalStateException(e);
                    }
                }));
                main = mainConstructor.newInstance("javac");
            } catch (ReflectiveOperationException | RuntimeException e) {
                return com.sun.tools.javac.Main.compile(arguments);
            }
            int status;
            try {
                status = exitCode.getInt(compileWithContext.invoke(main, arguments, context));
            } catch (ReflectiveOperationException e) {
                throw new IllegalStateException(e.getCause() != null ? e.getCause() : e);
            }
            try {
                for (Object c : (Iterable<?>) allClasses.invoke(symtab.invoke(null, context))) {
                    if (completer.get(c) != completed)
                        continue;
                    final JavaFileObject file = (JavaFileObject) classFile.get(c);
                    if (file != null && file.getKind() == JavaFileObject.Kind.CLASS)
                        pathOf(file).ifPresent(facts.classesRead::add);
                }
                facts.known = true;
            } catch (ReflectiveOperationException | RuntimeException e) {
                facts.known = false;
            }
            // As javac's main class does once it has compiled.
            try {
                final Object fileManager = contextGet.invoke(context, javax.tools.JavaFileManager.class);
                if (fileManager instanceof AutoCloseable)
                    ((AutoCloseable) fileManager).close();
            } catch (Exception e) {
                // left to the garbage collector
            }
            return status;
        }
    }

    // The sources parsed with the names they use, and the classes written beside their
    // sources (or in the folder given with -d).
    static final class Listener implements TaskListener {
        private final Facts facts;
        // Made once javac has set its context up, not before.
        private final java.util.function.Supplier<Elements> elementsOfContext;
        private Elements elements;

        Listener(Facts facts, java.util.function.Supplier<Elements> elementsOfContext) {
            this.facts = facts;
            this.elementsOfContext = elementsOfContext;
        }

        @Override
        public void started(TaskEvent e) {}

        @Override
        public void finished(TaskEvent e) {
            if (e.getKind() == TaskEvent.Kind.PARSE && e.getSourceFile() != null) {
                pathOf(e.getSourceFile()).ifPresent(facts.parsed::add);
                if (e.getCompilationUnit() != null) {
                    new TreeScanner<Void, Void>() {
                        @Override
                        public Void visitIdentifier(IdentifierTree node, Void p) {
                            facts.names.add(node.getName().toString());
                            return super.visitIdentifier(node, p);
                        }

                        @Override
                        public Void visitMemberSelect(MemberSelectTree node, Void p) {
                            facts.names.add(node.getIdentifier().toString());
                            return super.visitMemberSelect(node, p);
                        }
                    }.scan(e.getCompilationUnit(), null);
                }
            } else if (e.getKind() == TaskEvent.Kind.GENERATE && e.getTypeElement() != null
                       && e.getSourceFile() != null) {
                if (elements == null)
                    elements = elementsOfContext.get();
                final TypeElement type = e.getTypeElement();
                final String binary = elements.getBinaryName(type).toString();
                final String simple = binary.substring(binary.lastIndexOf('.') + 1);
                pathOf(e.getSourceFile()).ifPresent(source -> facts.classesWritten.add(
                    Paths.get(source).resolveSibling(simple + ".class").toString()));
            }
        }
    }

    private static java.util.Optional<String> pathOf(JavaFileObject file) {
        try {
            final URI uri = file.toUri();
            if (!"file".equals(uri.getScheme()))
                return java.util.Optional.empty();
            return java.util.Optional.of(Paths.get(uri).toString());
        } catch (RuntimeException e) {
            return java.util.Optional.empty();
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

    private static String[] readArguments(InputStream in, int count, Charset charset)
        throws IOException {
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
