/*
 * Vesk's test runner: runs a project's JUnit tests through the JUnit Platform's launcher
 * and reports each test as it starts and ends, a line each on its standard output, the
 * fields separated by tabs (backslash, tab, line feed and carriage return escaped as
 * \\ \t \n \r). What the tests print on System.out comes as "out" lines, so that it
 * cannot be taken for a report; what they print on System.err goes to its standard error.
 *
 * Arguments: --classes <folder> (every test in the class folder), --class <name>, or
 * --method <class>#<method>; as many as wanted.
 * Lines:
 *   started  <id> <parent id> <class> <method or empty> <display name> <test|container>
 *            <the method's parameter types>
 *   finished <id> <passed|failed|aborted> <milliseconds> <message> <expected> <actual>
 *            <exception class> <stack> <file> <line>
 *   skipped  <id> <parent id> <class> <method> <display name> <reason>
 *   out      <text the tests printed on System.out>   (a line, or what was flushed)
 *   done     <tests found> <failed>
 */

import java.io.ByteArrayOutputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import org.junit.platform.engine.DiscoverySelector;
import org.junit.platform.engine.TestExecutionResult;
import org.junit.platform.engine.TestSource;
import org.junit.platform.engine.discovery.DiscoverySelectors;
import org.junit.platform.engine.support.descriptor.ClassSource;
import org.junit.platform.engine.support.descriptor.MethodSource;
import org.junit.platform.launcher.Launcher;
import org.junit.platform.launcher.LauncherDiscoveryRequest;
import org.junit.platform.launcher.TestExecutionListener;
import org.junit.platform.launcher.TestIdentifier;
import org.junit.platform.launcher.TestPlan;
import org.junit.platform.launcher.core.LauncherDiscoveryRequestBuilder;
import org.junit.platform.launcher.core.LauncherFactory;
import org.opentest4j.AssertionFailedError;
import org.opentest4j.ValueWrapper;

public final class TestRunner {
    private static ServiceLines s_lines;

    // The tests' System.out: what they print, sent as "out" reports a line at a time (or
    // when flushed, or in pieces of kPiece bytes cut between characters).
    private static final class Printed extends OutputStream {
        private static final int kPiece = 64 * 1024;
        private final ByteArrayOutputStream m_buffer = new ByteArrayOutputStream();

        @Override
        public synchronized void write(int b) {
            m_buffer.write(b);
            if (b == '\n' || m_buffer.size() >= kPiece)
                flush();
        }

        @Override
        public synchronized void write(byte[] bytes, int offset, int length) {
            m_buffer.write(bytes, offset, length);
            for (int i = offset; i < offset + length; ++i) {
                if (bytes[i] == '\n') {
                    flush();
                    return;
                }
            }
            if (m_buffer.size() >= kPiece)
                flush();
        }

        @Override
        public synchronized void flush() {
            final byte[] bytes = m_buffer.toByteArray();
            if (bytes.length == 0)
                return;
            // A character cut in two waits for the rest of it.
            int end = bytes.length;
            int start = end - 1;
            while (start > 0 && end - start < 4 && (bytes[start] & 0xC0) == 0x80)
                --start;
            final int lead = bytes[start] & 0xff;
            final int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (end - start < need)
                end = start;
            if (end == 0)
                return;
            Send("out", new String(bytes, 0, end, StandardCharsets.UTF_8));
            m_buffer.reset();
            m_buffer.write(bytes, end, bytes.length - end);
        }
    }

    static void Send(Object... fields) {
        s_lines.Send(fields);
    }

    private static String ClassOf(TestIdentifier id) {
        final Optional<TestSource> source = id.getSource();
        if (source.isPresent() && source.get() instanceof MethodSource)
            return ((MethodSource) source.get()).getClassName();
        if (source.isPresent() && source.get() instanceof ClassSource)
            return ((ClassSource) source.get()).getClassName();
        return "";
    }

    private static String MethodOf(TestIdentifier id) {
        final Optional<TestSource> source = id.getSource();
        if (source.isPresent() && source.get() instanceof MethodSource)
            return ((MethodSource) source.get()).getMethodName();
        return "";
    }

    private static String ParametersOf(TestIdentifier id) {
        final Optional<TestSource> source = id.getSource();
        if (source.isPresent() && source.get() instanceof MethodSource)
            return ((MethodSource) source.get()).getMethodParameterTypes();
        return "";
    }

    private static String Value(ValueWrapper value) {
        return value == null ? "" : value.getStringRepresentation();
    }

    public static void main(String[] args) {
        s_lines = new ServiceLines(new java.io.FileOutputStream(java.io.FileDescriptor.out));
        // What the tests print is theirs, not a report.
        final PrintStream printed = new PrintStream(new Printed(), true, StandardCharsets.UTF_8);
        System.setOut(printed);
        final List<DiscoverySelector> selectors = new ArrayList<>();
        for (int i = 0; i + 1 < args.length; i += 2) {
            switch (args[i]) {
            case "--classes":
                selectors.addAll(DiscoverySelectors.selectClasspathRoots(
                    Collections.singleton(Paths.get(args[i + 1]))));
                break;
            case "--class": selectors.add(DiscoverySelectors.selectClass(args[i + 1])); break;
            case "--method": selectors.add(DiscoverySelectors.selectMethod(args[i + 1])); break;
            default: System.err.println("unknown argument " + args[i]);
            }
        }
        final LauncherDiscoveryRequest request =
            LauncherDiscoveryRequestBuilder.request().selectors(selectors).build();
        final Launcher launcher = LauncherFactory.create();
        final Map<String, Long> started = new HashMap<>();
        final int[] counts = new int[2];
        launcher.execute(request, new TestExecutionListener() {
            private TestPlan m_plan;

            @Override
            public void testPlanExecutionStarted(TestPlan plan) {
                m_plan = plan;
            }

            private String Parent(TestIdentifier id) {
                return id.getParentId().orElse("");
            }

            @Override
            public void executionStarted(TestIdentifier id) {
                if (ClassOf(id).isEmpty())
                    return; // the engine itself
                started.put(id.getUniqueId(), System.nanoTime());
                if (id.isTest())
                    ++counts[0];
                Send("started", id.getUniqueId(), Parent(id), ClassOf(id), MethodOf(id),
                     id.getDisplayName(), id.isTest() ? "test" : "container", ParametersOf(id));
            }

            @Override
            public void executionSkipped(TestIdentifier id, String reason) {
                if (ClassOf(id).isEmpty())
                    return;
                Send("skipped", id.getUniqueId(), Parent(id), ClassOf(id), MethodOf(id),
                     id.getDisplayName(), reason);
            }

            @Override
            public void executionFinished(TestIdentifier id, TestExecutionResult result) {
                printed.flush();
                final Long start = started.remove(id.getUniqueId());
                if (start == null)
                    return;
                final long millis = (System.nanoTime() - start) / 1000000;
                final String status = result.getStatus() == TestExecutionResult.Status.SUCCESSFUL
                    ? "passed"
                    : result.getStatus() == TestExecutionResult.Status.ABORTED ? "aborted" : "failed";
                final Throwable thrown = result.getThrowable().orElse(null);
                if (thrown == null) {
                    Send("finished", id.getUniqueId(), status, millis, "", "", "", "", "", "", "");
                    return;
                }
                if (result.getStatus() == TestExecutionResult.Status.FAILED)
                    ++counts[1];
                String expected = "", actual = "";
                if (thrown instanceof AssertionFailedError) {
                    final AssertionFailedError failure = (AssertionFailedError) thrown;
                    if (failure.isExpectedDefined())
                        expected = Value(failure.getExpected());
                    if (failure.isActualDefined())
                        actual = Value(failure.getActual());
                }
                final StringWriter stack = new StringWriter();
                thrown.printStackTrace(new PrintWriter(stack));
                // The failing line: the deepest frame of the test's own class, or of a class
                // that is no part of JUnit or the JDK.
                String file = "", line = "";
                final String testClass = ClassOf(id);
                StackTraceElement own = null;
                for (Throwable t = thrown; t != null && own == null; t = t.getCause()) {
                    for (StackTraceElement e : t.getStackTrace()) {
                        if (e.getClassName().equals(testClass)
                            || e.getClassName().startsWith(testClass + "$")) {
                            own = e;
                            break;
                        }
                    }
                }
                if (own != null && own.getFileName() != null) {
                    final String name = own.getClassName();
                    final int dot = name.lastIndexOf('.');
                    file = (dot < 0 ? "" : name.substring(0, dot).replace('.', '/') + "/")
                        + own.getFileName();
                    line = String.valueOf(own.getLineNumber());
                }
                Send("finished", id.getUniqueId(), status, millis, thrown.getMessage(), expected,
                     actual, thrown.getClass().getName(), stack.toString(), file, line);
            }
        });
        printed.flush();
        Send("done", counts[0], counts[1]);
        System.exit(0);
    }
}
