/*
 * Maps Android's logging names onto the engine's logger; the priorities take their values from the
 * engine's levels, so the macro can pass `prio` to logPrint without translating it.
 */
#pragma once
// Stand-in for Android's <android/log.h>: the game logs through these names.
#include "engine/base/Log.h"

enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = eng::LOG_UNKNOWN,
    ANDROID_LOG_DEFAULT = eng::LOG_DEFAULT,
    ANDROID_LOG_VERBOSE = eng::LOG_VERBOSE,
    ANDROID_LOG_DEBUG = eng::LOG_DEBUG,
    ANDROID_LOG_INFO = eng::LOG_INFO,
    ANDROID_LOG_WARN = eng::LOG_WARN,
    ANDROID_LOG_ERROR = eng::LOG_ERROR,
    ANDROID_LOG_FATAL = eng::LOG_FATAL,
    ANDROID_LOG_SILENT = eng::LOG_SILENT,
};

#define __android_log_print(prio, tag, ...) ::eng::logPrint((prio), (tag), __VA_ARGS__)
