#include "platform/YKJni.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"

#ifndef ZELLY_LIBJVM_PATH
#define ZELLY_LIBJVM_PATH ""
#endif

// A process that hosts a JVM under AddressSanitizer: HotSpot turns its own
// SIGSEGVs into null-pointer exceptions, and the leak checker must not walk the
// JVM's thread-local blocks (it faults on them) nor report what the JVM keeps
// for the life of the process (its libraries, and the loader's list of global
// libraries that the JVM's own dlopen calls grow). With thread-local blocks
// unwalked, the message glibc keeps there for dlerror() after a failed
// dlopen (no JVM on the machine) would read as a leak too. The host's window
// (SDL) likewise loads the D-Bus client library, which keeps its state for the
// life of the process, and the loader's dependency lists of what it opens.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet.so\n"
           "leak:libjimage.so\nleak:add_to_global_resize\nleak:_dlerror_run\nleak:libdbus-1.so\n"
           "leak:_dl_map_object_deps\n";
}
#endif

namespace {
const char* const kTag = "YKUtils";

using CreateVM = jint (*)(JavaVM**, void**, void*);
using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);

JavaVM* g_vm = nullptr;
JNIEnv* g_mainEnv = nullptr;
std::thread::id g_mainThread;

std::vector<std::string> libraryCandidates(const YKJni::VMOptions& o) {
    if (!o.libjvmPath.empty()) return {o.libjvmPath};
    std::vector<std::string> out;
    if (const char* p = std::getenv("ZELLY_LIBJVM"); p && *p) out.emplace_back(p);
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) out.push_back(std::string(home) + "/lib/server/libjvm.so");
    if (*ZELLY_LIBJVM_PATH) out.emplace_back(ZELLY_LIBJVM_PATH);
    out.emplace_back("libjvm.so");
    return out;
}

// The calling thread's environment, attaching it when it is not attached yet.
JNIEnv* envOfThisThread(JavaVM* vm) {
    void* env = nullptr;
    jint rc = vm->GetEnv(&env, JNI_VERSION_1_8);
    if (rc == JNI_EDETACHED) rc = vm->AttachCurrentThread(&env, nullptr);
    return rc == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

bool YKJni::startVM(const VMOptions& options, std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (g_vm) {
        JNIEnv* env = envOfThisThread(g_vm);
        if (!env) return fail("cannot attach this thread to the running JVM");
        g_mainEnv = env;
        g_mainThread = std::this_thread::get_id();
        return true;
    }

    void* lib = nullptr;
    std::string tried;
    for (const std::string& path : libraryCandidates(options)) {
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) break;
        const char* why = dlerror();
        tried += "\n  " + path + ": " + (why ? why : "cannot be opened");
    }
    if (!lib) return fail("no JVM library" + tried);
    auto create = reinterpret_cast<CreateVM>(dlsym(lib, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<GetCreatedVMs>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    if (!create || !created) return fail("the JVM library has no invocation API");

    JavaVM* vm = nullptr;
    jsize count = 0;
    if (created(&vm, 1, &count) == JNI_OK && count > 0 && vm) {
        // Someone in this process started one already: join it.
        JNIEnv* env = envOfThisThread(vm);
        if (!env) return fail("cannot attach this thread to the running JVM");
        g_vm = vm;
        g_mainEnv = env;
        g_mainThread = std::this_thread::get_id();
        return true;
    }

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + options.classPath);
    texts.emplace_back("-Xrs");  // the engine's process keeps its own signal handling
    texts.emplace_back("-Xmx64m");
    for (const std::string& o : options.vmOptions) texts.push_back(o);
    std::vector<JavaVMOption> opts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        opts[i].optionString = texts[i].data();
        opts[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(opts.size());
    args.options = opts.data();
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    jint rc = create(&vm, &env, &args);
    if (rc != JNI_OK || !vm || !env) return fail("the JVM did not start (JNI_CreateJavaVM returned " + std::to_string(rc) + ")");
    g_vm = vm;
    g_mainEnv = static_cast<JNIEnv*>(env);
    g_mainThread = std::this_thread::get_id();
    return true;
}

bool YKJni::hasVM() { return g_vm != nullptr; }
JavaVM* YKJni::getVM() { return g_vm; }

JNIEnv* YKJni::getMainEnv() { return isMainThread() ? g_mainEnv : nullptr; }

bool YKJni::isMainThread() { return g_vm && std::this_thread::get_id() == g_mainThread; }

jstring YKJni::newString(JNIEnv* env, const char* utf8) {
    if (!utf8) return nullptr;
    // Text without characters beyond the BMP reads the same in UTF-8 and in
    // the JVM's modified UTF-8: hand it over as it is.
    if (isPlainModifiedUtf8(utf8)) {
        jstring s = env->NewStringUTF(utf8);
        if (!s) clearException(env, "NewStringUTF");  // only when the JVM is out of memory
        return s;
    }
    return newString(env, std::string_view(utf8));
}

jstring YKJni::newString(JNIEnv* env, std::string_view utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearException(env, "NewString")) return nullptr;
    return s;
}

std::string YKJni::toUtf8(JNIEnv* env, jstring text) {
    if (!text) return "";
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env, "GetStringChars");
        return "";
    }
    std::string out = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)));
    env->ReleaseStringChars(text, chars);
    return out;
}

bool YKJni::clearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "(no description)";
    if (thrown) {
        jclass cls = env->GetObjectClass(thrown);
        jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (!env->ExceptionCheck()) text = toUtf8(env, s);
            env->ExceptionClear();
            if (s) env->DeleteLocalRef(s);
        } else {
            env->ExceptionClear();
        }
        if (cls) env->DeleteLocalRef(cls);
        env->DeleteLocalRef(thrown);
    }
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", where, text.c_str());
    return true;
}

bool YKJni::isPlainModifiedUtf8(std::string_view utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    // Plain ASCII, the usual case, eight bytes at a time.
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        if (((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0) return false;  // a NUL byte
    }
    while (i < n) {
        const unsigned char b = s[i];
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
        if (b >= 0xC2 && b <= 0xDF && cont(1)) {
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
            const unsigned v = (unsigned(b & 0x0F) << 12) | (unsigned(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return false;
            i += 3;
        } else {
            return false;  // beyond the BMP (surrogate pairs in the JVM's form), or not UTF-8
        }
    }
    return true;
}

std::u16string YKJni::utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(1)) {
            c = (char32_t(b & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
            char32_t v = (char32_t(b & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            // Overlong forms and encoded surrogates are not UTF-8.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                c = v;
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
            char32_t v = (char32_t(b & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
                         (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                len = 4;
            }
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

std::string YKJni::utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}
