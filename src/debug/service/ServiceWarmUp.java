/*
 * A debug run of a tiny program of the service's own, made once while Vesk compiles the
 * sources ahead of the user's first run. The first run would otherwise load and start to
 * compile the code of each of its steps (the connection's ownership check, JDI's set-up,
 * the prepare and breakpoint requests, the threads and frames of a stop) while the user
 * waits: here it goes through the same steps on a listening socket of its own, its
 * connection checked to be its program's. A failure only means that the first run loads what it needs itself.
 */

import com.sun.jdi.Bootstrap;
import com.sun.jdi.LocalVariable;
import com.sun.jdi.Location;
import com.sun.jdi.ReferenceType;
import com.sun.jdi.StackFrame;
import com.sun.jdi.ThreadReference;
import com.sun.jdi.VirtualMachine;
import com.sun.jdi.event.BreakpointEvent;
import com.sun.jdi.event.ClassPrepareEvent;
import com.sun.jdi.event.Event;
import com.sun.jdi.event.EventSet;
import com.sun.jdi.event.VMDeathEvent;
import com.sun.jdi.event.VMDisconnectEvent;
import com.sun.jdi.event.VMStartEvent;
import com.sun.jdi.request.BreakpointRequest;
import com.sun.jdi.request.ClassPrepareRequest;
import com.sun.jdi.request.EventRequest;
import com.sun.jdi.request.EventRequestManager;

import java.net.ServerSocket;
import java.nio.file.Paths;

final class ServiceWarmUp {
    private static final int kDeadlineMs = 30000;

    // The program debugged: a breakpoint on its first line, a local to look at.
    public static final class Program {
        public static void main(String[] args) {
            final int count = args.length;
            System.exit(count);
        }
    }

    private ServiceWarmUp() {}

    static void Run() {
        Process program = null;
        VirtualMachine vm = null;
        try (ServerSocket server = ProgramConnection.Listen()) {
            final String java = ProcessHandle.current().info().command().orElse(null);
            if (java == null)
                return;
            final String jar = Paths.get(ServiceWarmUp.class.getProtectionDomain()
                                             .getCodeSource().getLocation().toURI())
                                   .toString();
            program = new ProcessBuilder(java, "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC",
                                         "-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,"
                                             + "address=127.0.0.1:" + server.getLocalPort(),
                                         "-cp", jar, Program.class.getName())
                          .redirectInput(ProcessBuilder.Redirect.PIPE)
                          .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                          .redirectError(ProcessBuilder.Redirect.DISCARD)
                          .start();
            server.setSoTimeout(kDeadlineMs);
            vm = Bootstrap.virtualMachineManager().createVirtualMachine(ProgramConnection.Accept(
                server, ProgramConnection.Process(program.pid()), text -> {}));
            Debug(vm);
        } catch (Exception e) {
            // the first run pays for it
        } finally {
            if (vm != null) {
                try {
                    vm.dispose();
                } catch (Exception e) {
                    // gone already
                }
            }
            if (program != null)
                program.destroy();
        }
    }

    private static void Debug(VirtualMachine vm) throws Exception {
        final EventRequestManager erm = vm.eventRequestManager();
        while (true) {
            final EventSet events = vm.eventQueue().remove(kDeadlineMs);
            if (events == null)
                return;
            for (Event event : events) {
                if (event instanceof VMStartEvent) {
                    final ClassPrepareRequest prepare = erm.createClassPrepareRequest();
                    prepare.addSourceNameFilter("ServiceWarmUp.java");
                    prepare.setSuspendPolicy(EventRequest.SUSPEND_EVENT_THREAD);
                    prepare.enable();
                } else if (event instanceof ClassPrepareEvent) {
                    final ReferenceType type = ((ClassPrepareEvent) event).referenceType();
                    type.sourcePaths(null);
                    final int line = type.methodsByName("main").get(0).location().lineNumber();
                    for (Location location : type.locationsOfLine(line)) {
                        final BreakpointRequest request = erm.createBreakpointRequest(location);
                        request.setSuspendPolicy(EventRequest.SUSPEND_ALL);
                        request.enable();
                    }
                } else if (event instanceof BreakpointEvent) {
                    final ThreadReference stopped = ((BreakpointEvent) event).thread();
                    for (ThreadReference thread : vm.allThreads()) {
                        thread.name();
                        thread.status();
                    }
                    for (StackFrame frame : stopped.frames()) {
                        final Location location = frame.location();
                        location.sourcePath(null);
                        location.method().name();
                        location.declaringType().name();
                    }
                    final StackFrame top = stopped.frame(0);
                    for (LocalVariable local : top.visibleVariables())
                        top.getValue(local);
                } else if (event instanceof VMDeathEvent || event instanceof VMDisconnectEvent) {
                    return;
                }
            }
            events.resume();
        }
    }
}
