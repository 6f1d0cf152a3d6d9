/*
 * Calls static methods of one Java class to read back recorded requests and to set up scripted
 * answers. Each call first gets the environment, the class and a method id from one lookup helper,
 * and gives up quietly with 0, an empty list or false when any is missing. Java exceptions are
 * cleared right after the call that may raise them, so none is pending when the next JNI call is
 * made.
 */
#include "platform/YKJavaSide.h"

#include "engine/base/Log.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKJni.h"

namespace {
// The class and the main thread's environment, with the method, or false.
bool method(const char* name, const char* signature, JNIEnv** env, jclass* cls, jmethodID* id) {
    *env = YKJni::getMainEnv();
    *cls = YKJavaBridge::javaClass();
    // getMainEnv gives null without a JVM and on other threads, so there the callers fall back to
    // their empty results.
    if (!*env || !*cls) return false;
    *id = YKJavaBridge::staticMethod(name, signature);
    return *id != nullptr;
}

// A missing method, a Java exception and a genuine 0 all come back as 0.
int callInt(const char* name, int index) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!method(name, "(I)I", &env, &cls, &id)) return 0;
    jint v = env->CallStaticIntMethod(cls, id, static_cast<jint>(index));
    return YKJni::clearException(env, name) ? 0 : static_cast<int>(v);
}

// A static method of no result; args are passed on as they are.
template <typename... Args>
void callVoid(const char* name, const char* signature, Args... args) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!method(name, signature, &env, &cls, &id)) return;
    // The arguments pass through C varargs unchecked, so their JNI types must match the signature
    // text exactly.
    env->CallStaticVoidMethod(cls, id, args...);
    YKJni::clearException(env, name);
}

// Calls with one text argument made into a Java string for the call.
struct Text {
    // env is declared before s and so is set first; s depends on it. A null text stays a null Java
    // string.
    Text(const char* utf8) : env(YKJni::getMainEnv()), s(env ? YKJni::newString(env, utf8) : nullptr) {}
    ~Text() {
        if (s) env->DeleteLocalRef(s);
    }
    // A copy would delete the same local reference twice.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    JNIEnv* env;
    jstring s;
};
} // namespace

bool YKJavaSide::isAvailable() { return YKJavaBridge::staticMethod("callCount", "()I") != nullptr; }

int YKJavaSide::callCount() {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!method("callCount", "()I", &env, &cls, &id)) return 0;
    jint n = env->CallStaticIntMethod(cls, id);
    return YKJni::clearException(env, "callCount") ? 0 : static_cast<int>(n);
}

std::vector<YKJavaSide::Call> YKJavaSide::calls() {
    std::vector<Call> out;
    JNIEnv* env;
    jclass cls;
    jmethodID kindId, dataId;
    if (!method("callKind", "(I)C", &env, &cls, &kindId) || !method("callData", "(I)Ljava/lang/String;", &env, &cls, &dataId))
        return out;
    const int n = callCount();
    // With n = 5000, first is 904 and indices 904 to 4999 are read, which is 4096 calls.
    const int first = n > 4096 ? n - 4096 : 0;
    for (int i = first; i < n; ++i) {
        Call c;
        jchar kind = env->CallStaticCharMethod(cls, kindId, static_cast<jint>(i));
        // A failure here or in callData ends the loop: the entry in hand is dropped, the earlier
        // ones are returned.
        if (YKJni::clearException(env, "callKind")) break;
        c.kind = static_cast<char>(kind);
        c.action = callInt("callAction", i);
        c.argument = callInt("callArgument", i);
        auto data = static_cast<jstring>(env->CallStaticObjectMethod(cls, dataId, static_cast<jint>(i)));
        if (YKJni::clearException(env, "callData")) break;
        // Kept apart from the text because toUtf8 gives "" for null and for an empty string alike.
        c.hasData = data != nullptr;
        c.data = YKJni::toUtf8(env, data);
        // Freed in each round, or thousands of local references could pile up in one call.
        if (data) env->DeleteLocalRef(data);
        out.push_back(std::move(c));
    }
    return out;
}

void YKJavaSide::clearCalls() { callVoid("clearCalls", "()V"); }
void YKJavaSide::setRecording(bool on) { callVoid("setRecording", "(Z)V", static_cast<jboolean>(on ? JNI_TRUE : JNI_FALSE)); }
void YKJavaSide::clearScript() { callVoid("clearScript", "()V"); }

void YKJavaSide::setRetString(int action, const char* text) {
    // t must live until callVoid returns, since its destructor releases the string being passed.
    Text t(text);
    callVoid("setRetString", "(ILjava/lang/String;)V", static_cast<jint>(action), t.s);
}

void YKJavaSide::setCallbackAnswer(int action, int result, const char* data) {
    Text t(data);
    callVoid("setCallbackAnswer", "(IILjava/lang/String;)V", static_cast<jint>(action), static_cast<jint>(result), t.s);
}

void YKJavaSide::setVoidAnswer(int action, int answerAction, int result, const char* data) {
    Text t(data);
    callVoid("setVoidAnswer", "(IIILjava/lang/String;)V", static_cast<jint>(action), static_cast<jint>(answerAction),
             static_cast<jint>(result), t.s);
}

void YKJavaSide::queueAnswer(int result, const char* data, int action) {
    Text t(data);
    // Here the action goes last, after the text, unlike in the set... rules above.
    callVoid("queueAnswer", "(ILjava/lang/String;I)V", static_cast<jint>(result), t.s, static_cast<jint>(action));
}

void YKJavaSide::deliverOnOtherThread(int result, const char* data, int action) {
    Text t(data);
    callVoid("deliverOnOtherThread", "(ILjava/lang/String;I)V", static_cast<jint>(result), t.s,
             static_cast<jint>(action));
}

bool YKJavaSide::loadScript(const std::string& path, std::string* error) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!method("loadScript", "(Ljava/lang/String;)Ljava/lang/String;", &env, &cls, &id)) {
        if (error) *error = "the Java side reads no scripts";
        return false;
    }
    Text t(path.c_str());
    auto message = static_cast<jstring>(env->CallStaticObjectMethod(cls, id, t.s));
    if (YKJni::clearException(env, "loadScript")) {
        if (error) *error = path + ": the Java side failed to read it";
        return false;
    }
    // Null means success; a returned string, even an empty one, is the reason for failure.
    if (!message) return true;
    if (error) *error = YKJni::toUtf8(env, message);
    env->DeleteLocalRef(message);
    return false;
}
