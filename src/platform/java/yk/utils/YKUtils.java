package yk.utils;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The app's Java side as the Linux host plays it.
 *
 * The native side calls the three cpp_action* methods. Every call is recorded
 * (kind, action, argument, data) in a ring of the last RING calls. Answers come
 * from a script of rules (a file given to the host, or rules the tests add):
 *
 *   R action text            cpp_action_retstring(action, ...) returns text
 *   Rnull action             ... returns null
 *   C action result data     a cpp_actionvoid_callback(action, ...) call is answered
 *                            by cppcallback(result, data, action)
 *   V action answer result data
 *                            a cpp_actionvoid(action, ...) call is answered by
 *                            cppcallback(result, data, answer)
 *   E action result data     the Java side sends cppcallback(result, data, action)
 *                            on its own, once
 *
 * Fields are separated by single spaces; data and text are the rest of the line
 * and may be empty; in them "\n", "\t", "\\" and "\\uXXXX" are escapes. Lines
 * starting with '#' and empty lines are ignored.
 *
 * Answers are never delivered inside the call that caused them: they wait in a
 * queue until the engine's thread runs pump(), which calls cppcallback for each
 * on that thread, as the bridge expects.
 *
 * Like the bridge, the class is used from the engine's thread only (so it takes
 * no locks); only deliverOnOtherThread starts another thread, which calls
 * cppcallback and nothing else.
 */
public final class YKUtils {
    private YKUtils() {}

    public static native void cppcallback(int result, String data, int action);

    // --- the calls of the native side -----------------------------------------------------

    public static void cpp_actionvoid(int action, String data) {
        if (recording) record('V', action, 0, data);
        if (!voidRules.isEmpty()) answer(voidRules, action);
    }

    public static void cpp_actionvoid_callback(int action, int argument, String data) {
        if (recording) record('C', action, argument, data);
        if (!callbackRules.isEmpty()) answer(callbackRules, action);
    }

    public static String cpp_action_retstring(int action, String data) {
        if (recording) record('R', action, 0, data);
        if (!nullAnswers.isEmpty() && nullAnswers.contains(action)) return null;
        String text = retAnswers.isEmpty() ? null : retAnswers.get(action);
        return text == null ? "" : text;
    }

    // The peer of the bridge's benchmark: a static call that does nothing.
    public static void emptyCall(int action, String data) {}

    // --- the record -----------------------------------------------------------------------

    private static final int RING = 4096;
    private static final char[] kinds = new char[RING];
    private static final int[] actions = new int[RING];
    private static final int[] arguments = new int[RING];
    private static final String[] datas = new String[RING];
    private static long callTotal = 0;

    private static boolean recording = true;

    /** Off: calls are answered by the rules but not recorded (the benchmark's bare round trip). */
    public static void setRecording(boolean on) { recording = on; }

    private static void record(char kind, int action, int argument, String data) {
        int i = (int) (callTotal % RING);
        kinds[i] = kind;
        actions[i] = action;
        arguments[i] = argument;
        datas[i] = data;
        ++callTotal;
    }

    /** Calls recorded since the last clearCalls (the ring keeps the last RING). */
    public static int callCount() { return (int) Math.min(callTotal, Integer.MAX_VALUE); }

    private static int slot(int index) {
        if (index < 0 || index >= callTotal || callTotal - index > RING) return -1;
        return (int) (index % RING);
    }

    public static char callKind(int index) { int s = slot(index); return s < 0 ? '?' : kinds[s]; }
    public static int callAction(int index) { int s = slot(index); return s < 0 ? 0 : actions[s]; }
    public static int callArgument(int index) { int s = slot(index); return s < 0 ? 0 : arguments[s]; }
    public static String callData(int index) { int s = slot(index); return s < 0 ? null : datas[s]; }

    public static void clearCalls() {
        callTotal = 0;
        java.util.Arrays.fill(datas, null);
    }

    // --- the script -----------------------------------------------------------------------

    private static final class Answer {
        final int result;
        final String data;
        final int action;
        Answer(int result, String data, int action) { this.result = result; this.data = data; this.action = action; }
    }

    private static final Map<Integer, String> retAnswers = new HashMap<>();
    private static final java.util.Set<Integer> nullAnswers = new java.util.HashSet<>();
    private static final Map<Integer, Answer> callbackRules = new HashMap<>();
    private static final Map<Integer, Answer> voidRules = new HashMap<>();
    private static final ArrayDeque<Answer> queue = new ArrayDeque<>();
    private static final int QUEUE_LIMIT = 1024;

    private static void answer(Map<Integer, Answer> rules, int action) {
        Answer a = rules.get(action);
        if (a != null) enqueue(a);
    }

    private static void enqueue(Answer a) {
        if (queue.size() < QUEUE_LIMIT) queue.add(a);
    }

    /** Forgets every rule and every answer still waiting. */
    public static void clearScript() {
        retAnswers.clear();
        nullAnswers.clear();
        callbackRules.clear();
        voidRules.clear();
        queue.clear();
    }

    public static void setRetString(int action, String text) {
        if (text == null) {
            retAnswers.remove(action);
            nullAnswers.add(action);
        } else {
            nullAnswers.remove(action);
            retAnswers.put(action, text);
        }
    }

    public static void setCallbackAnswer(int action, int result, String data) {
        callbackRules.put(action, new Answer(result, data, action));
    }

    public static void setVoidAnswer(int action, int answerAction, int result, String data) {
        voidRules.put(action, new Answer(result, data, answerAction));
    }

    /** An answer or event the Java side sends at the next pump. */
    public static void queueAnswer(int result, String data, int action) {
        enqueue(new Answer(result, data, action));
    }

    /**
     * Reads a script file and adds its rules. Returns null when it was read, else
     * a message naming the first bad line; a file with a bad line adds nothing.
     */
    public static String loadScript(String path) {
        List<String> lines;
        try {
            lines = Files.readAllLines(Paths.get(path), StandardCharsets.UTF_8);
        } catch (IOException | RuntimeException e) {
            return path + ": cannot be read (" + e.getClass().getSimpleName() + ")";
        }
        List<Runnable> steps = new ArrayList<>();
        for (int n = 0; n < lines.size(); ++n) {
            String line = lines.get(n);
            if (line.isEmpty() || line.startsWith("#")) continue;
            try {
                steps.add(parseRule(line));
            } catch (IllegalArgumentException e) {
                return path + ":" + (n + 1) + ": " + e.getMessage();
            }
        }
        for (Runnable r : steps) r.run();
        return null;
    }

    private static Runnable parseRule(String line) {
        String[] head = line.split(" ", 2);
        String kind = head[0];
        String rest = head.length > 1 ? head[1] : "";
        switch (kind) {
            case "R": {
                String[] f = fields(rest, 1);
                int action = number(f[0]);
                String text = unescape(f[1]);
                return () -> setRetString(action, text);
            }
            case "Rnull": {
                int action = number(fields(rest, 1)[0]);
                return () -> setRetString(action, null);
            }
            case "C": {
                String[] f = fields(rest, 2);
                int action = number(f[0]), result = number(f[1]);
                String data = unescape(f[2]);
                return () -> setCallbackAnswer(action, result, data);
            }
            case "V": {
                String[] f = fields(rest, 3);
                int action = number(f[0]), answerAction = number(f[1]), result = number(f[2]);
                String data = unescape(f[3]);
                return () -> setVoidAnswer(action, answerAction, result, data);
            }
            case "E": {
                String[] f = fields(rest, 2);
                int action = number(f[0]), result = number(f[1]);
                String data = unescape(f[2]);
                return () -> queueAnswer(result, data, action);
            }
            default:
                throw new IllegalArgumentException("unknown rule '" + kind + "'");
        }
    }

    // n numbers, then the rest of the line (possibly empty).
    private static String[] fields(String rest, int numbers) {
        String[] out = new String[numbers + 1];
        String s = rest;
        for (int i = 0; i < numbers; ++i) {
            int sp = s.indexOf(' ');
            out[i] = sp < 0 ? s : s.substring(0, sp);
            s = sp < 0 ? "" : s.substring(sp + 1);
            if (out[i].isEmpty()) throw new IllegalArgumentException("missing number");
        }
        out[numbers] = s;
        return out;
    }

    private static int number(String s) {
        try {
            return Integer.parseInt(s);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("'" + s + "' is not a number");
        }
    }

    private static String unescape(String s) {
        StringBuilder b = new StringBuilder(s.length());
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c != '\\') {
                b.append(c);
                continue;
            }
            if (++i >= s.length()) throw new IllegalArgumentException("a lone '\\' at the end");
            char e = s.charAt(i);
            switch (e) {
                case 'n': b.append('\n'); break;
                case 't': b.append('\t'); break;
                case '\\': b.append('\\'); break;
                case 'u':
                    if (i + 4 >= s.length()) throw new IllegalArgumentException("short \\u escape");
                    try {
                        b.append((char) Integer.parseInt(s.substring(i + 1, i + 5), 16));
                    } catch (NumberFormatException x) {
                        throw new IllegalArgumentException("bad \\u escape");
                    }
                    i += 4;
                    break;
                default:
                    throw new IllegalArgumentException("unknown escape '\\" + e + "'");
            }
        }
        return b.toString();
    }

    // --- delivery -------------------------------------------------------------------------

    /** Run by the engine's thread: delivers the waiting answers in order. Returns how many. */
    public static int pump() {
        int n = 0;
        while (true) {
            Answer a = queue.poll();
            if (a == null) return n;
            cppcallback(a.result, a.data, a.action);
            ++n;
        }
    }

    /**
     * Calls cppcallback from a new thread of the Java side (not the engine's) and
     * waits for that thread to end.
     */
    public static void deliverOnOtherThread(int result, String data, int action) throws InterruptedException {
        Thread t = new Thread(() -> cppcallback(result, data, action), "yk-other-thread");
        t.start();
        t.join();
    }
}
