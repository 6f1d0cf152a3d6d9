/*
 * Carries requests from the engine to static Java methods and brings the answers back to
 * YKPlatform::onJavaAnswer. attach fills one record with the class and its method ids, and
 * requests go through requestEnv, which yields an environment only while that record exists and
 * the caller is on the main thread. Answers enter through the native callback and receive: on the
 * main thread they are dispatched at once, on another they wait in a locked queue until pump runs.
 * start or attach has to succeed before requests have an effect, and detach or resetForProcess
 * ends that.
 */
#include "platform/YKJavaBridge.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "nodes/YKUtils.h"
#include "platform/YKJavaSide.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";

// All that is valid for one attachment. A null method id means that the class lacks the method;
// requests of that kind then do nothing while the others still work.
struct Attached {
    jclass cls = nullptr;  // a global reference
    jmethodID voidMethod = nullptr;
    jmethodID callbackMethod = nullptr;
    jmethodID retStringMethod = nullptr;
    std::map<std::string, jmethodID> extra;  // name + signature -> method (null: missing)
};
Attached* g_attached = nullptr;

// Notes written once until the next process reset.
bool g_loggedNoJava = false;
bool g_loggedOffThread = false;

struct Answer {
    int result;
    std::string data;
    int action;
};
std::mutex g_queueMutex;
std::deque<Answer> g_offThread;  // guarded by g_queueMutex
bool g_queueFullLogged = false;  // guarded by g_queueMutex

// The environment for a request, or null (after one log line) when there is
// no Java side to send it to.
JNIEnv* requestEnv(int action) {
    if (!g_attached) {
        if (!g_loggedNoJava) {
            g_loggedNoJava = true;
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "callaction",
                          "no Java side: bridge requests do nothing and questions answer \"\"");
        }
        return nullptr;
    }
    // Attached but without an environment means the caller is not on the main thread. Only the
    // first refusal is logged, with its action number.
    JNIEnv* env = YKJni::getMainEnv();
    if (!env && !g_loggedOffThread) {
        g_loggedOffThread = true;
        eng::logPrint(eng::LOG_WARN, kTag, "callaction %d: refused off the main thread", action);
    }
    return env;
}

jmethodID lookUp(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        // A failed lookup leaves a Java exception pending, and most further JNI calls are not
        // allowed until it is cleared.
        env->ExceptionClear();
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: no static method %s%s", YKJavaBridge::CLASS_NAME, name, signature);
    }
    return id;
}

// The ids cached in the record go with it, so none outlives the class reference it was looked up
// from.
void forget(JNIEnv* env) {
    if (!g_attached) return;
    if (env && g_attached->cls) env->DeleteGlobalRef(g_attached->cls);
    delete g_attached;
    g_attached = nullptr;
}
} // namespace

bool YKJavaBridge::start(const YKJni::VMOptions& options) {
    std::string error;
    if (!YKJni::startVM(options, &error)) {
        eng::logPrint(eng::LOG_INFO, kTag, "no Java side (%s): bridge requests do nothing", error.c_str());
        g_loggedNoJava = true;
        return false;
    }
    return attach();
}

bool YKJavaBridge::attach() {
    JNIEnv* env = YKJni::getMainEnv();
    if (!env) {
        eng::logPrint(eng::LOG_INFO, kTag, "%s: no JVM on this thread", CLASS_NAME);
        return false;
    }
    // An earlier attachment is dropped before the new lookup, so attaching twice leaks no
    // reference; if the class is then not found, the bridge stays detached.
    forget(env);
    jclass local = env->FindClass(CLASS_NAME);
    if (!local) {
        YKJni::clearException(env, CLASS_NAME);
        eng::logPrint(eng::LOG_INFO, kTag, "%s is not on the class path: bridge requests do nothing", CLASS_NAME);
        // The reason has just been logged, so requestEnv need not report the missing Java side
        // again at the first request.
        g_loggedNoJava = true;
        return false;
    }
    auto* a = new Attached;
    // FindClass gives a local reference, which does not last beyond the current native frame; the
    // global one keeps the class and its method ids usable for later requests.
    a->cls = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    a->voidMethod = lookUp(env, a->cls, VOID_METHOD, VOID_SIGNATURE);
    a->callbackMethod = lookUp(env, a->cls, CALLBACK_METHOD, CALLBACK_SIGNATURE);
    a->retStringMethod = lookUp(env, a->cls, RETSTRING_METHOD, RETSTRING_SIGNATURE);
    JNINativeMethod native{const_cast<char*>(NATIVE_METHOD), const_cast<char*>(NATIVE_SIGNATURE),
                           reinterpret_cast<void*>(&Java_yk_utils_YKUtils_cppcallback)};
    // Failure here does not stop the attachment: requests still go out, only the native callback
    // is not registered.
    if (env->RegisterNatives(a->cls, &native, 1) != JNI_OK) {
        YKJni::clearException(env, "RegisterNatives");
        eng::logPrint(eng::LOG_INFO, kTag, "%s has no native %s: its answers cannot arrive", CLASS_NAME, NATIVE_METHOD);
    }
    g_attached = a;
    return true;
}

bool YKJavaBridge::isAttached() { return g_attached != nullptr; }

void YKJavaBridge::detach() { forget(YKJni::getMainEnv()); }

jclass YKJavaBridge::javaClass() { return g_attached ? g_attached->cls : nullptr; }

jmethodID YKJavaBridge::staticMethod(const char* name, const char* signature) {
    JNIEnv* env = YKJni::getMainEnv();
    if (!g_attached || !env) return nullptr;
    // A signature begins with "(", so name and signature join without ambiguity: "pump" and "()I"
    // give "pump()I".
    const std::string key = std::string(name) + signature;
    auto it = g_attached->extra.find(key);
    if (it != g_attached->extra.end()) return it->second;
    jmethodID id = lookUp(env, g_attached->cls, name, signature);
    // A missing method is stored as null too. Without that, pump would repeat the failed lookup
    // and its log line on every call.
    g_attached->extra[key] = id;
    return id;
}

void YKJavaBridge::callVoid(int action, const char* data) {
    JNIEnv* env = requestEnv(action);
    // A non-null environment from requestEnv also proves that g_attached is set, so the record can
    // be read without another test.
    if (!env || !g_attached->voidMethod) return;
    jstring text = YKJni::newString(env, data);
    env->CallStaticVoidMethod(g_attached->cls, g_attached->voidMethod, static_cast<jint>(action), text);
    YKJni::clearException(env, VOID_METHOD);
    // Local references are otherwise freed only when control returns to Java, so they would pile
    // up over many requests made from native code.
    if (text) env->DeleteLocalRef(text);
}

void YKJavaBridge::callVoidCallback(int action, int argument, const char* data) {
    JNIEnv* env = requestEnv(action);
    if (!env || !g_attached->callbackMethod) return;
    jstring text = YKJni::newString(env, data);
    env->CallStaticVoidMethod(g_attached->cls, g_attached->callbackMethod, static_cast<jint>(action),
                              static_cast<jint>(argument), text);
    YKJni::clearException(env, CALLBACK_METHOD);
    if (text) env->DeleteLocalRef(text);
}

std::string YKJavaBridge::callRetString(int action, const char* data) {
    JNIEnv* env = requestEnv(action);
    if (!env || !g_attached->retStringMethod) return "";
    jstring text = YKJni::newString(env, data ? data : "");
    auto answer = static_cast<jstring>(
        env->CallStaticObjectMethod(g_attached->cls, g_attached->retStringMethod, static_cast<jint>(action), text));
    std::string out;
    // After an exception the returned reference has no meaning and is not read; the caller gets
    // "", the same as for a missing method.
    if (!YKJni::clearException(env, RETSTRING_METHOD)) out = YKJni::toUtf8(env, answer);
    if (answer) env->DeleteLocalRef(answer);
    if (text) env->DeleteLocalRef(text);
    return out;
}

void YKJavaBridge::receive(int result, std::string data, int action) {
    if (!YKJni::isMainThread()) {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        // With 1024 answers waiting, the next one is dropped and the older ones stay. The flag
        // limits the log to one line until pump empties the queue.
        if (g_offThread.size() >= OFF_THREAD_QUEUE_LIMIT) {
            if (!g_queueFullLogged)
                eng::logPrint(eng::LOG_WARN, kTag, "cppcallback: %zu answers wait for the main thread; dropping more",
                              g_offThread.size());
            g_queueFullLogged = true;
            return;
        }
        g_offThread.push_back({result, std::move(data), action});
        return;
    }
    // This runs inside the Java call, so an answer given at once is handled before the request
    // that caused it returns. It also goes ahead of answers still queued from other threads.
    YKPlatform::onJavaAnswer(result, data, action);
}

void YKJavaBridge::pump() {
    if (!YKJni::isMainThread()) return;
    std::deque<Answer> waiting;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        // The swap keeps the lock short and lets the handlers run without it: one that calls
        // resetForProcess would otherwise lock the same mutex twice. Answers queued meanwhile wait
        // for the next pump.
        waiting.swap(g_offThread);
        g_queueFullLogged = false;
    }
    for (Answer& a : waiting) YKPlatform::onJavaAnswer(a.result, a.data, a.action);

    static const char* const kPump = "pump";
    // Looked up after the dispatch because a handler may have detached the bridge; staticMethod
    // then returns null and the call below is skipped.
    jmethodID pumpMethod = staticMethod(kPump, "()I");
    JNIEnv* env = YKJni::getMainEnv();
    if (!pumpMethod || !env) return;
    env->CallStaticIntMethod(g_attached->cls, pumpMethod);
    YKJni::clearException(env, kPump);
}

void YKJavaBridge::resetForProcess() {
    if (g_attached) {
        // The host's Java side forgets its rules and its record, then the bridge lets go of it.
        YKJavaSide::clearScript();
        YKJavaSide::clearCalls();
        YKJavaSide::setRecording(true);
        detach();
    }
    // With the notes cleared, the next request without a Java side is logged once more.
    g_loggedNoJava = false;
    g_loggedOffThread = false;
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_offThread.clear();
    g_queueFullLogged = false;
}

// Copying the text into a std::string means that no Java reference enters the queue; the one in
// data is valid only on this thread and until this call returns.
extern "C" JNIEXPORT void JNICALL Java_yk_utils_YKUtils_cppcallback(JNIEnv* env, jclass, jint result, jstring data,
                                                                    jint action) {
    // The text is read with the caller's own environment, on the caller's thread.
    std::string text = YKJni::toUtf8(env, data);
    YKJavaBridge::receive(static_cast<int>(result), std::move(text), static_cast<int>(action));
}
