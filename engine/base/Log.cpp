/*
 * Formats each line before taking the lock, then under it appends the line to the capture list, if
 * there is one, and writes it to standard error unless that is switched off. Captures may nest:
 * live LogCapture objects share one list, so an inner one also sees lines kept before it began,
 * and clear() empties the list for all of them.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex g_logMutex;
std::vector<LogLine>* g_capture = nullptr;
int g_captureDepth = 0;
bool g_toStderr = true;

const char* priorityLetter(int p) {
    switch (p) {
    case LOG_VERBOSE: return "V";
    case LOG_DEBUG: return "D";
    case LOG_INFO: return "I";
    case LOG_WARN: return "W";
    case LOG_ERROR: return "E";
    case LOG_FATAL: return "F";
    default: return "?";
    }
}
} // namespace

void logPrintV(int priority, const char* tag, const char* fmt, va_list args) {
    char stackBuf[1024];
    va_list copy;
    // Formatting uses up a va_list, so the first pass works on a copy and leaves args for the
    // second pass that long text needs.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt ? fmt : "", copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        text = "(log format error)";
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        // The count leaves out the terminator: 1023 characters still fit the buffer, while 1024
        // take the branch below, which makes room for 1025 and then trims the terminator off. A
        // null fmt gives a count of 0 and so never reaches that branch.
        text.assign(stackBuf, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_capture) g_capture->push_back({priority, tag ? tag : "", text});
    if (g_toStderr) std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(priority), tag ? tag : "", text.c_str());
}

void logPrint(int priority, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logPrintV(priority, tag, fmt, args);
    va_end(args);
}

void setLogToStderr(bool on) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_toStderr = on;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_captureDepth++ == 0) g_capture = new std::vector<LogLine>();
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // The list goes with the last live capture, so nested captures may end in any order.
    if (--g_captureDepth == 0) {
        delete g_capture;
        g_capture = nullptr;
    }
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_capture ? *g_capture : std::vector<LogLine>{};
}

// Takes no lock here because count() takes it, and locking twice would deadlock.
bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    size_t n = 0;
    if (g_capture)
        for (auto& l : *g_capture)
            if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_capture) g_capture->clear();
}

} // namespace eng
