/*
 * Vesk's code model: one JVM that answers what javac knows about the sources being
 * edited. Every answer comes from javac's own API (JavacTask, Trees, Elements): a file's
 * diagnostics, the candidates for completion at the caret, the declaration of the symbol
 * at the caret, its usages in the project, a file's outline and the project's symbols.
 * It parses and attributes only: it never writes a class file and runs no annotation
 * processor. It reads the project's files and class path, and the texts of the open
 * editors that Vesk sends it, which stand in for the files on disk.
 *
 * It speaks over its standard input and output only:
 *   on start  "ready\n" (or "unavailable <reason>\n", and it ends)
 *   request   "<verb> <id> <count>\n", then for each field "<length>\n<UTF-8 bytes>\n"
 *   reply     "reply <id> <status> <length>\n" and the payload: records ended by '\n',
 *             fields separated by '\t', with '\\', '\t', '\n' and '\r' escaped as
 *             "\\\\", "\\t", "\\n" and "\\r"; status "ok", "dropped" (a newer request
 *             took its place) or "failed" (the payload says why)
 * Verbs and their fields:
 *   text     path, text            the editor's text of path (no reply)
 *   forget   path                  the file on disk again (no reply)
 *   diagnose path, dir, options    the diagnostics of path
 *   complete path, dir, options, offset
 *   define   path, dir, options, offset
 *   symbol   path, dir, options, offset (SymbolAt.java)
 *   usages   path, dir, options, offset, the project's sources (one a line)
 *   outline  path
 *   symbols  the project's sources (one a line)
 * Offsets are UTF-16 units of the text sent; lines and columns are 1-based, columns
 * in characters. dir and options are those of the file's compile: the folder javac
 * runs in and its options before the source's name. A request of the same verb for the
 * same file that is still waiting is dropped for the newer one. It ends when its input
 * ends.
 */

import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.ExpressionTree;
import com.sun.source.tree.IdentifierTree;
import com.sun.source.tree.ImportTree;
import com.sun.source.tree.LineMap;
import com.sun.source.tree.MemberReferenceTree;
import com.sun.source.tree.MemberSelectTree;
import com.sun.source.tree.MethodTree;
import com.sun.source.tree.NewClassTree;
import com.sun.source.tree.Tree;
import com.sun.source.tree.VariableTree;
import com.sun.source.util.JavacTask;
import com.sun.source.util.SourcePositions;
import com.sun.source.util.TreePath;
import com.sun.source.util.TreePathScanner;
import com.sun.source.util.Trees;

import java.io.BufferedInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.Writer;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.ConcurrentHashMap;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import javax.lang.model.element.Element;
import javax.lang.model.element.ElementKind;
import javax.lang.model.element.ExecutableElement;
import javax.lang.model.element.Modifier;
import javax.lang.model.element.ModuleElement;
import javax.lang.model.element.PackageElement;
import javax.lang.model.element.TypeElement;
import javax.lang.model.element.VariableElement;
import javax.lang.model.type.ArrayType;
import javax.lang.model.type.DeclaredType;
import javax.lang.model.type.ExecutableType;
import javax.lang.model.type.TypeKind;
import javax.lang.model.type.TypeMirror;
import javax.lang.model.type.TypeVariable;
import javax.lang.model.type.WildcardType;
import javax.lang.model.util.Elements;
import javax.lang.model.util.Types;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileManager;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.StandardLocation;
import javax.tools.ToolProvider;

public final class AnalysisService {
    private AnalysisService() {}

    // What stands in for the identifier being completed, so that the line parses.
    static final String PLACEHOLDER = "vesk$caret";

    private static OutputStream protocol;
    private static final Map<String, String> texts = new ConcurrentHashMap<>();

    static final class Request {
        final String verb;
        final long id;
        final String[] fields;

        Request(String verb, long id, String[] fields) {
            this.verb = verb;
            this.id = id;
            this.fields = fields;
        }

        String key() {
            return verb + "\0" + (fields.length > 0 ? fields[0] : "");
        }
    }

    // Requests waiting for the worker, in order; interactive ones go before diagnostics.
    private static final LinkedHashMap<String, Request> waiting = new LinkedHashMap<>();
    private static final LinkedHashMap<String, Request> waitingDiagnostics = new LinkedHashMap<>();

    public static void main(String[] args) throws IOException {
        protocol = new FileOutputStream(FileDescriptor.out);
        // Nothing but the replies goes to standard output.
        final PrintStream quiet = new PrintStream(OutputStream.nullOutputStream(), true, "UTF-8");
        System.setOut(quiet);
        System.setErr(quiet);
        final InputStream requests = new BufferedInputStream(System.in);
        System.setIn(InputStream.nullInputStream());
        final JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
        if (compiler == null) {
            write("unavailable no Java compiler in this JDK\n".getBytes(StandardCharsets.US_ASCII));
            System.exit(3);
        }
        final Analyzer analyzer = new Analyzer(compiler);
        write("ready\n".getBytes(StandardCharsets.US_ASCII));

        final Thread worker = new Thread(() -> work(analyzer), "analysis");
        worker.setDaemon(true);
        worker.start();
        for (;;) {
            final Request request;
            try {
                final String head = readLine(requests);
                final String[] parts = head.split(" ");
                if (parts.length != 3)
                    throw new IOException("unexpected request: " + head);
                final int count = Integer.parseInt(parts[2]);
                final String[] fields = new String[count];
                for (int i = 0; i < count; ++i)
                    fields[i] = readField(requests);
                request = new Request(parts[0], Long.parseLong(parts[1]), fields);
            } catch (EOFException e) {
                System.exit(0);
                return;
            }
            switch (request.verb) {
            case "text":
                texts.put(request.fields[0], request.fields[1]);
                break;
            case "forget":
                texts.remove(request.fields[0]);
                break;
            default:
                queue(request);
                break;
            }
        }
    }

    private static void queue(Request request) throws IOException {
        final Request dropped;
        synchronized (waiting) {
            final LinkedHashMap<String, Request> queue =
                request.verb.equals("diagnose") ? waitingDiagnostics : waiting;
            dropped = queue.remove(request.key());
            queue.put(request.key(), request);
            waiting.notifyAll();
        }
        if (dropped != null)
            reply(dropped.id, "dropped", "");
    }

    private static Request next() throws InterruptedException {
        synchronized (waiting) {
            for (;;) {
                final LinkedHashMap<String, Request> queue =
                    !waiting.isEmpty() ? waiting : waitingDiagnostics;
                final Iterator<Request> it = queue.values().iterator();
                if (it.hasNext()) {
                    final Request request = it.next();
                    it.remove();
                    return request;
                }
                waiting.wait();
            }
        }
    }

    private static void work(Analyzer analyzer) {
        for (;;) {
            final Request request;
            try {
                request = next();
            } catch (InterruptedException e) {
                return;
            }
            String status = "ok";
            String payload;
            try {
                payload = analyzer.answer(request);
            } catch (RuntimeException | IOException | LinkageError e) {
                status = "failed";
                payload = record(e.getClass().getName(), String.valueOf(e.getMessage()));
            }
            try {
                reply(request.id, status, payload);
            } catch (IOException e) {
                System.exit(0); // Vesk has gone
            }
        }
    }

    private static void reply(long id, String status, String payload) throws IOException {
        final byte[] body = payload.getBytes(StandardCharsets.UTF_8);
        final byte[] head = ("reply " + id + " " + status + " " + body.length + "\n")
                                .getBytes(StandardCharsets.US_ASCII);
        final ByteArrayOutputStream out = new ByteArrayOutputStream(head.length + body.length);
        out.writeBytes(head);
        out.writeBytes(body);
        write(out.toByteArray());
    }

    private static synchronized void write(byte[] bytes) throws IOException {
        protocol.write(bytes);
        protocol.flush();
    }

    private static String readLine(InputStream in) throws IOException {
        final ByteArrayOutputStream line = new ByteArrayOutputStream();
        for (;;) {
            final int c = in.read();
            if (c < 0)
                throw new EOFException();
            if (c == '\n')
                return line.toString(StandardCharsets.US_ASCII);
            line.write(c);
        }
    }

    private static String readField(InputStream in) throws IOException {
        final int length = Integer.parseInt(readLine(in));
        final byte[] bytes = in.readNBytes(length);
        if (bytes.length != length || in.read() != '\n')
            throw new EOFException();
        return new String(bytes, StandardCharsets.UTF_8);
    }

    static String escape(String field) {
        final StringBuilder out = new StringBuilder(field.length());
        for (int i = 0; i < field.length(); ++i) {
            final char c = field.charAt(i);
            switch (c) {
            case '\\':
                out.append("\\\\");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            default:
                out.append(c);
            }
        }
        return out.toString();
    }

    static String record(Object... fields) {
        final StringBuilder out = new StringBuilder();
        for (int i = 0; i < fields.length; ++i) {
            if (i > 0)
                out.append('\t');
            out.append(escape(String.valueOf(fields[i])));
        }
        return out.append('\n').toString();
    }

    static String textOf(String path) throws IOException {
        final String text = texts.get(path);
        if (text != null)
            return text;
        return Files.readString(Paths.get(path), java.nio.charset.Charset.defaultCharset());
    }

    // A source whose text is the editor's, standing in for the file at path.
    static final class EditorSource extends SimpleJavaFileObject {
        final String path;
        final String text;
        final JavaFileObject onDisk; // the file manager's object for the file, or null

        EditorSource(String path, String text, JavaFileObject onDisk) {
            super(new File(path).toURI(), JavaFileObject.Kind.SOURCE);
            this.path = path;
            this.text = text;
            this.onDisk = onDisk;
        }

        @Override
        public CharSequence getCharContent(boolean ignoreEncodingErrors) {
            return text;
        }

        @Override
        public long getLastModified() {
            // Newer than any class file: an edited source is what javac must read.
            return onDisk != null && texts.containsKey(path) ? Long.MAX_VALUE : onDisk != null ? onDisk.getLastModified() : 0;
        }
    }

    // The standard file manager, with the editors' texts in place of their files.
    static final class EditorFileManager extends ForwardingJavaFileManager<StandardJavaFileManager> {
        private final Map<String, String> snapshot;

        EditorFileManager(StandardJavaFileManager manager, Map<String, String> snapshot) {
            super(manager);
            this.snapshot = snapshot;
        }

        JavaFileObject wrap(JavaFileObject file) {
            if (file == null || file.getKind() != JavaFileObject.Kind.SOURCE || file instanceof EditorSource)
                return file;
            final String path = pathOf(file);
            final String text = path != null ? snapshot.get(path) : null;
            return text != null ? new EditorSource(path, text, file) : file;
        }

        EditorSource source(String path) throws IOException {
            JavaFileObject onDisk = null;
            if (new File(path).isFile()) {
                for (JavaFileObject file : fileManager.getJavaFileObjects(path))
                    onDisk = file;
            }
            final String text = snapshot.containsKey(path) ? snapshot.get(path) : textOf(path);
            return new EditorSource(path, text, onDisk);
        }

        @Override
        public Iterable<JavaFileObject> list(Location location, String packageName,
                                             Set<JavaFileObject.Kind> kinds, boolean recurse)
            throws IOException {
            final List<JavaFileObject> files = new ArrayList<>();
            for (JavaFileObject file : super.list(location, packageName, kinds, recurse))
                files.add(wrap(file));
            return files;
        }

        @Override
        public String inferBinaryName(Location location, JavaFileObject file) {
            if (file instanceof EditorSource) {
                final EditorSource source = (EditorSource) file;
                return source.onDisk != null ? super.inferBinaryName(location, source.onDisk) : null;
            }
            return super.inferBinaryName(location, file);
        }

        @Override
        public boolean isSameFile(FileObject a, FileObject b) {
            if (a instanceof EditorSource || b instanceof EditorSource)
                return a.toUri().normalize().equals(b.toUri().normalize());
            return super.isSameFile(a, b);
        }

        @Override
        public JavaFileObject getJavaFileForInput(Location location, String className,
                                                  JavaFileObject.Kind kind) throws IOException {
            return wrap(super.getJavaFileForInput(location, className, kind));
        }
    }

    static String pathOf(FileObject file) {
        try {
            final URI uri = file.toUri();
            return "file".equals(uri.getScheme()) ? Paths.get(uri).toString() : null;
        } catch (RuntimeException e) {
            return null;
        }
    }

    // One request's compile: its file manager's locations and its options.
    static final class Setup {
        List<File> classPath = new ArrayList<>();
        List<File> sourcePath; // null: javac looks for sources on the class path
        List<String> options = new ArrayList<>();

        static Setup of(String dir, String optionLines) {
            final Setup setup = new Setup();
            final List<String> args = new ArrayList<>();
            for (String line : optionLines.split("\n", -1)) {
                if (!line.isEmpty())
                    args.add(line);
            }
            String classPath = null;
            String sourcePath = null;
            for (int i = 0; i < args.size(); ++i) {
                final String arg = args.get(i);
                if ((arg.equals("-classpath") || arg.equals("-cp") || arg.equals("--class-path")) && i + 1 < args.size())
                    classPath = args.get(++i);
                else if ((arg.equals("-sourcepath") || arg.equals("--source-path")) && i + 1 < args.size())
                    sourcePath = args.get(++i);
                else
                    setup.options.add(arg);
            }
            if (classPath == null) {
                // As javac's launcher: $CLASSPATH, else the folder it runs in.
                final String env = System.getenv("CLASSPATH");
                classPath = env != null && !env.isEmpty() ? env : ".";
            }
            setup.classPath = entries(dir, classPath);
            if (sourcePath != null)
                setup.sourcePath = entries(dir, sourcePath);
            return setup;
        }

        static List<File> entries(String dir, String path) {
            final List<File> files = new ArrayList<>();
            for (String entry : path.split(File.pathSeparator, -1)) {
                final File file = entry.isEmpty() ? new File(dir) : new File(entry).isAbsolute() ? new File(entry) : new File(dir, entry);
                if (file.getName().equals("*")) {
                    final File[] jars = file.getParentFile().listFiles((d, name) -> name.endsWith(".jar") || name.endsWith(".JAR"));
                    if (jars != null) {
                        Arrays.sort(jars);
                        files.addAll(Arrays.asList(jars));
                    }
                } else {
                    files.add(file.toPath().normalize().toFile());
                }
            }
            return files;
        }
    }

    // A diagnostic's message as javac's command line words it: with the names of types
    // as short as they can be without being ambiguous ("String", not
    // "java.lang.String"), which is the formatter of the compile's log; the message that
    // the API gives when that formatter cannot be reached.
    static final class MessageFormatter {
        private Object formatter;
        private java.lang.reflect.Method format;
        private java.lang.reflect.Field unwrapped;

        MessageFormatter(JavacTask task) {
            try {
                final Object context = task.getClass().getMethod("getContext").invoke(task);
                final Class<?> contextClass = Class.forName("com.sun.tools.javac.util.Context");
                final Object log = Class.forName("com.sun.tools.javac.util.Log").getMethod("instance", contextClass).invoke(null, context);
                formatter = log.getClass().getMethod("getDiagnosticFormatter").invoke(log);
                final Class<?> diagnosticClass = Class.forName("com.sun.tools.javac.util.JCDiagnostic");
                format = formatter.getClass().getMethod("formatMessage", diagnosticClass, Locale.class);
            } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
                formatter = null;
            }
        }

        String message(Diagnostic<? extends JavaFileObject> d) {
            if (formatter != null) {
                try {
                    Object diagnostic = d;
                    // What a listener of the API is given wraps javac's own diagnostic.
                    if (!format.getParameterTypes()[0].isInstance(diagnostic)) {
                        if (unwrapped == null)
                            unwrapped = diagnostic.getClass().getField("d");
                        diagnostic = unwrapped.get(diagnostic);
                    }
                    return lintOf(diagnostic) + format.invoke(formatter, diagnostic, Locale.getDefault());
                } catch (ReflectiveOperationException | RuntimeException e) {
                    formatter = null;
                }
            }
            return d.getMessage(Locale.getDefault());
        }

        // The lint category before the text, as the command line shows it: "[removal] ".
        static String lintOf(Object diagnostic) {
            try {
                final Object category = diagnostic.getClass().getMethod("getLintCategory").invoke(diagnostic);
                return category == null ? "" : "[" + category.getClass().getField("option").get(category) + "] ";
            } catch (ReflectiveOperationException | RuntimeException e) {
                return "";
            }
        }
    }

    static final class Analyzer {
        final JavaCompiler compiler;
        final StandardJavaFileManager standard;
        private List<String> platformTypes; // qualified names of the JDK's exported top-level types
        private final Map<String, FileSymbols> symbolCache = new HashMap<>();

        Analyzer(JavaCompiler compiler) {
            this.compiler = compiler;
            this.standard = compiler.getStandardFileManager(null, Locale.getDefault(), null);
        }

        String answer(Request r) throws IOException {
            switch (r.verb) {
            case "diagnose":
                return diagnose(r.fields[0], r.fields[1], r.fields[2]);
            case "complete":
                return new Completion(this, r.fields[0], r.fields[1], r.fields[2], Integer.parseInt(r.fields[3])).run();
            case "symbol":
                return SymbolAt.run(this, r.fields[0], r.fields[1], r.fields[2], Integer.parseInt(r.fields[3]));
            case "define":
                return define(r.fields[0], r.fields[1], r.fields[2], Integer.parseInt(r.fields[3]));
            case "usages":
                return usages(r.fields[0], r.fields[1], r.fields[2], Integer.parseInt(r.fields[3]), lines(r.fields[4]));
            case "outline":
                return outline(r.fields[0]);
            case "symbols":
                return symbols(lines(r.fields[0]));
            default:
                throw new IllegalArgumentException("unknown request " + r.verb);
            }
        }

        static List<String> lines(String text) {
            final List<String> out = new ArrayList<>();
            for (String line : text.split("\n"))
                if (!line.isEmpty())
                    out.add(line);
            return out;
        }

        // A task over units, parsing and attributing only.
        final class Task {
            final JavacTask task;
            final EditorFileManager files;
            final DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
            final List<EditorSource> units = new ArrayList<>();
            Trees trees;
            List<CompilationUnitTree> parsed = new ArrayList<>();

            Task(String dir, String options, List<String> paths, boolean recover, String replacedPath, String replacedText)
                throws IOException {
                final Setup setup = Setup.of(dir, options);
                standard.setLocation(StandardLocation.CLASS_PATH, setup.classPath);
                standard.setLocation(StandardLocation.SOURCE_PATH, setup.sourcePath);
                final Map<String, String> snapshot = new HashMap<>(texts);
                if (replacedPath != null)
                    snapshot.put(replacedPath, replacedText);
                files = new EditorFileManager(standard, snapshot);
                for (String path : paths)
                    units.add(files.source(path));
                final List<String> args = new ArrayList<>(setup.options);
                args.add("-proc:none");
                if (recover) {
                    // Attribute what can be attributed even when the text does not parse.
                    args.add("-XDshould-stop.ifError=FLOW");
                    args.add("-XDshould-stop.ifNoError=FLOW");
                }
                final Writer noOutput = Writer.nullWriter();
                task = (JavacTask) compiler.getTask(noOutput, files, diagnostics, args, null, units);
                trees = Trees.instance(task);
            }

            void parse() throws IOException {
                for (CompilationUnitTree unit : task.parse())
                    parsed.add(unit);
            }

            // Enters the units' classes without attributing them (attribution then goes
            // only as far as a scope asked for needs); all of it when javac's own entry
            // point cannot be reached.
            void enter() throws IOException {
                try {
                    task.getClass().getMethod("enter").invoke(task);
                } catch (ReflectiveOperationException | RuntimeException e) {
                    task.analyze();
                }
            }

            CompilationUnitTree unit(int i) {
                return parsed.get(i);
            }
        }

        // --- diagnostics ---------------------------------------------------------

        String diagnose(String path, String dir, String options) throws IOException {
            final Task t = new Task(dir, options, List.of(path), false, null, null);
            // As javac's own compile: errors in parsing stop it before the classes are
            // entered, and errors in entering them before attribution.
            t.parse();
            if (!hasErrors(t)) {
                t.enter();
                if (!hasErrors(t))
                    t.task.analyze();
            }
            final StringBuilder out = new StringBuilder();
            final MessageFormatter formatter = new MessageFormatter(t.task);
            final URI uri = t.units.get(0).toUri().normalize();
            for (Diagnostic<? extends JavaFileObject> d : t.diagnostics.getDiagnostics()) {
                if (d.getSource() == null || d.getPosition() == Diagnostic.NOPOS)
                    continue;
                if (!d.getSource().toUri().normalize().equals(uri))
                    continue;
                final String kind;
                switch (d.getKind()) {
                case ERROR:
                    kind = "error";
                    break;
                case WARNING:
                case MANDATORY_WARNING:
                    kind = "warning";
                    break;
                default:
                    kind = "note";
                    break;
                }
                final long start = d.getStartPosition() != Diagnostic.NOPOS ? d.getStartPosition() : d.getPosition();
                final long end = d.getEndPosition() != Diagnostic.NOPOS ? d.getEndPosition() : d.getPosition();
                // The column in characters, as javac's caret line shows it (its own
                // column counts a tab to the next multiple of eight).
                final String text = t.units.get(0).text;
                int lineStart = (int) Math.min(d.getPosition(), text.length());
                while (lineStart > 0 && text.charAt(lineStart - 1) != '\n' && text.charAt(lineStart - 1) != '\r')
                    --lineStart;
                out.append(record(kind, d.getLineNumber(), d.getPosition() - lineStart + 1, d.getPosition(), start,
                                  Math.max(end, start), formatter.message(d)));
            }
            return out.toString();
        }

        // The 1-based column of pos in characters (javac's line map counts a tab to the
        // next multiple of eight, and the editors count it as one).
        static long columnOf(String text, long pos) {
            int lineStart = (int) Math.min(Math.max(pos, 0), text.length());
            while (lineStart > 0 && text.charAt(lineStart - 1) != '\n' && text.charAt(lineStart - 1) != '\r')
                --lineStart;
            return pos - lineStart + 1;
        }

        static boolean hasErrors(Task t) {
            for (Diagnostic<? extends JavaFileObject> d : t.diagnostics.getDiagnostics()) {
                if (d.getKind() == Diagnostic.Kind.ERROR)
                    return true;
            }
            return false;
        }

        // --- the symbol at an offset ---------------------------------------------

        // The path of the name at offset: an identifier, the name of a member select or
        // of a declaration.
        static TreePath nameAt(Trees trees, CompilationUnitTree unit, String text, int offset) {
            final SourcePositions positions = trees.getSourcePositions();
            final TreePath[] found = {null};
            new TreePathScanner<Void, Void>() {
                boolean covers(long start, long end) {
                    return start >= 0 && start <= offset && offset <= end;
                }

                void consider(Tree tree, long nameStart, int nameLength) {
                    if (nameStart >= 0 && covers(nameStart, nameStart + nameLength))
                        found[0] = getCurrentPath();
                }

                @Override
                public Void visitIdentifier(IdentifierTree node, Void v) {
                    consider(node, positions.getStartPosition(unit, node), node.getName().length());
                    return super.visitIdentifier(node, v);
                }

                @Override
                public Void visitMemberSelect(MemberSelectTree node, Void v) {
                    final long end = positions.getEndPosition(unit, node);
                    consider(node, end - node.getIdentifier().length(), node.getIdentifier().length());
                    return super.visitMemberSelect(node, v);
                }

                @Override
                public Void visitMemberReference(MemberReferenceTree node, Void v) {
                    final long end = positions.getEndPosition(unit, node);
                    consider(node, end - node.getName().length(), node.getName().length());
                    return super.visitMemberReference(node, v);
                }

                @Override
                public Void visitClass(ClassTree node, Void v) {
                    consider(node, nameStart(unit, positions, text, node), node.getSimpleName().length());
                    return super.visitClass(node, v);
                }

                @Override
                public Void visitMethod(MethodTree node, Void v) {
                    consider(node, nameStart(unit, positions, text, node), nameOf(node).length());
                    return super.visitMethod(node, v);
                }

                @Override
                public Void visitVariable(VariableTree node, Void v) {
                    consider(node, nameStart(unit, positions, text, node), node.getName().length());
                    return super.visitVariable(node, v);
                }
            }.scan(unit, null);
            return found[0];
        }

        static String nameOf(MethodTree method) {
            return method.getName().contentEquals("<init>") ? "" : method.getName().toString();
        }

        // Where a declaration's name begins in text: the first whole word of its name
        // after its modifiers (and, for a method or a variable, its type).
        static long nameStart(CompilationUnitTree unit, SourcePositions positions, String text, Tree tree) {
            long from = positions.getStartPosition(unit, tree);
            String name;
            if (tree instanceof ClassTree) {
                name = ((ClassTree) tree).getSimpleName().toString();
                from = Math.max(from, positions.getEndPosition(unit, ((ClassTree) tree).getModifiers()));
            } else if (tree instanceof MethodTree) {
                final MethodTree method = (MethodTree) tree;
                name = method.getName().toString();
                from = Math.max(from, positions.getEndPosition(unit, method.getModifiers()));
                if (method.getReturnType() != null)
                    from = Math.max(from, positions.getEndPosition(unit, method.getReturnType()));
                if (name.equals("<init>"))
                    return -1;
            } else if (tree instanceof VariableTree) {
                final VariableTree variable = (VariableTree) tree;
                name = variable.getName().toString();
                from = Math.max(from, positions.getEndPosition(unit, variable.getModifiers()));
                if (variable.getType() != null)
                    from = Math.max(from, positions.getEndPosition(unit, variable.getType()));
            } else {
                return -1;
            }
            if (from < 0 || name.isEmpty())
                return -1;
            for (int at = text.indexOf(name, (int) from); at >= 0; at = text.indexOf(name, at + 1)) {
                final boolean before = at > 0 && Character.isJavaIdentifierPart(text.charAt(at - 1));
                final int after = at + name.length();
                final boolean beyond = after < text.length() && Character.isJavaIdentifierPart(text.charAt(after));
                if (!before && !beyond)
                    return at;
            }
            return -1;
        }

        static Element elementAt(Trees trees, JavacTask task, TreePath path) throws IOException {
            Element element = null;
            try {
                trees.getScope(path); // attributes as far as the path
                element = trees.getElement(path);
            } catch (RuntimeException e) {
                element = null;
            }
            if (element == null) {
                task.analyze();
                element = trees.getElement(path);
            }
            return element;
        }

        // text parsed on its own as the source at uri (nothing read beside it, attributed
        // or run): its tree and where its parts are.
        static final class Parsed {
            final CompilationUnitTree unit;
            final SourcePositions positions;

            Parsed(CompilationUnitTree unit, SourcePositions positions) {
                this.unit = unit;
                this.positions = positions;
            }
        }

        Parsed parseAlone(URI uri, String text) throws IOException {
            final SimpleJavaFileObject source = new SimpleJavaFileObject(uri, JavaFileObject.Kind.SOURCE) {
                @Override
                public CharSequence getCharContent(boolean ignoreEncodingErrors) {
                    return text;
                }
            };
            final JavacTask task = (JavacTask) compiler.getTask(Writer.nullWriter(), null, d -> {}, List.of("-proc:none"), null, List.of(source));
            final CompilationUnitTree unit = task.parse().iterator().next();
            return new Parsed(unit, Trees.instance(task).getSourcePositions());
        }

        // text with the bodies of the methods that do not hold offset made blank: spaces in
        // place of their characters, their line ends kept.
        String withOtherBodiesBlank(String text, int offset) throws IOException {
            final Parsed parsed = parseAlone(URI.create("string:///Blank.java"), text);
            final CompilationUnitTree unit = parsed.unit;
            final SourcePositions positions = parsed.positions;
            final char[] chars = text.toCharArray();
            new TreePathScanner<Void, Void>() {
                @Override
                public Void visitMethod(MethodTree node, Void v) {
                    final Tree body = node.getBody();
                    if (body == null)
                        return null;
                    final long start = positions.getStartPosition(unit, body);
                    final long end = positions.getEndPosition(unit, body);
                    if (start < 0 || end <= start || end > chars.length)
                        return null;
                    if (start <= offset && offset <= end)
                        return super.visitMethod(node, v);
                    for (int i = (int) start + 1; i < end - 1; ++i) {
                        if (chars[i] != '\n' && chars[i] != '\r')
                            chars[i] = ' ';
                    }
                    return null;
                }
            }.scan(unit, null);
            return new String(chars);
        }

        // "println(java.lang.String)": a member as the JDK's documentation names its anchor.
        static String anchor(Element element) {
            if (element instanceof ExecutableElement) {
                final ExecutableElement method = (ExecutableElement) element;
                final StringBuilder out = new StringBuilder();
                out.append(method.getKind() == ElementKind.CONSTRUCTOR ? "<init>" : method.getSimpleName().toString());
                out.append('(');
                final List<? extends VariableElement> parameters = method.getParameters();
                for (int i = 0; i < parameters.size(); ++i) {
                    if (i > 0)
                        out.append(',');
                    String type = anchorType(parameters.get(i).asType());
                    if (method.isVarArgs() && i == parameters.size() - 1 && type.endsWith("[]"))
                        type = type.substring(0, type.length() - 2) + "...";
                    out.append(type);
                }
                return out.append(')').toString();
            }
            if (element.getKind().isField())
                return element.getSimpleName().toString();
            return "";
        }

        static String anchorType(TypeMirror type) {
            switch (type.getKind()) {
            case ARRAY:
                return anchorType(((ArrayType) type).getComponentType()) + "[]";
            case DECLARED:
                return ((TypeElement) ((DeclaredType) type).asElement()).getQualifiedName().toString();
            case TYPEVAR:
                return ((TypeVariable) type).asElement().getSimpleName().toString();
            default:
                return type.toString();
            }
        }

        static TypeElement outermost(Element element) {
            TypeElement type = null;
            for (Element e = element; e != null; e = e.getEnclosingElement()) {
                if (e instanceof TypeElement)
                    type = (TypeElement) e;
            }
            return type;
        }

        static TypeElement typeOf(Element element) {
            for (Element e = element; e != null; e = e.getEnclosingElement()) {
                if (e instanceof TypeElement)
                    return (TypeElement) e;
            }
            return null;
        }

        // The reply of define: "source" path line column, or "class" followed by the
        // type's binary name, its module, the member's anchor, the JDK's source text of
        // the outermost type's file and the line and column in it (empty when the JDK's
        // sources are not there).
        String define(String path, String dir, String options, int offset) throws IOException {
            // Only the body the name is in needs attributing: the other methods' bodies (of
            // a long source, most of its text) are blanked, every offset kept.
            final Task t = new Task(dir, options, List.of(path), true, path, withOtherBodiesBlank(textOf(path), offset));
            t.parse();
            final CompilationUnitTree unit = t.unit(0);
            final String text = t.units.get(0).text;
            final TreePath at = nameAt(t.trees, unit, text, offset);
            if (at == null)
                return "";
            t.enter();
            final Element element = elementAt(t.trees, t.task, at);
            if (element == null || element.getKind() == ElementKind.OTHER)
                return "";
            final StringBuilder out = new StringBuilder();
            final TreePath declaration = t.trees.getPath(element);
            if (declaration != null) {
                final CompilationUnitTree home = declaration.getCompilationUnit();
                final String file = pathOf(home.getSourceFile());
                if (file != null) {
                    final String homeText = home.getSourceFile().getCharContent(true).toString();
                    long pos = nameStart(home, t.trees.getSourcePositions(), homeText, declaration.getLeaf());
                    if (pos < 0)
                        pos = t.trees.getSourcePositions().getStartPosition(home, declaration.getLeaf());
                    final LineMap lines = home.getLineMap();
                    out.append(record("source", file, lines.getLineNumber(pos), columnOf(homeText, pos), pos));
                }
            }
            final TypeElement owner = typeOf(element);
            // A name javac could not resolve comes as a class of its own making, in no
            // module: it has no declaration anywhere.
            final boolean unresolved = owner != null && owner.asType().getKind() == TypeKind.ERROR;
            if (owner != null && !unresolved && element.getKind() != ElementKind.PACKAGE) {
                final TypeElement top = outermost(element);
                final ModuleElement module = t.task.getElements().getModuleOf(top);
                final String moduleName = module == null || module.isUnnamed() ? "" : module.getQualifiedName().toString();
                final String binaryName = t.task.getElements().getBinaryName(owner).toString();
                final String memberAnchor = element == owner ? "" : anchor(element);
                out.append(record("class", binaryName, moduleName, memberAnchor, owner.getQualifiedName()));
                if (declaration == null)
                    out.append(jdkSource(top, moduleName, element));
            }
            return out.toString();
        }

        // The JDK's own source of top from its src.zip, and where element is declared in it.
        String jdkSource(TypeElement top, String module, Element element) {
            final File zip = new File(System.getProperty("java.home"), "lib/src.zip");
            if (!zip.isFile())
                return "";
            final String entryName = (module.isEmpty() ? "" : module + "/") + top.getQualifiedName().toString().replace('.', '/') + ".java";
            try (ZipFile archive = new ZipFile(zip)) {
                final ZipEntry entry = archive.getEntry(entryName);
                if (entry == null)
                    return "";
                final String text;
                try (InputStream in = archive.getInputStream(entry)) {
                    text = new String(in.readAllBytes(), StandardCharsets.UTF_8);
                }
                final long pos = declarationIn(text, element);
                int line = 1;
                int column = 1;
                for (int i = 0; i < pos && i < text.length(); ++i) {
                    if (text.charAt(i) == '\n') {
                        ++line;
                        column = 1;
                    } else {
                        ++column;
                    }
                }
                return record("jdksource", entryName, line, column, text);
            } catch (IOException e) {
                return "";
            }
        }

        // The offset of element's declaration in a JDK source (parsed only): the member
        // with its name and its parameters' simple type names, else the type.
        long declarationIn(String text, Element element) throws IOException {
            final Parsed parsed = parseAlone(URI.create("string:///Jdk.java"), text);
            final CompilationUnitTree unit = parsed.unit;
            final SourcePositions positions = parsed.positions;
            final List<String> owners = new ArrayList<>();
            for (Element e = element instanceof TypeElement ? element : element.getEnclosingElement(); e instanceof TypeElement; e = e.getEnclosingElement())
                owners.add(0, e.getSimpleName().toString());
            final String memberName = element instanceof TypeElement ? null
                                      : element.getKind() == ElementKind.CONSTRUCTOR ? "<init>" : element.getSimpleName().toString();
            final List<String> parameterNames = new ArrayList<>();
            if (element instanceof ExecutableElement) {
                for (VariableElement p : ((ExecutableElement) element).getParameters())
                    parameterNames.add(simpleTypeName(p.asType()));
            }
            final long[] found = {-1, -1};
            new TreePathScanner<Void, Void>() {
                final ArrayDeque<String> classes = new ArrayDeque<>();

                boolean inOwner() {
                    return new ArrayList<>(classes).equals(reversed(owners));
                }

                @Override
                public Void visitClass(ClassTree node, Void v) {
                    classes.push(node.getSimpleName().toString());
                    if (inOwner() && found[1] < 0)
                        found[1] = nameStart(unit, positions, text, node);
                    super.visitClass(node, v);
                    classes.pop();
                    return null;
                }

                @Override
                public Void visitMethod(MethodTree node, Void v) {
                    if (memberName != null && found[0] < 0 && inOwner() && node.getName().contentEquals(memberName)) {
                        final List<String> names = new ArrayList<>();
                        for (VariableTree p : node.getParameters())
                            names.add(simpleTypeName(p.getType()));
                        if (names.equals(parameterNames))
                            found[0] = memberName.equals("<init>") ? positions.getStartPosition(unit, node) : nameStart(unit, positions, text, node);
                    }
                    return null;
                }

                @Override
                public Void visitVariable(VariableTree node, Void v) {
                    if (memberName != null && found[0] < 0 && inOwner() && node.getName().contentEquals(memberName))
                        found[0] = nameStart(unit, positions, text, node);
                    return null;
                }
            }.scan(unit, null);
            return found[0] >= 0 ? found[0] : Math.max(found[1], 0);
        }

        static List<String> reversed(List<String> list) {
            final List<String> out = new ArrayList<>(list);
            Collections.reverse(out);
            return out;
        }

        static String simpleTypeName(TypeMirror type) {
            switch (type.getKind()) {
            case ARRAY:
                return simpleTypeName(((ArrayType) type).getComponentType()) + "[]";
            case DECLARED:
                return ((DeclaredType) type).asElement().getSimpleName().toString();
            case TYPEVAR:
                return ((TypeVariable) type).asElement().getSimpleName().toString();
            default:
                return type.toString();
            }
        }

        // The simple name of a parameter's type as written: List<String>... gives List[].
        static String simpleTypeName(Tree type) {
            String written = type.toString();
            final int generic = written.indexOf('<');
            if (generic >= 0) {
                final int close = written.lastIndexOf('>');
                written = written.substring(0, generic) + (close >= 0 ? written.substring(close + 1) : "");
            }
            written = written.replace("...", "[]").replace(" ", "");
            final int bracket = written.indexOf('[');
            final String base = bracket >= 0 ? written.substring(0, bracket) : written;
            final String dims = bracket >= 0 ? written.substring(bracket) : "";
            final String simple = base.substring(base.lastIndexOf('.') + 1);
            return simple + dims;
        }

        // --- usages ----------------------------------------------------------------

        String usages(String path, String dir, String options, int offset, List<String> sources) throws IOException {
            final String text = textOf(path);
            int start = Math.min(offset, text.length());
            while (start > 0 && Character.isJavaIdentifierPart(text.charAt(start - 1)))
                --start;
            int end = Math.min(offset, text.length());
            while (end < text.length() && Character.isJavaIdentifierPart(text.charAt(end)))
                ++end;
            final String name = text.substring(start, end);
            if (name.isEmpty())
                return "";
            // Only the sources that name it can refer to it.
            final List<String> paths = new ArrayList<>();
            paths.add(path);
            final Set<String> seen = new HashSet<>(paths);
            for (String source : sources) {
                if (!seen.add(source) || !source.endsWith(".java"))
                    continue;
                try {
                    if (containsWord(textOf(source), name))
                        paths.add(source);
                } catch (IOException e) {
                    // a source that cannot be read has no usages to show
                }
            }
            final Task t = new Task(dir, options, paths, true, null, null);
            t.parse();
            final TreePath at = nameAt(t.trees, t.unit(0), t.units.get(0).text, offset);
            if (at == null)
                return "";
            t.task.analyze();
            final Element target = t.trees.getElement(at);
            if (target == null)
                return "";
            final StringBuilder out = new StringBuilder();
            for (int i = 0; i < t.parsed.size(); ++i) {
                final CompilationUnitTree unit = t.unit(i);
                final String unitText = t.units.get(i).text;
                final String unitPath = t.units.get(i).path;
                final SourcePositions positions = t.trees.getSourcePositions();
                final LineMap lines = unit.getLineMap();
                final TreeSet<Long> places = new TreeSet<>();
                new TreePathScanner<Void, Void>() {
                    void check(Tree node, long nameStart) {
                        if (nameStart < 0)
                            return;
                        final Element e = t.trees.getElement(getCurrentPath());
                        if (e != null && e.equals(target))
                            places.add(nameStart);
                    }

                    @Override
                    public Void visitIdentifier(IdentifierTree node, Void v) {
                        if (node.getName().contentEquals(name))
                            check(node, positions.getStartPosition(unit, node));
                        return super.visitIdentifier(node, v);
                    }

                    @Override
                    public Void visitMemberSelect(MemberSelectTree node, Void v) {
                        if (node.getIdentifier().contentEquals(name))
                            check(node, positions.getEndPosition(unit, node) - name.length());
                        return super.visitMemberSelect(node, v);
                    }

                    @Override
                    public Void visitMemberReference(MemberReferenceTree node, Void v) {
                        if (node.getName().contentEquals(name))
                            check(node, positions.getEndPosition(unit, node) - name.length());
                        return super.visitMemberReference(node, v);
                    }

                    @Override
                    public Void visitClass(ClassTree node, Void v) {
                        if (node.getSimpleName().contentEquals(name))
                            check(node, nameStart(unit, positions, unitText, node));
                        return super.visitClass(node, v);
                    }

                    @Override
                    public Void visitMethod(MethodTree node, Void v) {
                        if (node.getName().contentEquals(name))
                            check(node, nameStart(unit, positions, unitText, node));
                        return super.visitMethod(node, v);
                    }

                    @Override
                    public Void visitVariable(VariableTree node, Void v) {
                        if (node.getName().contentEquals(name))
                            check(node, nameStart(unit, positions, unitText, node));
                        return super.visitVariable(node, v);
                    }
                }.scan(unit, null);
                for (long pos : places) {
                    final long line = lines.getLineNumber(pos);
                    final long lineStart = lines.getStartPosition(line);
                    int lineEnd = (int) lineStart;
                    while (lineEnd < unitText.length() && unitText.charAt(lineEnd) != '\n' && unitText.charAt(lineEnd) != '\r')
                        ++lineEnd;
                    out.append(record(unitPath, line, columnOf(unitText, pos), pos, name.length(),
                                      unitText.substring((int) lineStart, lineEnd)));
                }
            }
            return out.toString();
        }

        static boolean containsWord(String text, String word) {
            for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                final boolean before = at > 0 && Character.isJavaIdentifierPart(text.charAt(at - 1));
                final int after = at + word.length();
                final boolean beyond = after < text.length() && Character.isJavaIdentifierPart(text.charAt(after));
                if (!before && !beyond)
                    return true;
            }
            return false;
        }

        // --- outline and symbols --------------------------------------------------

        // Records: kind (class interface enum record annotation field method
        // constructor), depth, name, detail (the signature as written), line, column,
        // offset of the name.
        String outline(String path) throws IOException {
            final String text = textOf(path);
            return outlineOf(path, text, false);
        }

        String outlineOf(String path, String text, boolean qualified) throws IOException {
            final Parsed parsed = parseAlone(new File(path).toURI(), text);
            final CompilationUnitTree unit = parsed.unit;
            final SourcePositions positions = parsed.positions;
            final LineMap lines = unit.getLineMap();
            final StringBuilder out = new StringBuilder();
            final String pkg = unit.getPackageName() == null ? "" : unit.getPackageName().toString();
            new TreePathScanner<Void, Void>() {
                int depth = 0;
                final ArrayDeque<String> owners = new ArrayDeque<>();

                void add(String kind, String name, String detail, long pos) {
                    if (pos < 0)
                        return;
                    String container = String.join(".", reversed(new ArrayList<>(owners)));
                    if (qualified && !pkg.isEmpty())
                        container = container.isEmpty() ? pkg : pkg + "." + container;
                    out.append(record(kind, depth, name, detail, lines.getLineNumber(pos), columnOf(text, pos), pos, qualified ? container : ""));
                }

                @Override
                public Void visitClass(ClassTree node, Void v) {
                    if (node.getSimpleName().length() == 0)
                        return null; // anonymous classes are not in the outline
                    final String kind = node.getKind().toString().toLowerCase(Locale.ROOT).replace("annotation_type", "annotation");
                    add(kind, node.getSimpleName().toString(), "", nameStart(unit, positions, text, node));
                    owners.push(node.getSimpleName().toString());
                    ++depth;
                    for (Tree member : node.getMembers()) {
                        if (member instanceof ClassTree)
                            scan(new TreePath(getCurrentPath(), member), null);
                        else if (member instanceof MethodTree)
                            method((MethodTree) member, node);
                        else if (member instanceof VariableTree)
                            field((VariableTree) member);
                    }
                    --depth;
                    owners.pop();
                    return null;
                }

                void method(MethodTree m, ClassTree owner) {
                    final boolean constructor = m.getName().contentEquals("<init>");
                    final StringBuilder detail = new StringBuilder("(");
                    for (int i = 0; i < m.getParameters().size(); ++i) {
                        if (i > 0)
                            detail.append(", ");
                        final VariableTree p = m.getParameters().get(i);
                        String type = p.getType().toString();
                        // A variable arity parameter as it was written.
                        final long from = positions.getStartPosition(unit, p);
                        final long to = positions.getEndPosition(unit, p);
                        if (from >= 0 && to > from && to <= text.length() && text.substring((int) from, (int) to).contains("...")
                            && type.endsWith("[]"))
                            type = type.substring(0, type.length() - 2) + "...";
                        detail.append(type);
                    }
                    detail.append(')');
                    if (!constructor && m.getReturnType() != null)
                        detail.append(" : ").append(m.getReturnType());
                    final long pos = constructor ? positions.getStartPosition(unit, m) : nameStart(unit, positions, text, m);
                    if (constructor && (pos < 0 || positions.getEndPosition(unit, m) < 0))
                        return; // the default constructor javac adds
                    add(constructor ? "constructor" : "method", constructor ? owner.getSimpleName().toString() : m.getName().toString(),
                        detail.toString(), pos);
                }

                void field(VariableTree f) {
                    add("field", f.getName().toString(), " : " + f.getType(), nameStart(unit, positions, text, f));
                }
            }.scan(unit, null);
            return out.toString();
        }

        static final class FileSymbols {
            long modified;
            long size;
            String records;
        }

        // The types and members of every source, with the path first: records as the
        // outline's, with the container and the path added.
        String symbols(List<String> sources) throws IOException {
            final StringBuilder out = new StringBuilder();
            for (String source : sources) {
                if (!source.endsWith(".java"))
                    continue;
                String records;
                final String edited = texts.get(source);
                try {
                    if (edited != null) {
                        records = outlineOf(source, edited, true);
                    } else {
                        final File file = new File(source);
                        final FileSymbols cached = symbolCache.get(source);
                        if (cached != null && cached.modified == file.lastModified() && cached.size == file.length()) {
                            records = cached.records;
                        } else {
                            final FileSymbols fresh = new FileSymbols();
                            fresh.modified = file.lastModified();
                            fresh.size = file.length();
                            fresh.records = outlineOf(source, textOf(source), true);
                            symbolCache.put(source, fresh);
                            records = fresh.records;
                        }
                    }
                } catch (IOException e) {
                    continue;
                }
                for (String line : records.split("\n")) {
                    if (!line.isEmpty())
                        out.append(line).append('\t').append(escape(source)).append('\n');
                }
            }
            return out.toString();
        }

        // The JDK's exported top-level types, by qualified name; read once.
        List<String> platformTypes() throws IOException {
            if (platformTypes != null)
                return platformTypes;
            final List<String> names = new ArrayList<>();
            for (Module module : ModuleLayer.boot().modules()) {
                if (!module.getName().startsWith("java.") && !module.getName().startsWith("jdk."))
                    continue;
                for (String pkg : module.getDescriptor().exports().stream()
                                      .filter(e -> !e.isQualified()).map(e -> e.source()).toArray(String[]::new)) {
                    final JavaFileManager.Location location = standard.getLocationForModule(StandardLocation.SYSTEM_MODULES, module.getName());
                    if (location == null)
                        continue;
                    for (JavaFileObject file : standard.list(location, pkg, Set.of(JavaFileObject.Kind.CLASS), false)) {
                        final String binary = standard.inferBinaryName(location, file);
                        if (binary != null && binary.indexOf('$') < 0 && !binary.endsWith("package-info") && !binary.endsWith("module-info"))
                            names.add(binary);
                    }
                }
            }
            Collections.sort(names);
            platformTypes = names;
            return names;
        }
    }

}
