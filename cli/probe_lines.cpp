/*
 * Turns what a probe found into the lines --probe prints: one tab-separated line from cells that
 * are already text, or one JSON object built from the raw facts. Every text that goes into the
 * JSON passes through JsonString. It copies valid UTF-8 sequences unchanged, as Utf8SequenceLength
 * finds them, and escapes each other byte, so the line stays valid JSON. NumbersOfProbe converts
 * the facts to plain units and leaves any value the facts mark as unknown empty.
 */
#include "cli/probe_lines.h"

#include <cstdio>

#include "cli/file_result.h"
#include "cli/shown_name.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

// The JSON escape of one UTF-16 unit: a backslash, "u" and four hex digits.
std::string UnicodeEscape(unsigned unit) {
    char buffer[8];
    // The mask keeps the value to four hex digits, so the six characters and the terminator always
    // fit the buffer.
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit & 0xFFFFu);
    return buffer;
}

// Length of the valid UTF-8 sequence at text[i], or 0 if there is none.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    unsigned minimum;
    unsigned value;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        // Example: "é" is C3 A9; C3 gives length 2 and value 3, then (3 << 6) | 0x29 = 0xE9, which
        // is at least the minimum 0x80.
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        // A continuation byte, or a byte from 0xF8 up, cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is not valid.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

ProbeNumbers NumbersOfProbe(const velmora::ProbeFacts& facts) {
    ProbeNumbers numbers;
    // The value is divided by 1e6 to give seconds, so the facts count microseconds: 90500000 gives
    // 90.5. AV_NOPTS_VALUE, or a negative value, leaves the duration unknown, which is null in
    // JSON.
    if (facts.duration != AV_NOPTS_VALUE && facts.duration >= 0)
        numbers.duration = static_cast<double>(facts.duration) / 1e6;
    numbers.width = facts.width;
    numbers.height = facts.height;
    if (facts.videoBitRate > 0) numbers.bitRate = facts.videoBitRate;
    // A zero denominator would divide by zero. Example: 30000/1001 gives about 29.97.
    if (facts.fpsDen != 0 && facts.fpsNum > 0)
        numbers.frameRate = static_cast<double>(facts.fpsNum) / facts.fpsDen;
    return numbers;
}

std::string TabLine(const ProbeCells& c) {
    return ShownName(c.path) + '\t' + c.extension + '\t' + c.duration + '\t' + c.size + '\t' +
           c.bitRate + '\t' + c.frameRate + '\t' + c.profile + '\t' + c.profileName;
}

std::string ProbeJsonLine(const std::string& input, const velmora::ProbeFacts& facts,
                          const std::string& refusal) {
    const bool probed = refusal.empty();
    const ProbeNumbers n = probed ? NumbersOfProbe(facts) : ProbeNumbers{};
    // A refused line shows null for every count, including the profile, instead of the zeros in
    // the empty numbers.
    const auto count = [&](int value) { return probed ? std::to_string(value) : "null"; };
    std::string profileName;
    if (probed) profileName = ProfileName(facts.videoCodec, facts.videoProfile);
    return "{\"schema\":" + std::to_string(kJsonSchema) + ",\"input\":" + JsonString(input) +
           ",\"status\":" + (probed ? "\"probed\"" : "\"refused\"") +
           ",\"reason\":" + (probed ? "null" : JsonString(refusal)) +
           ",\"extension\":" + (probed ? JsonString(ExtensionOf(input)) : "null") +
           ",\"duration\":" + JsonNumber(n.duration) + ",\"width\":" + count(n.width) +
           ",\"height\":" + count(n.height) +
           ",\"bit_rate\":" + (n.bitRate ? std::to_string(*n.bitRate) : "null") +
           ",\"frame_rate\":" + JsonNumber(n.frameRate) +
           ",\"profile\":" + count(facts.videoProfile) +
           ",\"profile_name\":" + (profileName.empty() ? "null" : JsonString(profileName)) + "}";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += UnicodeEscape(c);
        } else if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                // A byte that is not UTF-8 stays recoverable: U+DC80..U+DCFF
                // stand for bytes 0x80..0xFF, as Python's surrogateescape
                // reads them.
                out += UnicodeEscape(0xDC00 + c);
                ++i;
                continue;
            }
            out.append(text, i, length);
            i += length;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}
