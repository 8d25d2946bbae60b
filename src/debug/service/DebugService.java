/*
 * Vesk's debugger: a small JVM that debugs one program through the JDK's own debugging
 * interface (jdk.jdi). Vesk starts the program itself, with the JDWP agent told to
 * connect to the address this service listens on: the loopback interface and a port the
 * system picks, for the program's connection only (ProgramConnection).
 *
 * Started with the argument "ahead" (ahead of a run, while the sources compile), it first
 * debugs a program of its own once (ServiceWarmUp) before it says "ready".
 *
 * It speaks over its standard input and output only, a line each, the fields separated
 * by tabs; a field escapes backslash, tab, line feed and carriage return as \\ \t \n \r.
 * Requests (Vesk to the service):
 *   listen                          -> listening <host:port>; the program's connection
 *                                      is taken from then on (the address may be known
 *                                      from "ready": the program can be started at once)
 *   owner <peer port> <0|1>         the answer to "connecting": 1 when the program's
 *                                      process holds the peer socket
 *   break <id> <source> <line> <condition> <hits>   (source: the path from the source root,
 *                                      pkg/Name.java; condition may be empty; hits 0: none)
 *   clear <id>
 *   exceptions <0|1>                the program stops on an exception nothing catches
 *   resume | step <over|into|out> | runto <source> <line> | pause
 *   frames                          -> frame <index> <class> <method> <source> <line> ..., end
 *   thread <thread id>              the thread whose frames and variables are shown from
 *                                      now on (until the program runs): its frames, end
 *   vars <frame>                    -> var ... lines of the frame's variables, end
 *   expand <object id>              -> var ... lines of an object's fields or an array's items, end
 *   tostring <object id>            -> string <object id> <text>  (or error <text>)
 *   stop                            the program ends
 * Events (the service to Vesk):
 *   ready <host:port>               what the first run needs is loaded (once, at the start),
 *                                      and where the program will connect (empty: ask
 *                                      with listen)
 *   connecting <peer port> <our port>  a connection came: does the program hold its
 *                                      other end? Nothing is written to it before the
 *                                      answer, and it is closed on a 0
 *   connected
 *   refused <text>                  a connection that was not the program's was closed
 *   breakpoint <id> <verified|pending|invalid> <line> <note>
 *   stopped <breakpoint|step|exception|pause> <source> <line> <detail> <thread id>,
 *      then the stopped thread's frames as for "frames", then end; then at once
 *      threads, a line for each of the program's threads (the stopped one's name too),
 *      thread <thread id> <name> <state> <1: the stopped thread, else 0>, then end
 *      (the stop's line and frames are shown while the threads are asked for)
 *   condition <id> <text>           a condition that could not be worked out (the program stops)
 *   ended
 *   error <text>
 * A var line: var <object id or 0> <name> <type> <value> <0|1 expandable>
 * It ends when its input ends.
 */

import com.sun.jdi.AbsentInformationException;
import com.sun.jdi.ArrayReference;
import com.sun.jdi.BooleanValue;
import com.sun.jdi.Bootstrap;
import com.sun.jdi.CharValue;
import com.sun.jdi.ClassNotLoadedException;
import com.sun.jdi.ClassType;
import com.sun.jdi.Field;
import com.sun.jdi.IncompatibleThreadStateException;
import com.sun.jdi.LocalVariable;
import com.sun.jdi.Location;
import com.sun.jdi.Method;
import com.sun.jdi.ObjectReference;
import com.sun.jdi.PrimitiveValue;
import com.sun.jdi.ReferenceType;
import com.sun.jdi.StackFrame;
import com.sun.jdi.StringReference;
import com.sun.jdi.ThreadReference;
import com.sun.jdi.Value;
import com.sun.jdi.VirtualMachine;
import com.sun.jdi.event.BreakpointEvent;
import com.sun.jdi.event.ClassPrepareEvent;
import com.sun.jdi.event.Event;
import com.sun.jdi.event.EventSet;
import com.sun.jdi.event.ExceptionEvent;
import com.sun.jdi.event.LocatableEvent;
import com.sun.jdi.event.StepEvent;
import com.sun.jdi.event.VMDeathEvent;
import com.sun.jdi.event.VMDisconnectEvent;
import com.sun.jdi.event.VMStartEvent;
import com.sun.jdi.request.BreakpointRequest;
import com.sun.jdi.request.ClassPrepareRequest;
import com.sun.jdi.request.EventRequest;
import com.sun.jdi.request.EventRequestManager;
import com.sun.jdi.request.ExceptionRequest;
import com.sun.jdi.request.StepRequest;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class DebugService {
    private static final String[] kLibraryPackages = {"java.*", "javax.*", "jdk.*", "sun.*",
                                                      "com.sun.*"};
    private static final int kMaxItems = 1000;
    private static final int kMaxText = 10000;

    private final ServiceLines m_lines = new ServiceLines(System.out);
    private final Object m_lock = new Object();
    private VirtualMachine m_vm;
    private ServerSocket m_server;
    private ServerSocket m_readyServer; // opened ahead, for the first listen
    // Vesk's word on whose each connection is: only the program's is taken.
    private final OwnerAsked m_owner = new OwnerAsked();

    private static final class Breakpoint {
        int id;
        String source;
        int line;
        String condition;
        int hits;
        final List<BreakpointRequest> requests = new ArrayList<>();
        boolean bTemporary;
    }

    private final Map<Integer, Breakpoint> m_breakpoints = new LinkedHashMap<>();
    // The class prepare requests, one for each source file name that has breakpoints:
    // each class prepared from such a file is met once, whatever the breakpoints in it.
    private final Map<String, ClassPrepareRequest> m_prepares = new HashMap<>();
    // The sources of the classes met by those requests.
    private final Map<ReferenceType, String> m_sources = new HashMap<>();
    private boolean m_bUncaught;
    private ExceptionRequest m_exceptionRequest;
    private ThreadReference m_stoppedThread; // null while the program runs
    private ThreadReference m_shownThread; // whose frames and variables are asked for
    private final Map<Long, ObjectReference> m_objects = new HashMap<>();
    private int m_nNextTemporary = -1;

    public static void main(String[] args) throws Exception {
        final DebugService service = new DebugService();
        // Vesk may start the service ahead of a run (while the sources compile), and then
        // says "ahead": what the first run needs is loaded meanwhile, the socket the
        // program connects to is opened, and "ready" says when all that is done.
        final boolean bAhead = args.length > 0 && args[0].equals("ahead");
        final Thread warm = new Thread(() -> {
            Bootstrap.virtualMachineManager();
            String address = "";
            try {
                final ServerSocket server = ProgramConnection.Listen();
                synchronized (service.m_lock) {
                    if (service.m_server == null) {
                        service.m_readyServer = server;
                        address = "127.0.0.1:" + server.getLocalPort();
                    } else {
                        server.close();
                    }
                }
            } catch (IOException e) {
                // the listen of the run will say why
            }
            if (bAhead)
                ServiceWarmUp.Run();
            service.Send("ready", address);
        }, "warm");
        warm.setDaemon(true);
        warm.start();
        service.Run();
    }

    private void Run() throws IOException {
        final BufferedReader in =
            new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String line;
        while ((line = in.readLine()) != null) {
            final String[] fields = ServiceLines.Split(line);
            // A query's answer always ends with "end", also when it failed.
            final boolean bQuery = fields[0].equals("frames") || fields[0].equals("thread")
                || fields[0].equals("vars")
                || fields[0].equals("expand") || fields[0].equals("tostring");
            synchronized (m_lock) {
                try {
                    Handle(fields);
                } catch (Exception e) {
                    Send("error", fields[0] + ": " + (e.getMessage() == null ? e : e.getMessage()));
                }
                if (bQuery)
                    Send("end");
            }
        }
        m_owner.Abandon();
        synchronized (m_lock) {
            if (m_vm != null) {
                try {
                    m_vm.exit(1);
                } catch (Exception e) {
                    // already gone
                }
            }
        }
        System.exit(0);
    }

    // ---- the protocol ----

    private void Send(Object... fields) {
        m_lines.Send(fields);
    }

    private void Handle(String[] f) throws Exception {
        switch (f[0]) {
        case "listen": Listen(); break;
        case "owner": m_owner.Answer(Integer.parseInt(f[1]), f[2].equals("1")); break;
        case "break": {
            final Breakpoint bp = new Breakpoint();
            bp.id = Integer.parseInt(f[1]);
            bp.source = f[2];
            bp.line = Integer.parseInt(f[3]);
            bp.condition = f.length > 4 ? f[4].trim() : "";
            bp.hits = f.length > 5 && !f[5].isEmpty() ? Integer.parseInt(f[5]) : 0;
            Clear(bp.id);
            m_breakpoints.put(bp.id, bp);
            Install(bp);
            break;
        }
        case "clear": Clear(Integer.parseInt(f[1])); break;
        case "exceptions":
            m_bUncaught = f[1].equals("1");
            InstallExceptions();
            break;
        case "resume": Resume(); break;
        case "step": Step(f[1]); break;
        case "runto": RunTo(f[1], Integer.parseInt(f[2])); break;
        case "pause": Pause(); break;
        case "frames": SendFrames(); break;
        case "thread": ShowThread(Long.parseLong(f[1])); break;
        case "vars": SendVariables(Integer.parseInt(f[1])); break;
        case "expand": SendChildren(Long.parseLong(f[1])); break;
        case "tostring": SendToString(Long.parseLong(f[1])); break;
        case "stop":
            if (m_vm != null)
                m_vm.exit(1);
            break;
        default: Send("error", "unknown request " + f[0]);
        }
    }

    // ---- the connection ----

    private void Listen() throws Exception {
        if (m_server != null) {
            Send("error", "already listening");
            return;
        }
        m_server = m_readyServer != null ? m_readyServer : ProgramConnection.Listen();
        m_readyServer = null;
        Send("listening", "127.0.0.1:" + m_server.getLocalPort());
        final ServerSocket server = m_server;
        final Thread accept = new Thread(() -> Accept(server), "accept");
        accept.setDaemon(true);
        accept.start();
    }

    private void Accept(ServerSocket server) {
        VirtualMachine vm;
        try {
            final ProgramConnection connection =
                ProgramConnection.Accept(server, m_owner, text -> Send("refused", text));
            vm = Bootstrap.virtualMachineManager().createVirtualMachine(connection);
        } catch (Exception e) {
            Send("error", "no program connected: " + e.getMessage());
            return;
        }
        synchronized (m_lock) {
            m_vm = vm;
        }
        Send("connected");
        EventLoop(vm);
    }

    // Asks Vesk whose a connection is, and waits for the answer.
    private final class OwnerAsked implements ProgramConnection.Owner {
        private int m_nPort = -1;
        private Boolean m_answer;
        private boolean m_bGone;

        @Override
        public boolean IsProgram(java.net.Socket socket) {
            synchronized (this) {
                m_nPort = socket.getPort();
                m_answer = null;
            }
            Send("connecting", socket.getPort(), socket.getLocalPort());
            synchronized (this) {
                while (m_answer == null && !m_bGone) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        return false;
                    }
                }
                return m_answer != null && m_answer;
            }
        }

        // An answer for a connection that is no longer asked about is dropped.
        synchronized void Answer(int nPort, boolean bProgram) {
            if (nPort == m_nPort && m_answer == null) {
                m_answer = bProgram;
                notifyAll();
            }
        }

        // No answer will come (the service's input ended).
        synchronized void Abandon() {
            m_bGone = true;
            notifyAll();
        }
    }

    private void EventLoop(VirtualMachine vm) {
        try {
            while (true) {
                final EventSet events = vm.eventQueue().remove();
                boolean bResume = true;
                synchronized (m_lock) {
                    for (Event event : events) {
                        if (event instanceof VMStartEvent) {
                            OnStart();
                        } else if (event instanceof ClassPrepareEvent) {
                            final ClassPrepareEvent prepared = (ClassPrepareEvent) event;
                            OnPrepare(prepared.referenceType(), prepared.request());
                        } else if (event instanceof BreakpointEvent) {
                            bResume &= !OnBreakpoint((BreakpointEvent) event);
                        } else if (event instanceof StepEvent) {
                            OnStopped("step", (LocatableEvent) event, "");
                            bResume = false;
                        } else if (event instanceof ExceptionEvent) {
                            final ExceptionEvent e = (ExceptionEvent) event;
                            OnStopped("exception", e, e.exception().referenceType().name());
                            bResume = false;
                        } else if (event instanceof VMDeathEvent
                                   || event instanceof VMDisconnectEvent) {
                            m_vm = null;
                            m_stoppedThread = null;
                            Send("ended");
                            return;
                        }
                    }
                    if (bResume)
                        events.resume();
                }
            }
        } catch (InterruptedException | com.sun.jdi.VMDisconnectedException e) {
            synchronized (m_lock) {
                m_vm = null;
                m_stoppedThread = null;
            }
            Send("ended");
        }
    }

    private void OnStart() {
        // Nothing of the program's own is loaded yet: its classes are met as they are
        // prepared, without a walk of the JDK's classes for each breakpoint.
        for (Breakpoint bp : m_breakpoints.values())
            Install(bp, false);
        InstallExceptions();
    }

    // ---- breakpoints ----

    private static String FileName(String source) {
        final int slash = source.lastIndexOf('/');
        return slash < 0 ? source : source.substring(slash + 1);
    }

    // Whether class type is in the package of source (pkg/Name.java), its folder.
    private static boolean IsInPackageOf(ReferenceType type, String source) {
        final int slash = source.lastIndexOf('/');
        final String folder = slash < 0 ? "" : source.substring(0, slash).replace('/', '.');
        final String name = type.name();
        final int dot = name.lastIndexOf('.');
        return (dot < 0 ? "" : name.substring(0, dot)).equals(folder);
    }

    // Whether class type was compiled from source (pkg/Name.java). Its package is the
    // source's folder: that is asked first, as asking the program for a class's source
    // costs a round trip, and a fresh program has hundreds of the JDK's classes loaded.
    private static boolean IsFrom(ReferenceType type, String source) {
        if (!IsInPackageOf(type, source))
            return false;
        try {
            for (String path : type.sourcePaths(null)) {
                if (path.replace('\\', '/').equals(source))
                    return true;
            }
        } catch (AbsentInformationException e) {
            return false;
        }
        return false;
    }

    private void Install(Breakpoint bp) {
        Install(bp, true);
    }

    // bLoaded: the classes already loaded are looked at too.
    private void Install(Breakpoint bp, boolean bLoaded) {
        if (m_vm == null)
            return;
        final String file = FileName(bp.source);
        if (!m_prepares.containsKey(file)) {
            final ClassPrepareRequest prepare = m_vm.eventRequestManager().createClassPrepareRequest();
            prepare.addSourceNameFilter(file);
            prepare.setSuspendPolicy(EventRequest.SUSPEND_EVENT_THREAD);
            prepare.enable();
            m_prepares.put(file, prepare);
        }
        if (!bLoaded) {
            if (!bp.bTemporary)
                Send("breakpoint", bp.id, "pending", bp.line, "");
            return;
        }
        for (ReferenceType type : m_vm.allClasses()) {
            if (type.isPrepared() && IsFrom(type, bp.source))
                InstallIn(bp, type);
        }
        Report(bp);
    }

    private void InstallIn(Breakpoint bp, ReferenceType type) {
        List<Location> locations;
        try {
            locations = type.locationsOfLine(bp.line);
        } catch (AbsentInformationException e) {
            return;
        }
        final EventRequestManager erm = m_vm.eventRequestManager();
        for (Location location : locations) {
            // One request for each method with code on the line (a lambda's body, say).
            boolean bHave = false;
            for (BreakpointRequest r : bp.requests)
                bHave |= r.location().method().equals(location.method());
            if (bHave)
                continue;
            final BreakpointRequest request = erm.createBreakpointRequest(location);
            request.setSuspendPolicy(EventRequest.SUSPEND_ALL);
            if (bp.hits > 0)
                request.addCountFilter(bp.hits);
            request.putProperty("breakpoint", bp);
            request.enable();
            bp.requests.add(request);
        }
    }

    private void Report(Breakpoint bp) {
        if (bp.bTemporary)
            return;
        if (!bp.requests.isEmpty()) {
            Send("breakpoint", bp.id, "verified", bp.requests.get(0).location().lineNumber(), "");
            return;
        }
        // A class of the file is loaded and has no code on the line: it never stops.
        for (ReferenceType type : m_vm.allClasses()) {
            if (type.isPrepared() && IsFrom(type, bp.source)) {
                Send("breakpoint", bp.id, "invalid", bp.line, "no code on this line");
                return;
            }
        }
        Send("breakpoint", bp.id, "pending", bp.line, "");
    }

    /*
     * A class of a file with breakpoints is prepared: request is the class prepare
     * request of that file, whose source name filter the class has passed. Its source is
     * then the file in the class's package, without asking the program (two round trips
     * at the program's start, where the first breakpoint waits for them).
     */
    private void OnPrepare(ReferenceType type, EventRequest request) {
        String file = null;
        for (Map.Entry<String, ClassPrepareRequest> prepare : m_prepares.entrySet()) {
            if (prepare.getValue().equals(request))
                file = prepare.getKey();
        }
        for (Breakpoint bp : m_breakpoints.values()) {
            final boolean bFrom = file != null ? FileName(bp.source).equals(file)
                                                     && IsInPackageOf(type, bp.source)
                                               : IsFrom(type, bp.source);
            if (bFrom) {
                m_sources.put(type, bp.source);
                final boolean bWas = !bp.requests.isEmpty();
                InstallIn(bp, type);
                if (!bWas)
                    Report(bp);
            }
        }
    }

    private void Clear(int id) {
        final Breakpoint bp = m_breakpoints.remove(id);
        if (bp == null || m_vm == null)
            return;
        final EventRequestManager erm = m_vm.eventRequestManager();
        erm.deleteEventRequests(bp.requests);
        final String file = FileName(bp.source);
        for (Breakpoint other : m_breakpoints.values()) {
            if (FileName(other.source).equals(file))
                return;
        }
        final ClassPrepareRequest prepare = m_prepares.remove(file);
        if (prepare != null)
            erm.deleteEventRequest(prepare);
    }

    private void InstallExceptions() {
        if (m_vm == null)
            return;
        final EventRequestManager erm = m_vm.eventRequestManager();
        if (m_exceptionRequest != null)
            erm.deleteEventRequest(m_exceptionRequest);
        m_exceptionRequest = null;
        if (!m_bUncaught)
            return;
        m_exceptionRequest = erm.createExceptionRequest(null, false, true);
        m_exceptionRequest.setSuspendPolicy(EventRequest.SUSPEND_ALL);
        m_exceptionRequest.enable();
    }

    // True when the program stops here.
    private boolean OnBreakpoint(BreakpointEvent event) {
        final Breakpoint bp = (Breakpoint) event.request().getProperty("breakpoint");
        if (bp == null)
            return false;
        if (bp.bTemporary) {
            OnStopped("breakpoint", event, "");
            return true;
        }
        if (!bp.condition.isEmpty()) {
            try {
                final StackFrame frame = event.thread().frame(0);
                final Object result = new Condition(bp.condition, frame).Evaluate();
                if (!(result instanceof Boolean))
                    throw new IllegalArgumentException("the condition is not a boolean");
                if (!(Boolean) result)
                    return false;
            } catch (Exception e) {
                Send("condition", bp.id, e.getMessage() == null ? e.toString() : e.getMessage());
            }
        }
        OnStopped("breakpoint", event, String.valueOf(bp.id));
        return true;
    }

    private void OnStopped(String reason, LocatableEvent event, String detail) {
        DeleteTemporary();
        DeleteSteps();
        m_stoppedThread = event.thread();
        final Location location = event.location();
        SendStop(reason, location.lineNumber(), SourcePath(location), detail);
    }

    // The stop's line and the stopped thread's frames, then the program's threads with
    // their names: a round trip to the program for each thread's name and state, which
    // the marked line need not wait for.
    private void SendStop(String reason, int line, String source, String detail) {
        m_shownThread = m_stoppedThread;
        Send("stopped", reason, source, line, detail,
             m_stoppedThread == null ? 0 : m_stoppedThread.uniqueID());
        SendFrames();
        Send("end");
        Send("threads");
        for (ThreadReference thread : m_vm.allThreads()) {
            Send("thread", thread.uniqueID(), thread.name(), ThreadState(thread),
                 thread.equals(m_stoppedThread) ? 1 : 0);
        }
        Send("end");
    }

    private static String ThreadState(ThreadReference thread) {
        switch (thread.status()) {
        case ThreadReference.THREAD_STATUS_SLEEPING: return "sleeping";
        case ThreadReference.THREAD_STATUS_MONITOR: return "waiting for a lock";
        case ThreadReference.THREAD_STATUS_WAIT: return "waiting";
        case ThreadReference.THREAD_STATUS_NOT_STARTED: return "not started";
        case ThreadReference.THREAD_STATUS_ZOMBIE: return "ended";
        default: return "running";
        }
    }

    // Another thread's frames for the Call Stack; its variables are asked for after.
    private void ShowThread(long id) {
        if (m_vm == null || m_stoppedThread == null)
            throw new IllegalStateException("the program is not stopped");
        for (ThreadReference thread : m_vm.allThreads()) {
            if (thread.uniqueID() == id) {
                m_shownThread = thread;
                SendFrames();
                return;
            }
        }
        throw new IllegalStateException("no such thread");
    }

    private String SourcePath(Location location) {
        final String known = m_sources.get(location.declaringType());
        if (known != null)
            return known;
        try {
            return location.sourcePath(null).replace('\\', '/');
        } catch (AbsentInformationException e) {
            return "";
        }
    }

    // ---- running on ----

    private void Resume() {
        if (m_vm == null || m_stoppedThread == null)
            return;
        Forget();
        m_vm.resume();
    }

    private void Forget() {
        m_stoppedThread = null;
        m_shownThread = null;
        for (ObjectReference object : m_objects.values()) {
            try {
                object.enableCollection();
            } catch (Exception e) {
                // collected or gone with the program
            }
        }
        m_objects.clear();
    }

    private void DeleteSteps() {
        if (m_vm == null)
            return;
        final EventRequestManager erm = m_vm.eventRequestManager();
        erm.deleteEventRequests(new ArrayList<>(erm.stepRequests()));
    }

    private void DeleteTemporary() {
        for (Breakpoint bp : new ArrayList<>(m_breakpoints.values())) {
            if (bp.bTemporary)
                Clear(bp.id);
        }
    }

    private void Step(String how) {
        if (m_vm == null || m_stoppedThread == null)
            return;
        DeleteSteps();
        final int depth = how.equals("into") ? StepRequest.STEP_INTO
                          : how.equals("out") ? StepRequest.STEP_OUT
                                              : StepRequest.STEP_OVER;
        final StepRequest request = m_vm.eventRequestManager().createStepRequest(
            m_stoppedThread, StepRequest.STEP_LINE, depth);
        for (String pattern : kLibraryPackages)
            request.addClassExclusionFilter(pattern);
        request.addCountFilter(1);
        request.setSuspendPolicy(EventRequest.SUSPEND_ALL);
        request.enable();
        Resume();
    }

    private void RunTo(String source, int line) {
        if (m_vm == null || m_stoppedThread == null)
            return;
        final Breakpoint bp = new Breakpoint();
        bp.id = m_nNextTemporary--;
        bp.source = source;
        bp.line = line;
        bp.condition = "";
        bp.bTemporary = true;
        m_breakpoints.put(bp.id, bp);
        Install(bp);
        Resume();
    }

    private void Pause() {
        if (m_vm == null || m_stoppedThread != null)
            return;
        m_vm.suspend();
        for (ThreadReference thread : m_vm.allThreads()) {
            if (thread.name().equals("main")) {
                m_stoppedThread = thread;
                try {
                    if (thread.frameCount() > 0) {
                        final Location location = thread.frame(0).location();
                        SendStop("pause", location.lineNumber(), SourcePath(location), "");
                        return;
                    }
                } catch (IncompatibleThreadStateException e) {
                    // not suspended after all
                }
            }
        }
        m_stoppedThread = m_vm.allThreads().isEmpty() ? null : m_vm.allThreads().get(0);
        SendStop("pause", 0, "", "");
    }

    // ---- what a stopped program shows ----

    private StackFrame Frame(int index) throws IncompatibleThreadStateException {
        if (m_shownThread == null)
            throw new IllegalStateException("the program is not stopped");
        return m_shownThread.frame(index);
    }

    private void SendFrames() {
        if (m_shownThread != null) {
            try {
                final List<StackFrame> frames = m_shownThread.frames();
                for (int i = 0; i < frames.size(); ++i) {
                    final Location location = frames.get(i).location();
                    Send("frame", i, location.declaringType().name(), location.method().name(),
                         SourcePath(location), location.lineNumber());
                }
            } catch (IncompatibleThreadStateException e) {
                Send("error", "the thread is not stopped");
            }
        }
    }

    private void SendVariables(int index) throws Exception {
        final StackFrame frame = Frame(index);
        final ObjectReference self = frame.thisObject();
        if (self != null)
            SendValue("this", self.referenceType().name(), self);
        try {
            for (LocalVariable local : frame.visibleVariables())
                SendValue(local.name(), local.typeName(), frame.getValue(local));
        } catch (AbsentInformationException e) {
            // Compiled without -g: the arguments only, without their names.
            int i = 0;
            for (Value value : frame.getArgumentValues())
                SendValue("arg" + i++, value == null ? "" : value.type().name(), value);
        }
        if (self == null) {
            final ReferenceType type = frame.location().declaringType();
            for (Field field : type.allFields()) {
                if (field.isStatic())
                    SendValue(field.name(), field.typeName(), type.getValue(field));
            }
        }
    }

    private void SendChildren(long id) {
        final ObjectReference object = m_objects.get(id);
        if (object instanceof ArrayReference) {
            final ArrayReference array = (ArrayReference) object;
            final int count = Math.min(array.length(), kMaxItems);
            final String type = array.referenceType().name();
            final String itemType = type.substring(0, type.length() - 2);
            if (count > 0) {
                final List<Value> values = array.getValues(0, count);
                for (int i = 0; i < count; ++i)
                    SendValue("[" + i + "]", itemType, values.get(i));
            }
            if (array.length() > count)
                Send("var", 0, "...", "", (array.length() - count) + " more", 0);
        } else if (object != null) {
            final ReferenceType type = object.referenceType();
            for (Field field : type.allFields()) {
                if (!field.isStatic())
                    SendValue(field.name(), field.typeName(), object.getValue(field));
            }
        }
    }

    private void SendToString(long id) throws Exception {
        final ObjectReference object = m_objects.get(id);
        if (object == null || m_stoppedThread == null) {
            Send("error", "the object is no longer there");
            return;
        }
        final List<Method> methods = object.referenceType() instanceof ClassType
            ? ((ClassType) object.referenceType()).methodsByName("toString", "()Ljava/lang/String;")
            : List.of();
        if (methods.isEmpty()) {
            Send("error", "no toString()");
            return;
        }
        final Value result = object.invokeMethod(m_stoppedThread, methods.get(0), List.of(),
                                                 ObjectReference.INVOKE_SINGLE_THREADED);
        Send("string", id, result == null ? "null" : Limit(((StringReference) result).value()));
    }

    private static String Limit(String text) {
        return text.length() > kMaxText ? text.substring(0, kMaxText) + "..." : text;
    }

    private static final String[] kBoxes = {"java.lang.Integer", "java.lang.Long",
        "java.lang.Short", "java.lang.Byte", "java.lang.Character", "java.lang.Boolean",
        "java.lang.Double", "java.lang.Float"};

    static String Quote(String text, char quote) {
        final StringBuilder out = new StringBuilder().append(quote);
        for (int i = 0; i < text.length(); ++i) {
            final char c = text.charAt(i);
            if (c == quote || c == '\\')
                out.append('\\').append(c);
            else if (c == '\n')
                out.append("\\n");
            else if (c == '\t')
                out.append("\\t");
            else if (c == '\r')
                out.append("\\r");
            else if (c < 0x20)
                out.append(String.format("\\u%04x", (int) c));
            else
                out.append(c);
        }
        return out.append(quote).toString();
    }

    private String Display(Value value) {
        if (value == null)
            return "null";
        if (value instanceof CharValue)
            return Quote(String.valueOf(((CharValue) value).value()), '\'');
        if (value instanceof PrimitiveValue)
            return value.toString();
        if (value instanceof StringReference)
            return Quote(Limit(((StringReference) value).value()), '"');
        final ObjectReference object = (ObjectReference) value;
        final String type = object.referenceType().name();
        for (String box : kBoxes) {
            if (box.equals(type)) {
                final Field field = object.referenceType().fieldByName("value");
                return field == null ? type : Display(object.getValue(field));
            }
        }
        if (object instanceof ArrayReference) {
            final int length = ((ArrayReference) object).length();
            return ShortName(type.substring(0, type.length() - 1)) + length + "] (id=" + object.uniqueID()
                + ")";
        }
        return ShortName(type) + " (id=" + object.uniqueID() + ")";
    }

    private static String ShortName(String type) {
        return type.substring(type.lastIndexOf('.') + 1);
    }

    private void SendValue(String name, String type, Value value) {
        long id = 0;
        boolean bExpandable = false;
        if (value instanceof ObjectReference && !(value instanceof StringReference)) {
            final ObjectReference object = (ObjectReference) value;
            final String valueType = object.referenceType().name();
            boolean bBox = false;
            for (String box : kBoxes)
                bBox |= box.equals(valueType);
            id = object.uniqueID();
            if (!m_objects.containsKey(id)) {
                try {
                    object.disableCollection();
                } catch (Exception e) {
                    // already collected
                }
                m_objects.put(id, object);
            }
            bExpandable = !bBox
                && (!(object instanceof ArrayReference) || ((ArrayReference) object).length() > 0)
                && (object instanceof ArrayReference || HasInstanceFields(object.referenceType()));
            if (!type.equals(valueType) && !(object instanceof ArrayReference))
                type = type + " (" + valueType + ")";
        } else if (value instanceof StringReference) {
            id = ((ObjectReference) value).uniqueID();
            m_objects.putIfAbsent(id, (ObjectReference) value);
        }
        Send("var", id, name, type, Display(value), bExpandable ? 1 : 0);
    }

    private static boolean HasInstanceFields(ReferenceType type) {
        for (Field field : type.allFields()) {
            if (!field.isStatic())
                return true;
        }
        return false;
    }

    // ---- conditions ----

    /*
     * A breakpoint's condition: a Java expression over the frame's locals, this and its
     * fields, with literals (numbers, characters, strings, true, false, null), field and
     * array length access, the unary ! and -, the arithmetic, comparison and equality
     * operators, && and || (both short-circuit) and parentheses. Strings and boxed values
     * compare by their values with == as Java's equals would, which is what a condition
     * typed by a person means. Method calls are not evaluated.
     */
    static final class Condition {
        private final String m_text;
        private final StackFrame m_frame;
        private int m_pos;

        Condition(String text, StackFrame frame) {
            m_text = text;
            m_frame = frame;
        }

        Object Evaluate() throws Exception {
            final Object result = Or();
            Skip();
            if (m_pos < m_text.length())
                throw new IllegalArgumentException("unexpected '" + m_text.substring(m_pos) + "'");
            return result;
        }

        private void Skip() {
            while (m_pos < m_text.length() && Character.isWhitespace(m_text.charAt(m_pos)))
                ++m_pos;
        }

        private boolean Take(String token) {
            Skip();
            if (!m_text.startsWith(token, m_pos))
                return false;
            // "=" is not "==", "<" is not "<=".
            final int end = m_pos + token.length();
            if ((token.equals("<") || token.equals(">") || token.equals("!"))
                && end < m_text.length() && m_text.charAt(end) == '=')
                return false;
            if ((token.equals("&") || token.equals("|")) && end < m_text.length()
                && m_text.charAt(end) == token.charAt(0))
                return false;
            m_pos = end;
            return true;
        }

        private Object Or() throws Exception {
            Object left = And();
            while (Take("||")) {
                if (AsBoolean(left)) {
                    SkipOperand(this::And);
                    left = true;
                } else {
                    left = AsBoolean(And());
                }
            }
            return left;
        }

        private Object And() throws Exception {
            Object left = Equality();
            while (Take("&&")) {
                if (!AsBoolean(left)) {
                    SkipOperand(this::Equality);
                    left = false;
                } else {
                    left = AsBoolean(Equality());
                }
            }
            return left;
        }

        private interface Operand {
            Object Parse() throws Exception;
        }

        // Parses an operand that short-circuit leaves unevaluated. Where working it out
        // fails (a field of null, an index out of bounds) its end is found by the
        // brackets: it reaches to the next && or || outside them.
        private void SkipOperand(Operand operand) throws Exception {
            final int start = m_pos;
            try {
                operand.Parse();
            } catch (RuntimeException e) {
                m_pos = start;
                int depth = 0;
                while (m_pos < m_text.length()) {
                    final char c = m_text.charAt(m_pos);
                    if (c == '(' || c == '[')
                        ++depth;
                    else if ((c == ')' || c == ']') && depth-- == 0)
                        break;
                    else if (depth == 0
                             && (m_text.startsWith("&&", m_pos) || m_text.startsWith("||", m_pos)))
                        break;
                    ++m_pos;
                }
            }
        }

        private Object Equality() throws Exception {
            Object left = Relation();
            while (true) {
                if (Take("==")) {
                    left = AreEqual(left, Relation());
                } else if (Take("!=")) {
                    left = !AreEqual(left, Relation());
                } else {
                    return left;
                }
            }
        }

        private Object Relation() throws Exception {
            Object left = Sum();
            while (true) {
                final String op = Take("<=") ? "<=" : Take(">=") ? ">=" : Take("<") ? "<"
                                  : Take(">") ? ">" : null;
                if (op == null)
                    return left;
                final Object right = Sum();
                final int c = Compare(left, right);
                left = op.equals("<") ? c < 0 : op.equals("<=") ? c <= 0 : op.equals(">") ? c > 0
                                                                                         : c >= 0;
            }
        }

        private Object Sum() throws Exception {
            Object left = Product();
            while (true) {
                if (Take("+")) {
                    final Object right = Product();
                    if (left instanceof String || right instanceof String)
                        left = String.valueOf(left) + right;
                    else
                        left = Arithmetic(left, right, '+');
                } else if (Take("-")) {
                    left = Arithmetic(left, Product(), '-');
                } else {
                    return left;
                }
            }
        }

        private Object Product() throws Exception {
            Object left = Unary();
            while (true) {
                if (Take("*"))
                    left = Arithmetic(left, Unary(), '*');
                else if (Take("/"))
                    left = Arithmetic(left, Unary(), '/');
                else if (Take("%"))
                    left = Arithmetic(left, Unary(), '%');
                else
                    return left;
            }
        }

        private Object Unary() throws Exception {
            if (Take("!"))
                return !AsBoolean(Unary());
            if (Take("-"))
                return Arithmetic(0L, Unary(), '-');
            return Postfix();
        }

        private Object Postfix() throws Exception {
            Object value = Primary();
            while (true) {
                if (Take(".")) {
                    final String name = Name();
                    value = Member(value, name);
                } else if (Take("[")) {
                    final Object index = Or();
                    if (!Take("]"))
                        throw new IllegalArgumentException("']' expected");
                    if (!(value instanceof ArrayReference))
                        throw new IllegalArgumentException("not an array");
                    final ArrayReference array = (ArrayReference) value;
                    final long i = AsLong(index);
                    if (i < 0 || i >= array.length())
                        throw new IllegalArgumentException("index " + i + " out of bounds");
                    value = FromJdi(array.getValue((int) i));
                } else {
                    return value;
                }
            }
        }

        private String Name() {
            Skip();
            final int start = m_pos;
            while (m_pos < m_text.length()
                   && (m_pos == start ? Character.isJavaIdentifierStart(m_text.charAt(m_pos))
                                      : Character.isJavaIdentifierPart(m_text.charAt(m_pos))))
                ++m_pos;
            if (start == m_pos)
                throw new IllegalArgumentException("a name expected at '" + m_text.substring(start)
                                                   + "'");
            return m_text.substring(start, m_pos);
        }

        private Object Primary() throws Exception {
            Skip();
            if (m_pos >= m_text.length())
                throw new IllegalArgumentException("the condition ends too soon");
            final char c = m_text.charAt(m_pos);
            if (Take("(")) {
                final Object value = Or();
                if (!Take(")"))
                    throw new IllegalArgumentException("')' expected");
                return value;
            }
            if (Character.isDigit(c))
                return Number();
            if (c == '"' || c == '\'')
                return Literal(c);
            final String name = Name();
            switch (name) {
            case "true": return true;
            case "false": return false;
            case "null": return null;
            case "this": return m_frame.thisObject();
            default: return Variable(name);
            }
        }

        private Object Number() {
            final int start = m_pos;
            while (m_pos < m_text.length()
                   && (Character.isLetterOrDigit(m_text.charAt(m_pos)) || m_text.charAt(m_pos) == '.'
                       || m_text.charAt(m_pos) == '_'))
                ++m_pos;
            String digits = m_text.substring(start, m_pos).replace("_", "");
            if (digits.contains(".") || (digits.matches(".*[eEdDfF]$") && !digits.startsWith("0x")))
                return Double.parseDouble(digits);
            if (digits.endsWith("L") || digits.endsWith("l"))
                digits = digits.substring(0, digits.length() - 1);
            if (digits.startsWith("0x") || digits.startsWith("0X"))
                return Long.parseLong(digits.substring(2), 16);
            return Long.parseLong(digits);
        }

        private Object Literal(char quote) {
            final StringBuilder out = new StringBuilder();
            ++m_pos;
            while (m_pos < m_text.length() && m_text.charAt(m_pos) != quote) {
                char c = m_text.charAt(m_pos++);
                if (c == '\\' && m_pos < m_text.length()) {
                    c = m_text.charAt(m_pos++);
                    c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
                }
                out.append(c);
            }
            if (m_pos >= m_text.length())
                throw new IllegalArgumentException("the literal is not closed");
            ++m_pos;
            if (quote == '\'') {
                if (out.length() != 1)
                    throw new IllegalArgumentException("a character literal holds one character");
                return out.charAt(0);
            }
            return out.toString();
        }

        private Object Variable(String name) throws Exception {
            try {
                final LocalVariable local = m_frame.visibleVariableByName(name);
                if (local != null)
                    return FromJdi(m_frame.getValue(local));
            } catch (AbsentInformationException e) {
                // no local names: fields only
            }
            final ObjectReference self = m_frame.thisObject();
            if (self != null) {
                final Field field = self.referenceType().fieldByName(name);
                if (field != null)
                    return FromJdi(self.getValue(field));
            }
            final ReferenceType type = m_frame.location().declaringType();
            final Field field = type.fieldByName(name);
            if (field != null && field.isStatic())
                return FromJdi(type.getValue(field));
            throw new IllegalArgumentException("no variable " + name);
        }

        private Object Member(Object value, String name) {
            if (value == null)
                throw new NullPointerException(name + " of null");
            if (value instanceof String && name.equals("length"))
                throw new IllegalArgumentException("calls are not evaluated: length()");
            if (value instanceof ArrayReference && name.equals("length"))
                return (long) ((ArrayReference) value).length();
            if (!(value instanceof ObjectReference))
                throw new IllegalArgumentException("no field " + name + " in a value");
            final ObjectReference object = (ObjectReference) value;
            final Field field = object.referenceType().fieldByName(name);
            if (field == null)
                throw new IllegalArgumentException("no field " + name);
            return FromJdi(field.isStatic() ? object.referenceType().getValue(field)
                                            : object.getValue(field));
        }

        // Java values for what the program holds: numbers as Long or Double, booleans,
        // chars, strings and boxed values as their values, other objects as they are.
        private static Object FromJdi(Value value) {
            if (value == null)
                return null;
            if (value instanceof BooleanValue)
                return ((BooleanValue) value).value();
            if (value instanceof CharValue)
                return ((CharValue) value).value();
            if (value instanceof com.sun.jdi.DoubleValue || value instanceof com.sun.jdi.FloatValue)
                return ((PrimitiveValue) value).doubleValue();
            if (value instanceof PrimitiveValue)
                return ((PrimitiveValue) value).longValue();
            if (value instanceof StringReference)
                return ((StringReference) value).value();
            final ObjectReference object = (ObjectReference) value;
            for (String box : kBoxes) {
                if (box.equals(object.referenceType().name()))
                    return FromJdi(object.getValue(object.referenceType().fieldByName("value")));
            }
            return object;
        }

        private static boolean AsBoolean(Object value) {
            if (!(value instanceof Boolean))
                throw new IllegalArgumentException("a boolean expected, not " + value);
            return (Boolean) value;
        }

        private static boolean IsNumber(Object value) {
            return value instanceof Long || value instanceof Double || value instanceof Character;
        }

        private static long AsLong(Object value) {
            if (value instanceof Character)
                return (Character) value;
            if (value instanceof Long)
                return (Long) value;
            throw new IllegalArgumentException("a whole number expected, not " + value);
        }

        private static double AsDouble(Object value) {
            if (value instanceof Double)
                return (Double) value;
            return AsLong(value);
        }

        private static Object Arithmetic(Object a, Object b, char op) {
            if (!IsNumber(a) || !IsNumber(b))
                throw new IllegalArgumentException("numbers expected for " + op);
            if (a instanceof Double || b instanceof Double) {
                final double x = AsDouble(a), y = AsDouble(b);
                switch (op) {
                case '+': return x + y;
                case '-': return x - y;
                case '*': return x * y;
                case '/': return x / y;
                default: return x % y;
                }
            }
            final long x = AsLong(a), y = AsLong(b);
            if ((op == '/' || op == '%') && y == 0)
                throw new ArithmeticException("division by zero");
            switch (op) {
            case '+': return x + y;
            case '-': return x - y;
            case '*': return x * y;
            case '/': return x / y;
            default: return x % y;
            }
        }

        private static int Compare(Object a, Object b) {
            if (!IsNumber(a) || !IsNumber(b))
                throw new IllegalArgumentException("numbers expected for a comparison");
            if (a instanceof Double || b instanceof Double)
                return Double.compare(AsDouble(a), AsDouble(b));
            return Long.compare(AsLong(a), AsLong(b));
        }

        private static boolean AreEqual(Object a, Object b) {
            if (a == null || b == null)
                return a == b;
            if (IsNumber(a) && IsNumber(b))
                return Compare(a, b) == 0;
            return a.equals(b);
        }
    }
}
