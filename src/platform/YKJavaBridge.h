#pragma once
// The bridge's Java end: the class "yk/utils/YKUtils" of the app's Java side,
// its three static request methods, and the native callback it calls back.
//
// Threads: requests go out on the main thread only (the JVM's environment of
// that thread). The Java side is expected to call the native callback on the
// main thread too; a call that arrives on another thread touches nothing of
// the engine: its answer is copied into a queue that pump() empties on the
// main thread, in arrival order.
#include <jni.h>

#include <string>
#include <vector>

#include "platform/YKJni.h"

class YKJavaBridge {
public:
    static constexpr const char* CLASS_NAME = "yk/utils/YKUtils";
    static constexpr const char* VOID_METHOD = "cpp_actionvoid";
    static constexpr const char* VOID_SIGNATURE = "(ILjava/lang/String;)V";
    static constexpr const char* CALLBACK_METHOD = "cpp_actionvoid_callback";
    static constexpr const char* CALLBACK_SIGNATURE = "(IILjava/lang/String;)V";
    static constexpr const char* RETSTRING_METHOD = "cpp_action_retstring";
    static constexpr const char* RETSTRING_SIGNATURE = "(ILjava/lang/String;)Ljava/lang/String;";
    static constexpr const char* NATIVE_METHOD = "cppcallback";
    static constexpr const char* NATIVE_SIGNATURE = "(ILjava/lang/String;I)V";
    // At most this many answers wait for pump(); further ones are dropped with a log line.
    static constexpr size_t OFF_THREAD_QUEUE_LIMIT = 1024;

    // Starts the JVM (or joins the one running) on the calling thread, which
    // becomes the main thread, and attaches the bridge to it. False, with one
    // log line, when no JVM can start or the class is not on its class path;
    // every request then does nothing and every question answers "".
    static bool start(const YKJni::VMOptions& options);
    // Looks the class and its methods up in the JVM already running and
    // registers the native callback. False (and a log line) when that fails.
    static bool attach();
    static bool isAttached();
    // Stops using the JVM (which runs on: a process has one): requests do nothing again.
    static void detach();

    // The three kinds of request (main thread). Kind V and C pass a null text
    // on as a null Java string; kind R sends "" for it and answers "" for a
    // null answer. Without the Java side (or off the main thread) a request
    // does nothing, after one log line.
    static void callVoid(int action, const char* data);
    static void callVoidCallback(int action, int argument, const char* data);
    static std::string callRetString(int action, const char* data);

    // Main thread, once a frame: dispatches the answers that reached the
    // native callback on another thread, then lets the Java side deliver what
    // it holds (its optional static method "pump", which calls the native
    // callback on this thread).
    static void pump();

    // The native callback once its text is read; on another thread than the
    // main one the answer is queued for pump().
    static void receive(int result, std::string data, int action);

    // Back to the start: the host's Java side (when attached) forgets its rules
    // and record, the bridge detaches from the JVM (which runs on), the queue
    // of answers and the "logged once" notes are forgotten.
    static void resetForProcess();

    // The class, for the host's own calls into its Java side (YKJavaSide); null when detached.
    static jclass javaClass();
    // A static method of the class, looked up once; null (no exception left
    // pending) when it is missing.
    static jmethodID staticMethod(const char* name, const char* signature);
};

// Called by the Java side: (result, data, action). Registered with the class
// when the bridge attaches, so the JVM needs no library lookup to find it.
extern "C" JNIEXPORT void JNICALL Java_yk_utils_YKUtils_cppcallback(JNIEnv* env, jclass cls, jint result,
                                                                    jstring data, jint action);
