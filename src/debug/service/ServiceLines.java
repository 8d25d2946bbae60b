/*
 * The lines Vesk's Java services speak with Vesk (the debugger's service and the test
 * runner): a line each, the fields separated by tabs, a field's backslash, tab, line
 * feed and carriage return escaped as \\ \t \n \r. Written in UTF-8, each line whole and
 * flushed, from any thread.
 */

import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

final class ServiceLines {
    private final PrintStream m_out;

    ServiceLines(OutputStream out) {
        m_out = new PrintStream(out, false, StandardCharsets.UTF_8);
    }

    static String Escape(String text) {
        if (text == null)
            return "";
        final StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ++i) {
            final char c = text.charAt(i);
            switch (c) {
            case '\\': out.append("\\\\"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            default: out.append(c);
            }
        }
        return out.toString();
    }

    static String[] Split(String line) {
        final List<String> fields = new ArrayList<>();
        StringBuilder field = new StringBuilder();
        for (int i = 0; i < line.length(); ++i) {
            final char c = line.charAt(i);
            if (c == '\t') {
                fields.add(field.toString());
                field = new StringBuilder();
            } else if (c == '\\' && i + 1 < line.length()) {
                final char n = line.charAt(++i);
                field.append(n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n);
            } else {
                field.append(c);
            }
        }
        fields.add(field.toString());
        return fields.toArray(new String[0]);
    }

    // One line of the fields (null is an empty field).
    void Send(Object... fields) {
        final StringBuilder line = new StringBuilder();
        for (int i = 0; i < fields.length; ++i) {
            if (i > 0)
                line.append('\t');
            line.append(Escape(fields[i] == null ? "" : String.valueOf(fields[i])));
        }
        line.append('\n');
        synchronized (m_out) {
            m_out.print(line);
            m_out.flush();
        }
    }
}
