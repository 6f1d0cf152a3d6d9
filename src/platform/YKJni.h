#pragma once
// The process's Java virtual machine and the JNI plumbing of the bridge.
//
// One JVM per process (the invocation API allows no second one). It is started,
// or joined when one already runs, on the engine's main thread, which becomes
// the thread the bridge talks to Java on; the JVM library is opened at run
// time, so that a machine without Java runs on with a bridge that does nothing.
//
// Texts cross as real UTF-8 on the native side and UTF-16 on the Java side; the
// conversions here replace what is not valid (bad bytes, lone surrogates) by
// U+FFFD instead of handing the JVM "modified UTF-8" it might refuse.
#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

class YKJni {
public:
    struct VMOptions {
        // The class path of the app's Java side.
        std::string classPath;
        // The JVM library; empty: $ZELLY_LIBJVM, $JAVA_HOME/lib/server/libjvm.so,
        // the JDK found by the build, then "libjvm.so" on the loader's path.
        std::string libjvmPath;
        // Further JVM options ("-Xmx64m", "-verbose:jni", ...).
        std::vector<std::string> vmOptions;
    };

    // Starts the JVM (or joins the one running) on the calling thread, which
    // becomes the main thread. True when a JVM is there; false with a message
    // in *error when none can start. A second call while a JVM is there only
    // makes the calling thread the main thread.
    static bool startVM(const VMOptions& options, std::string* error);
    static bool hasVM();
    static JavaVM* getVM();
    // The main thread's environment; null without a JVM or on another thread.
    static JNIEnv* getMainEnv();
    static bool isMainThread();

    // A Java string of a UTF-8 text; null for a null text (or when the JVM refuses it).
    static jstring newString(JNIEnv* env, const char* utf8);
    static jstring newString(JNIEnv* env, std::string_view utf8);
    // The UTF-8 text of a Java string; "" for null.
    static std::string toUtf8(JNIEnv* env, jstring text);
    // Logs ("where: exception") and clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env, const char* where);

    static std::u16string utf8ToUtf16(std::string_view utf8);
    // Valid UTF-8 without NUL and without characters beyond the BMP: the same
    // bytes in the JVM's modified UTF-8.
    static bool isPlainModifiedUtf8(std::string_view utf8);
    static std::string utf16ToUtf8(std::u16string_view utf16);
};
