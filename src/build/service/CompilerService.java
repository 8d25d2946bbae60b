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
 *   request   "batch <id> <output bound> <count>\n" and its arguments: one compilation of
 *             many sources, whose reply tells of each source parsed (a unit) what a
 *             compilation of its own would need: after the unit's record (U its path)
 *             come T the binary names of its top-level classes, W those of the class files
 *             made of it, D the top-level classes of the program (not of the JDK) that
 *             compiling it certainly loads, M those it may load (its classes' supertypes,
 *             the types in the members of what it uses), and N the names it uses. A record Z says that something ran that
 *             makes this not known (annotation processors). A batch ends as soon as javac
 *             has said something: its reply holds that and a record Z.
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
        // The warm-up runs beside the requests: one that comes while a warm-up compile runs
        // does not wait for it to end.
        requested = requests.available() > 0;
        final Thread warming = new Thread(() -> warmUp(javac), "warm-up");
        warming.setDaemon(true);
        warming.start();

        // A core for Vesk itself, the rest for the compiles: those of a Rebuild All come
        // at once, and each is short.
        final int threads = Math.max(2, Math.min(12, Runtime.getRuntime().availableProcessors() - 1));
        final ExecutorService pool = Executors.newFixedThreadPool(threads);
        startHeartbeat();
        for (;;) {
            final long id;
            final int bound;
            final String[] arguments;
            final boolean batch;
            try {
                final String head = readLine(requests);
                requested = true;
                final String[] fields = head.split(" ", -1);
                if (fields.length != 4
                    || !(fields[0].equals("compile") || fields[0].equals("batch")))
                    throw new IOException("unexpected request");
                batch = fields[0].equals("batch");
                id = Long.parseLong(fields[1]);
                bound = Integer.parseInt(fields[2]);
                final int count = Integer.parseInt(fields[3]);
                if (bound < 0 || count < 0)
                    throw new IOException("unexpected request");
                arguments = readArguments(requests, count, argumentCharset);
            } catch (EOFException e) {
                // Its compiles are what a run made to write the archive of classes loads.
                try {
                    warming.join();
                } catch (InterruptedException ignored) {
                    // ending anyway
                }
                System.exit(0);
                return;
            } catch (Throwable e) {
                // Nothing after it can be read as a request: Vesk starts another service.
                System.exit(MALFORMED_REQUEST);
                return;
            }
            running.incrementAndGet();
            try {
                pool.execute(() -> compile(javac, id, bound, arguments, batch));
            } catch (Throwable e) {
                answerFailed(id);
            }
        }
    }

    private static void compile(Javac javac, long id, int bound, String[] arguments,
                                boolean batch) {
        byte[] message = null;
        try {
            final BoundedOutput output = new BoundedOutput(bound);
            final Facts facts = new Facts();
            facts.units = batch ? new java.util.ArrayList<>() : null;
            currentOutput.set(output);
            int status;
            try {
                // A batch with annotation processors is not compiled: what they do to each
                // compile is not known (and one may never end).
                status = batch && processorsMayRun(arguments) ? 0 : javac.compile(arguments, facts);
                if (batch && facts.units.isEmpty()) {
                    facts.known = true;
                    facts.unitsUnknown = true;
                }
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

    private static final String PROCESSOR_SERVICE = "META-INF/services/javax.annotation.processing.Processor";

    // Whether javac would look for annotation processors and find some: on the class
    // path (the option's, else $CLASSPATH's as javac's launcher gives it, else the
    // folder), as javac looks for them when no option names where.
    static boolean processorsMayRun(String[] arguments) {
        String classPath = null;
        for (int i = 0; i < arguments.length; ++i) {
            final String argument = arguments[i];
            if (argument.startsWith("-processor") || argument.startsWith("--processor")
                || argument.startsWith("-proc:") || argument.startsWith("--module-path")
                || argument.startsWith("-p") && argument.length() == 2)
                return true;
            if ((argument.equals("-classpath") || argument.equals("-cp")
                 || argument.equals("--class-path")) && i + 1 < arguments.length)
                classPath = arguments[++i];
            else if (argument.startsWith("--class-path="))
                classPath = argument.substring("--class-path=".length());
        }
        if (classPath == null) {
            classPath = System.getProperty("env.class.path");
            if (classPath == null || classPath.isEmpty())
                classPath = ".";
        }
        try {
            final java.util.List<java.net.URL> urls = new java.util.ArrayList<>();
            for (String entry : classPath.split(java.io.File.pathSeparator, -1)) {
                final Path path = Paths.get(entry.isEmpty() ? "." : entry);
                if (path.getFileName() != null && path.getFileName().toString().equals("*")) {
                    final Path dir = path.getParent() == null ? Paths.get(".") : path.getParent();
                    if (Files.isDirectory(dir)) {
                        try (Stream<Path> jars = Files.list(dir)) {
                            for (Path jar : (Iterable<Path>) jars::iterator) {
                                final String name = jar.getFileName().toString().toLowerCase(java.util.Locale.ROOT);
                                if (name.endsWith(".jar"))
                                    urls.add(jar.toUri().toURL());
                            }
                        }
                    }
                } else {
                    urls.add(path.toAbsolutePath().toUri().toURL());
                }
            }
            try (java.net.URLClassLoader loader =
                     new java.net.URLClassLoader(urls.toArray(new java.net.URL[0]), null)) {
                return loader.getResources(PROCESSOR_SERVICE).hasMoreElements();
            }
        } catch (IOException | RuntimeException e) {
            return true;
        }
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
        // For a batch: what each source parsed needs (null for a compile of one source).
        java.util.List<Unit> units;
        boolean unitsUnknown;
        // A batch ended once javac had said something.
        volatile boolean stopped;

        byte[] toBytes() {
            final ByteArrayOutputStream out = new ByteArrayOutputStream();
            if (!known)
                return out.toByteArray();
            add(out, 'P', parsed);
            add(out, 'C', classesRead);
            add(out, 'G', classesWritten);
            add(out, 'N', names);
            if (units != null) {
                if (unitsUnknown)
                    add(out, 'Z', java.util.List.of("unknown"));
                for (Unit unit : units) {
                    add(out, 'U', java.util.List.of(unit.path));
                    add(out, 'T', unit.topLevel);
                    add(out, 'W', unit.generated);
                    add(out, 'D', unit.certain);
                    add(out, 'M', unit.possible);
                    add(out, 'N', unit.names);
                }
            }
            return out.toByteArray();
        }

        private static void add(ByteArrayOutputStream out, char kind,
                                java.util.Collection<String> values) {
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
        private Method trees;
        private Method types;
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
                javac.trees = Class.forName("com.sun.tools.javac.api.JavacTrees")
                                  .getMethod("instance", javac.contextClass);
                javac.types = Class.forName("com.sun.tools.javac.model.JavacTypes")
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

        // As javac's main class does once it has compiled.
        private void closeFileManager(Object context) {
            try {
                final Object fileManager = contextGet.invoke(context, javax.tools.JavaFileManager.class);
                if (fileManager instanceof AutoCloseable)
                    ((AutoCloseable) fileManager).close();
            } catch (Exception e) {
                // left to the garbage collector
            }
        }

        // What javac's main class does for its command line, with a listener of ours.
        int compile(String[] arguments, Facts facts) {
            if (!available) {
                facts.unitsUnknown = true;
                return com.sun.tools.javac.Main.compile(arguments);
            }
            final Object context;
            final Object main;
            Units batch = null;
            try {
                context = contextConstructor.newInstance();
                preRegister.invoke(null, context);
                final Object contextForListener = context;
                final java.util.function.Supplier<Elements> elementsOfContext = () -> {
                    try {
                        return (Elements) elements.invoke(null, contextForListener);
                    } catch (ReflectiveOperationException e) {
                        throw new IllegalStateException(e);
                    }
                };
                if (facts.units != null) {
                    batch = new Units(facts, elementsOfContext, () -> {
                        try {
                            return (com.sun.source.util.Trees) trees.invoke(null, contextForListener);
                        } catch (ReflectiveOperationException e) {
                            throw new IllegalStateException(e);
                        }
                    }, () -> {
                        try {
                            return (javax.lang.model.util.Types) types.invoke(null, contextForListener);
                        } catch (ReflectiveOperationException e) {
                            throw new IllegalStateException(e);
                        }
                    });
                }
                addListener.invoke(listeners.invoke(null, context),
                                   new Listener(facts, elementsOfContext, batch));
                main = mainConstructor.newInstance("javac");
            } catch (ReflectiveOperationException | RuntimeException e) {
                return com.sun.tools.javac.Main.compile(arguments);
            }
            // A table of names of its own for the compile of one file: javac's shared one
            // is kept for the next compile and grows with every name the service has
            // seen, which makes each look-up slower; what javac makes does not depend on
            // it. A batch, which holds many names at once, keeps the shared one.
            final String[] withOwnNames = new String[arguments.length + (batch == null ? 1 : 0)];
            if (batch == null)
                withOwnNames[0] = "-XDuseUnsharedTable=true";
            System.arraycopy(arguments, 0, withOwnNames, withOwnNames.length - arguments.length,
                             arguments.length);
            int status;
            try {
                status = exitCode.getInt(compileWithContext.invoke(main, withOwnNames, context));
            } catch (ReflectiveOperationException e) {
                if (facts.stopped)
                    status = 1;
                else
                    throw new IllegalStateException(e.getCause() != null ? e.getCause() : e);
            }
            if (facts.stopped) {
                // Its reply says that it has said something, and nothing more.
                facts.known = true;
                facts.unitsUnknown = true;
                closeFileManager(context);
                return status;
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
            if (batch != null)
                batch.finish();
            closeFileManager(context);
            return status;
        }
    }


    // A source of a batch and what compiling it on its own would need.
    static final class Unit {
        final String path;
        final Set<String> topLevel = new LinkedHashSet<>();
        final Set<String> generated = new LinkedHashSet<>();
        final Set<String> certain = new LinkedHashSet<>();
        final Set<String> possible = new LinkedHashSet<>();
        final Set<String> names = new LinkedHashSet<>();

        Unit(String path) {
            this.path = path;
        }
    }

    // The units of a batch, watched while javac compiles them. A class that compiling a
    // unit on its own certainly loads is one that a name in it resolves to, or that
    // declares a member it uses (javac loads it to find the member). One it may load is
    // any class in the types of its expressions and declarations, with their supertypes,
    // the types in their members' signatures and those types' supertypes. The trees are
    // read when a class has been analysed (javac rewrites them after that); the
    // supertypes and members once the compile is over, so that nothing this does changes
    // what javac did.
    static final class Units {
        private final Facts facts;
        private final java.util.function.Supplier<Elements> elementsOfContext;
        private final java.util.function.Supplier<com.sun.source.util.Trees> treesOfContext;
        private final java.util.function.Supplier<javax.lang.model.util.Types> typesOfContext;
        private com.sun.source.util.Trees trees;
        private Elements elements;
        private final java.util.Map<String, State> byPath = new java.util.LinkedHashMap<>();

        private static final class State {
            final Unit unit;
            boolean seen; // its imports and top-level classes read
            final java.util.List<TypeElement> topLevel = new java.util.ArrayList<>();
            final Set<TypeElement> certain = new LinkedHashSet<>();
            final Set<TypeElement> seeds = new LinkedHashSet<>();

            State(Unit unit) {
                this.unit = unit;
            }
        }

        Units(Facts facts, java.util.function.Supplier<Elements> elements,
              java.util.function.Supplier<com.sun.source.util.Trees> trees,
              java.util.function.Supplier<javax.lang.model.util.Types> types) {
            this.facts = facts;
            this.elementsOfContext = elements;
            this.treesOfContext = trees;
            this.typesOfContext = types;
        }

        void event(TaskEvent e) {
            if (e.getSourceFile() == null)
                return;
            final String path = pathOf(e.getSourceFile()).orElse(null);
            if (path == null) {
                facts.unitsUnknown = true;
                return;
            }
            switch (e.getKind()) {
            case PARSE: {
                final Unit unit = new Unit(path);
                facts.units.add(unit);
                byPath.put(path, new State(unit));
                break;
            }
            case ANALYZE: {
                final State state = byPath.get(path);
                if (state == null || e.getCompilationUnit() == null || e.getTypeElement() == null) {
                    facts.unitsUnknown = true;
                    return;
                }
                analyzed(state, e.getCompilationUnit(), e.getTypeElement());
                break;
            }
            case GENERATE: {
                final State state = byPath.get(path);
                if (state == null || e.getTypeElement() == null) {
                    facts.unitsUnknown = true;
                    return;
                }
                state.unit.generated.add(elements().getBinaryName(e.getTypeElement()).toString());
                break;
            }
            default:
                break;
            }
        }

        private Elements elements() {
            if (elements == null)
                elements = elementsOfContext.get();
            return elements;
        }

        private void analyzed(State state, com.sun.source.tree.CompilationUnitTree unit,
                              TypeElement type) {
            if (trees == null)
                trees = treesOfContext.get();
            final com.sun.source.util.TreePath root = new com.sun.source.util.TreePath(unit);
            final Scanner scanner = new Scanner(state);
            if (!state.seen) {
                state.seen = true;
                for (com.sun.source.tree.Tree decl : unit.getTypeDecls()) {
                    if (!(decl instanceof com.sun.source.tree.ClassTree))
                        continue;
                    final javax.lang.model.element.Element element =
                        trees.getElement(new com.sun.source.util.TreePath(root, decl));
                    if (element instanceof TypeElement)
                        state.topLevel.add((TypeElement) element);
                    else
                        facts.unitsUnknown = true;
                }
                for (com.sun.source.tree.Tree tree : unit.getImports())
                    scanner.scan(new com.sun.source.util.TreePath(root, tree), null);
            }
            for (com.sun.source.tree.Tree decl : unit.getTypeDecls()) {
                final com.sun.source.util.TreePath path = new com.sun.source.util.TreePath(root, decl);
                if (trees.getElement(path) == type) {
                    scanner.note(path);
                    scanner.scan(path, null);
                }
            }
        }

        private final class Scanner extends com.sun.source.util.TreePathScanner<Void, Void> {
            private final State state;

            Scanner(State state) {
                this.state = state;
            }

            @Override
            public Void scan(com.sun.source.tree.Tree tree, Void p) {
                if (tree == null)
                    return null;
                note(new com.sun.source.util.TreePath(getCurrentPath(), tree));
                return super.scan(tree, p);
            }

            void note(com.sun.source.util.TreePath path) {
                final com.sun.source.tree.Tree tree = path.getLeaf();
                final javax.lang.model.element.Element element = trees.getElement(path);
                if (tree instanceof IdentifierTree)
                    state.unit.names.add(((IdentifierTree) tree).getName().toString());
                else if (tree instanceof MemberSelectTree)
                    state.unit.names.add(((MemberSelectTree) tree).getIdentifier().toString());
                if (element != null) {
                    if ((tree instanceof IdentifierTree || tree instanceof MemberSelectTree
                         || tree instanceof com.sun.source.tree.MemberReferenceTree
                         || tree instanceof com.sun.source.tree.NewClassTree)) {
                        final TypeElement owner = element instanceof TypeElement
                                                      ? (TypeElement) element
                                                      : enclosingType(element);
                        if (owner != null)
                            state.certain.add(owner);
                    }
                    addType(element.asType(), state.seeds, 0);
                    final TypeElement owner = enclosingType(element);
                    if (owner != null)
                        state.seeds.add(owner);
                }
                addType(trees.getTypeMirror(path), state.seeds, 0);
            }
        }

        // The class a member, a local or a nested class belongs to (the class itself for
        // a class); null for a package.
        private static TypeElement enclosingType(javax.lang.model.element.Element element) {
            for (javax.lang.model.element.Element e = element; e != null; e = e.getEnclosingElement()) {
                if (e instanceof TypeElement)
                    return (TypeElement) e;
                if (e.getKind() == javax.lang.model.element.ElementKind.PACKAGE
                    || e.getKind().name().equals("MODULE"))
                    return null;
            }
            return null;
        }

        private static TypeElement outermost(TypeElement type) {
            TypeElement top = type;
            for (javax.lang.model.element.Element e = type.getEnclosingElement(); e != null;
                 e = e.getEnclosingElement()) {
                if (e instanceof TypeElement)
                    top = (TypeElement) e;
                else if (e.getKind() == javax.lang.model.element.ElementKind.PACKAGE
                         || e.getKind().name().equals("MODULE"))
                    break;
            }
            return top;
        }

        // Every class in a type: its own, its arguments', its bounds', ...
        private static void addType(javax.lang.model.type.TypeMirror type, Set<TypeElement> out,
                                    int depth) {
            if (type == null || depth > 24)
                return;
            switch (type.getKind()) {
            case DECLARED:
            case ERROR: {
                final javax.lang.model.type.DeclaredType declared = (javax.lang.model.type.DeclaredType) type;
                if (declared.asElement() instanceof TypeElement
                    && !out.add((TypeElement) declared.asElement()) && declared.getTypeArguments().isEmpty())
                    return;
                for (javax.lang.model.type.TypeMirror argument : declared.getTypeArguments())
                    addType(argument, out, depth + 1);
                addType(declared.getEnclosingType(), out, depth + 1);
                break;
            }
            case ARRAY:
                addType(((javax.lang.model.type.ArrayType) type).getComponentType(), out, depth + 1);
                break;
            case TYPEVAR: {
                final javax.lang.model.type.TypeVariable variable = (javax.lang.model.type.TypeVariable) type;
                addType(variable.getUpperBound(), out, depth + 1);
                addType(variable.getLowerBound(), out, depth + 1);
                break;
            }
            case WILDCARD: {
                final javax.lang.model.type.WildcardType wildcard = (javax.lang.model.type.WildcardType) type;
                addType(wildcard.getExtendsBound(), out, depth + 1);
                addType(wildcard.getSuperBound(), out, depth + 1);
                break;
            }
            case INTERSECTION:
                for (javax.lang.model.type.TypeMirror bound :
                     ((javax.lang.model.type.IntersectionType) type).getBounds())
                    addType(bound, out, depth + 1);
                break;
            case UNION:
                for (javax.lang.model.type.TypeMirror alternative :
                     ((javax.lang.model.type.UnionType) type).getAlternatives())
                    addType(alternative, out, depth + 1);
                break;
            case EXECUTABLE: {
                final javax.lang.model.type.ExecutableType executable = (javax.lang.model.type.ExecutableType) type;
                for (javax.lang.model.type.TypeMirror parameter : executable.getParameterTypes())
                    addType(parameter, out, depth + 1);
                addType(executable.getReturnType(), out, depth + 1);
                for (javax.lang.model.type.TypeMirror thrown : executable.getThrownTypes())
                    addType(thrown, out, depth + 1);
                for (javax.lang.model.type.TypeMirror variable : executable.getTypeVariables())
                    addType(variable, out, depth + 1);
                break;
            }
            default:
                break;
            }
        }

        private final java.util.Map<TypeElement, Set<TypeElement>> ancestorsOf = new java.util.HashMap<>();
        private final java.util.Map<TypeElement, Set<TypeElement>> reachOf = new java.util.HashMap<>();
        private javax.lang.model.util.Types types;

        private Set<TypeElement> ancestors(TypeElement type) {
            final Set<TypeElement> known = ancestorsOf.get(type);
            if (known != null)
                return known;
            final Set<TypeElement> found = new LinkedHashSet<>();
            final java.util.ArrayDeque<TypeElement> todo = new java.util.ArrayDeque<>();
            todo.add(type);
            while (!todo.isEmpty()) {
                final TypeElement next = todo.poll();
                for (javax.lang.model.type.TypeMirror s : types.directSupertypes(next.asType())) {
                    if (s instanceof javax.lang.model.type.DeclaredType
                        && ((javax.lang.model.type.DeclaredType) s).asElement() instanceof TypeElement) {
                        final TypeElement e = (TypeElement) ((javax.lang.model.type.DeclaredType) s).asElement();
                        if (found.add(e))
                            todo.add(e);
                    }
                    addType(s, found, 0);
                }
            }
            ancestorsOf.put(type, found);
            return found;
        }

        // A class, its supertypes, the classes in their members' signatures and those
        // classes' supertypes.
        private Set<TypeElement> reach(TypeElement type) {
            final Set<TypeElement> known = reachOf.get(type);
            if (known != null)
                return known;
            final Set<TypeElement> found = new LinkedHashSet<>();
            found.add(type);
            final Set<TypeElement> withAncestors = new LinkedHashSet<>();
            withAncestors.add(type);
            withAncestors.addAll(ancestors(type));
            found.addAll(withAncestors);
            final Set<TypeElement> inMembers = new LinkedHashSet<>();
            for (TypeElement owner : withAncestors) {
                addAnnotations(owner, inMembers);
                for (javax.lang.model.element.Element member : owner.getEnclosedElements()) {
                    if (member instanceof TypeElement)
                        inMembers.add((TypeElement) member);
                    else
                        addType(member.asType(), inMembers, 0);
                    addAnnotations(member, inMembers);
                }
                final TypeElement outer = enclosingType(owner.getEnclosingElement());
                if (outer != null)
                    inMembers.add(outer);
            }
            for (TypeElement member : inMembers) {
                found.add(member);
                found.addAll(ancestors(member));
            }
            reachOf.put(type, found);
            return found;
        }

        private static void addAnnotations(javax.lang.model.element.Element element,
                                           Set<TypeElement> out) {
            for (javax.lang.model.element.AnnotationMirror annotation : element.getAnnotationMirrors())
                addType(annotation.getAnnotationType(), out, 0);
        }

        // A class of the program (one of the batch, or one read from its class path), not
        // one of the JDK's modules.
        private final java.util.Map<TypeElement, Boolean> programClass = new java.util.HashMap<>();

        private boolean isProgramClass(TypeElement type, Set<TypeElement> unitClasses) {
            if (unitClasses.contains(type))
                return true;
            return programClass.computeIfAbsent(type, t -> {
                final javax.lang.model.element.ModuleElement module = elements().getModuleOf(t);
                return module == null || module.isUnnamed();
            });
        }

        void finish() {
            try {
                types = typesOfContext.get();
                final Set<TypeElement> unitClasses = new java.util.HashSet<>();
                for (State state : byPath.values()) {
                    if (!state.seen)
                        facts.unitsUnknown = true; // parsed, never analysed
                    unitClasses.addAll(state.topLevel);
                    for (TypeElement top : state.topLevel)
                        state.unit.topLevel.add(elements().getBinaryName(top).toString());
                }
                for (State state : byPath.values()) {
                    for (TypeElement type : state.certain) {
                        final TypeElement top = outermost(type);
                        if (isProgramClass(top, unitClasses))
                            state.unit.certain.add(elements().getBinaryName(top).toString());
                    }
                    final Set<TypeElement> possible = new LinkedHashSet<>();
                    for (TypeElement seed : state.seeds)
                        possible.addAll(reach(seed));
                    possible.addAll(state.certain);
                    for (TypeElement type : possible) {
                        final TypeElement top = outermost(type);
                        if (isProgramClass(top, unitClasses))
                            state.unit.possible.add(elements().getBinaryName(top).toString());
                    }
                }
            } catch (RuntimeException | LinkageError e) {
                facts.unitsUnknown = true;
            }
        }
    }

    // Thrown through javac to end a batch early.
    static final class BatchStopped extends RuntimeException {
        private static final long serialVersionUID = 1L;

        BatchStopped() {
            super(null, null, false, false);
        }
    }

    // The sources parsed with the names they use, and the classes written beside their
    // sources (or in the folder given with -d).
    static final class Listener implements TaskListener {
        private final Facts facts;
        // Made once javac has set its context up, not before.
        private final java.util.function.Supplier<Elements> elementsOfContext;
        private Elements elements;
        // What each source needs, for a batch; null otherwise.
        private final Units batch;

        Listener(Facts facts, java.util.function.Supplier<Elements> elementsOfContext, Units batch) {
            this.facts = facts;
            this.elementsOfContext = elementsOfContext;
            this.batch = batch;
        }

        @Override
        public void started(TaskEvent e) {
            stopIfSaidSomething();
            if (batch != null && e.getKind() == TaskEvent.Kind.ANNOTATION_PROCESSING)
                facts.unitsUnknown = true;
        }

        // What a batch would tell is of no use once javac has said something (which
        // compile of its own would have said it is not known): it stops there.
        private void stopIfSaidSomething() {
            if (batch == null || facts.stopped)
                return;
            final BoundedOutput out = currentOutput.get();
            if (out != null && out.length() > 0) {
                facts.stopped = true;
                throw new BatchStopped();
            }
        }

        @Override
        public void finished(TaskEvent e) {
            stopIfSaidSomething();
            if (batch != null) {
                try {
                    batch.event(e);
                } catch (RuntimeException | LinkageError ex) {
                    facts.unitsUnknown = true;
                }
            }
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

    // Set once the first request has come.
    private static volatile boolean requested;

    // A few compiles in a folder of its own until a request comes, so that the user's
    // compiles find the compiler's code already compiled by the JVM, and its classes in
    // the archive that a run of this program on no input makes (see CServiceArchive):
    // they go the way a request goes, with its facts, and use much of the language
    // (generics, lambdas and method references, nested, anonymous and enum classes, a
    // switch, a try, a class found through the source path and its class file read).
    private static final String WARM_SOURCE =
        "import java.util.*;\n"
        + "import java.util.function.*;\n"
        + "public class Warm implements Comparable<Warm> {\n"
        + "    enum Kind { SMALL, LARGE; int limit() { return ordinal() * Helper.LIMIT; } }\n"
        + "    interface Shape { double area(); }\n"
        + "    static final class Box<T extends Comparable<T>> { T value; Box(T v) { value = v; } }\n"
        + "    private final List<String> names = new ArrayList<>();\n"
        + "    private final Map<String, Integer> counts = new HashMap<>();\n"
        + "    public int count(String s) { names.add(s); counts.merge(s, 1, Integer::sum); return names.size(); }\n"
        + "    public int compareTo(Warm o) { return Integer.compare(names.size(), o.names.size()); }\n"
        + "    public static void main(String[] a) {\n"
        + "        Warm w = new Warm();\n"
        + "        Function<String, Integer> f = s -> s.length() * 2;\n"
        + "        Shape unit = new Shape() { public double area() { return 1.0; } };\n"
        + "        int n = 0;\n"
        + "        for (String s : a) n += f.apply(s) + w.count(s);\n"
        + "        switch (Kind.values()[n % 2]) { case SMALL: n += Kind.SMALL.limit(); break; default: n--; }\n"
        + "        try { Helper.check(n); } catch (IllegalStateException e) { n = -1; }\n"
        + "        Box<String> box = new Box<>(Helper.first(Arrays.asList(a)));\n"
        + "        long longer = Arrays.stream(a).filter(s -> !s.isEmpty()).mapToInt(String::length).sum();\n"
        + "        System.out.println(n + unit.area() + longer + String.format(\"%d %s\", n, box.value));\n"
        + "    }\n"
        + "}\n";
    private static final String HELPER_SOURCE =
        "import java.util.*;\n"
        + "class Helper {\n"
        + "    static final int LIMIT = 10;\n"
        + "    static void check(int n) { if (n < 0) throw new IllegalStateException(\"n \" + n); }\n"
        + "    static <T> T first(List<T> xs) { return xs.isEmpty() ? null : xs.get(0); }\n"
        + "}\n";

    private static void warmUp(Javac javac) {
        Path dir = null;
        try {
            dir = Files.createTempDirectory("vesk-warm");
            final Path source = dir.resolve("Warm.java");
            final Path helper = dir.resolve("Helper.java");
            final Path out = Files.createDirectory(dir.resolve("out"));
            Files.write(source, WARM_SOURCE.getBytes(StandardCharsets.US_ASCII));
            Files.write(helper, HELPER_SOURCE.getBytes(StandardCharsets.US_ASCII));
            final String[] paths = {"-sourcepath", dir.toString(), "-classpath", dir.toString()};
            // Helper's class file beside it, then Warm alone (Helper read from that newer
            // class file), a batch of both, and Warm with no class files of what it uses.
            final String[][] compiles = {
                {"-d", dir.toString(), helper.toString()},
                {"-d", out.toString(), source.toString()},
                {"-d", out.toString(), source.toString(), helper.toString()},
                {"-d", out.toString(), "-implicit:none", source.toString()},
            };
            for (int i = 0; i < compiles.length && !requested; ++i) {
                final Facts facts = new Facts();
                facts.units = i == 2 ? new java.util.ArrayList<>() : null;
                final String[] arguments = new String[paths.length + compiles[i].length];
                System.arraycopy(paths, 0, arguments, 0, paths.length);
                System.arraycopy(compiles[i], 0, arguments, paths.length, compiles[i].length);
                javac.compile(arguments, facts);
                facts.toBytes();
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
