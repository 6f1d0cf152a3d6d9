#pragma once
// Android-style logging for the engine and the game: a priority, a tag and a
// printf format. Lines go to standard error; tests can capture them.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum LogPriority {
    LOG_UNKNOWN = 0, LOG_DEFAULT, LOG_VERBOSE, LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR, LOG_FATAL, LOG_SILENT
};

struct LogLine {
    int priority;
    std::string tag;
    std::string text;
};

// Writes one line. Thread-safe.
void logPrint(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logPrintV(int priority, const char* tag, const char* fmt, va_list args);

// Log capture for tests: while a capture is active every line is also kept.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<LogLine> lines() const;
    bool contains(const std::string& text) const;        // any line's text contains it
    size_t count(const std::string& text) const;         // lines whose text contains it
    void clear();
};

// Silences or restores the standard-error sink (captures still see every line).
void setLogToStderr(bool on);

} // namespace eng
