#pragma once
// The engine's one way of running RapidJSON over text: comments and trailing
// commas allowed, and nesting limited so that hostile text cannot overflow
// the stack (the parser and every reader walking the tree recurse per level).
// For engine sources only (RapidJSON is a private dependency of the engine).
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <string_view>

namespace eng::rapidjsonparse {

// Arrays and objects inside each other, counting the outermost as 1.
inline constexpr unsigned kMaxDepth = 512;

struct Result {
    bool ok = false;
    std::string error;  // RapidJSON's English text, or the nesting limit
    size_t offset = 0;  // byte offset in the text
};

namespace detail {
// Forwards every event to the document, refusing to open one level too many.
struct DepthLimit {
    using Ch = char;
    rapidjson::Document& doc;
    unsigned depth = 0;
    bool tooDeep = false;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const Ch* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const Ch* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const Ch* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return open() && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { --depth; return doc.EndObject(n); }
    bool StartArray() { return open() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { --depth; return doc.EndArray(n); }

    bool open() {
        if (depth >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        ++depth;
        return true;
    }
};

struct Generator {
    std::string_view text;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    bool operator()(rapidjson::Document& doc) {
        constexpr unsigned kFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;
        rapidjson::MemoryStream ms(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
        DepthLimit handler{doc};
        rapidjson::Reader reader;
        result = reader.Parse<kFlags>(is, handler);
        tooDeep = handler.tooDeep;
        return !result.IsError();
    }
};
} // namespace detail

// Parses text into doc (dropping what it held). On failure doc is left null.
inline Result parse(rapidjson::Document& doc, std::string_view text) {
    detail::Generator g{text, {}, false};
    doc.SetNull();
    doc.Populate(g);
    Result r;
    if (!g.result.IsError()) {
        r.ok = true;
        return r;
    }
    doc.SetNull();
    r.offset = g.result.Offset();
    r.error = g.tooDeep ? "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels"
                        : rapidjson::GetParseError_En(g.result.Code());
    return r;
}

} // namespace eng::rapidjsonparse
