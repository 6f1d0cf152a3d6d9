#pragma once
// The host's own calls into its Java side (the Linux host plays the app's
// Java side with a class of its own): the record of the bridge's requests and
// the script of answers. The app's real Java side has none of these methods;
// then every call here does nothing and answers nothing.
//
// Main thread only.
#include <string>
#include <vector>

class YKJavaSide {
public:
    struct Call {
        char kind = '?';  // 'V' cpp_actionvoid, 'C' cpp_actionvoid_callback, 'R' cpp_action_retstring
        int action = 0;
        int argument = 0;
        bool hasData = false;  // false: the data was a null string
        std::string data;
    };

    static bool isAvailable();
    // The requests recorded since clearCalls (at most the last 4096).
    static std::vector<Call> calls();
    static int callCount();
    static void clearCalls();
    // Off: requests are still answered by the rules, but not recorded.
    static void setRecording(bool on);

    // Rules of answers (see the Java class for the script format).
    static void clearScript();
    // The answer of cpp_action_retstring for the action; null answers null.
    static void setRetString(int action, const char* text);
    // A cpp_actionvoid_callback request for action is answered with (result, data, action).
    static void setCallbackAnswer(int action, int result, const char* data);
    // A cpp_actionvoid request for action is answered with (result, data, answerAction).
    static void setVoidAnswer(int action, int answerAction, int result, const char* data);
    // An answer or event the Java side sends at the next pump.
    static void queueAnswer(int result, const char* data, int action);
    // Reads a script file; false with the reason (the file adds nothing then).
    static bool loadScript(const std::string& path, std::string* error);

    // The native callback called from a new Java thread (not the main one);
    // returns when that thread has ended.
    static void deliverOnOtherThread(int result, const char* data, int action);
};
