// The text and number helpers the XML writers share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/data/XmlText.h"

using namespace eng;

TEST(XmlTextTest, Utf8WithoutControls) {
    struct Case {
        const char* title;
        std::string text;
        // The control characters to let through, as a C string, so NUL can never be listed.
        const char* allowed;
        bool ok;
    };
    // Both kinds of fault are covered: bytes that are not valid UTF-8, and valid characters that
    // are refused as controls. C0 AF would spell '/' in two bytes where one is enough, and 0x28
    // after E2 is not a continuation byte. The NUL case needs its explicit length, or the string
    // would end after "a".
    const Case cases[] = {
        {"plain ASCII", "hello world", "", true},
        {"two-, three- and four-byte forms", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "", true},
        {"an allowed control", "a\tb\nc", "\t\n", true},
        {"a control not allowed", "a\rb", "\t\n", false},
        {"any control with none allowed", "a\tb", "", false},
        {"DEL even when all controls are allowed", "a\x7f", "\t\n\r", false},
        {"a stray continuation byte", "a\x80", "", false},
        {"an overlong two-byte form", "\xC0\xAF", "", false},
        {"a truncated sequence", "ab\xE2\x82", "", false},
        {"a bad continuation", "\xE2\x28\xA1", "", false},
        {"a NUL byte", std::string("a\0b", 3), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(isUtf8WithoutControls(c.text, c.allowed), c.ok);
    }
}

// A double quote can end an attribute value but means nothing special in element text, so the flag
// decides whether it is escaped.
TEST(XmlTextTest, EscapingQuotesOnlyInAttributes) {
    std::string element, attribute;
    appendXmlEscaped(element, "a<b>&\"c\"", false);
    appendXmlEscaped(attribute, "a<b>&\"c\"", true);
    EXPECT_EQ(element, "a&lt;b&gt;&amp;\"c\"");
    EXPECT_EQ(attribute, "a&lt;b&gt;&amp;&quot;c&quot;");
}

TEST(XmlTextTest, ShortestNumbersReadBackExactly) {
    EXPECT_EQ(shortestNumberText(0.5), "0.5");
    // The float must be handled as a float: widened to double first, it would need many more
    // digits.
    EXPECT_EQ(shortestNumberText(0.1f), "0.1");
    EXPECT_EQ(shortestNumberText(1e300), "1e+300");
    for (double d : {0.1, 1.0 / 3.0, -2.5e-12, 123456789.123456789}) {
        const std::string t = shortestNumberText(d);
        EXPECT_EQ(std::strtod(t.c_str(), nullptr), d) << t;
    }
    // Read back with strtof, the same width as the source. 16777217 is 2^24 + 1, which a float
    // cannot hold, so the literal is already rounded to 16777216.
    for (float f : {0.1f, 1.0f / 3.0f, -7.25e-9f, 16777217.0f}) {
        const std::string t = shortestNumberText(f);
        EXPECT_EQ(std::strtof(t.c_str(), nullptr), f) << t;
    }
    EXPECT_EQ(shortestNumberText(std::numeric_limits<double>::quiet_NaN()), "nan");
    // The sign of a NaN is dropped, while that of an infinity is kept.
    EXPECT_EQ(shortestNumberText(-std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestNumberText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(shortestNumberText(std::numeric_limits<double>::infinity()), "inf");
}
