// The Java bridge over the real JVM:
//  - a callaction_void round trip (the native side's request, the host's Java
//    side taking it, back) beside a bare JNI static call of an empty Java
//    method with the same arguments, in the same run ("ratio"); and beside a
//    bare JNI call of the very Java method the bridge calls ("ratio_same"),
//    which leaves the bridge's own share: HotSpot enters an empty method by a
//    fast path that any method with a body, however small, does not take;
//  - one answer from the native callback to its callback's run at the next
//    scheduler tick, beside the tick alone.
// Calls are timed in batches so that the clock reads do not weigh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKJavaSide.h"
#include "platform/YKPlatform.h"

namespace {

constexpr int kBatch = 1000;
const char* const kData = "levelFinished,game03,3";

bool javaReady() {
    static const bool ready = [] {
        YKJni::VMOptions options;
        options.classPath = ZELLY_JAVA_SIDE_JAR;
        const bool ok = YKJavaBridge::start(options);
        YKPlatform::installHooks();
        return ok;
    }();
    return ready;
}

// Batches of each in turn every iteration; per-call nanoseconds of each and
// the ratios of the first to the others ("ratio", "ratio_<name>").
struct Side {
    const char* name;
    std::function<void()> call;
    double seconds = 0;
};

void sideBySide(benchmark::State& state, std::vector<Side> sides) {
    for (auto _ : state) {
        for (Side& side : sides) {
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kBatch; ++i) side.call();
            side.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    for (size_t i = 0; i < sides.size(); ++i) {
        state.counters[std::string(sides[i].name) + "_ns"] = sides[i].seconds / calls * 1e9;
        if (i == 0 || sides[i].seconds <= 0) continue;
        state.counters[i == 1 ? std::string("ratio") : "ratio_" + std::string(sides[i].name)] =
            sides[0].seconds / sides[i].seconds;
    }
}

// state.range(0): 1 with the host's Java side recording every call, 0 without
// (the Java method then only looks for a rule, as a real app's would act).
void BM_CallactionVoidRoundTrip(benchmark::State& state) {
    YKJavaSide::setRecording(state.range(0) != 0);
    if (!javaReady()) {
        state.SkipWithError("no JVM");
        return;
    }
    JNIEnv* env = YKJni::getMainEnv();
    jclass cls = YKJavaBridge::javaClass();
    jmethodID empty = env->GetStaticMethodID(cls, "emptyCall", YKJavaBridge::VOID_SIGNATURE);
    jmethodID same = env->GetStaticMethodID(cls, YKJavaBridge::VOID_METHOD, YKJavaBridge::VOID_SIGNATURE);
    if (!empty || !same) {
        state.SkipWithError("no emptyCall");
        return;
    }
    auto bare = [env, cls](jmethodID method) {
        return [env, cls, method] {
            jstring s = env->NewStringUTF(kData);
            env->CallStaticVoidMethod(cls, method, static_cast<jint>(43), s);
            env->DeleteLocalRef(s);
        };
    };
    sideBySide(state, {{"callaction_void", [] { YKUtils::callaction_void(43, kData); }},
                       {"bare_jni_empty", bare(empty)},
                       {"same", bare(same)}});
    YKJavaSide::clearCalls();
    YKJavaSide::setRecording(true);
}
BENCHMARK(BM_CallactionVoidRoundTrip)->ArgName("recorded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AnswerToCallback(benchmark::State& state) {
    if (!javaReady()) {
        state.SkipWithError("no JVM");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    director->advance(0);
    long answers = 0;
    YKPlatform::showMessageYesNo("Quit?", 1, [&answers](int, const char*) { ++answers; });
    JNIEnv* env = YKJni::getMainEnv();
    jclass cls = YKJavaBridge::javaClass();
    jstring data = env->NewStringUTF("yes");
    sideBySide(state, {{"answer_and_tick",
                        [&] {
                            Java_yk_utils_YKUtils_cppcallback(env, cls, 1, data, 3);
                            director->advance(1.0f / 60);
                        }},
                       {"tick", [&] { director->advance(1.0f / 60); }}});
    env->DeleteLocalRef(data);
    if (answers != static_cast<long>(state.iterations()) * kBatch) state.SkipWithError("answers lost");
    eng::Director::destroyInstance();
}
BENCHMARK(BM_AnswerToCallback)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    eng::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (!javaReady()) {
        std::printf("bridge_calls: no JVM on this machine, nothing to measure\n");
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
