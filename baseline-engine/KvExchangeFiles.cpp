/*
 * Converts between the text of spectrum files and arrays of 32-bit values. When reading, the bytes
 * are split into lines and the lines into tokens, and the numeric start of each token is appended
 * to the result until the limit is reached. When writing, each value is printed in fixed point and
 * assembled into lines for the requested layout. The functions keep no state between calls.
 */
#include "baseline-engine/KvExchangeFiles.h"

#include "shell/TextFiles.h"

#include <charconv>
#include <cmath>
#include <limits>

// The tokens are views into the line and not copies, so the text behind it must outlive them.
std::vector<std::string_view> KV_TOKENS(std::string_view line) {
    std::vector<std::string_view> out;
    constexpr std::string_view SEPARATORS = " \n\t,";
    std::size_t i = line.find_first_not_of(SEPARATORS);
    while (i != std::string_view::npos) {
        std::size_t j = line.find_first_of(SEPARATORS, i);
        // The last token has no separator after it. Ending it at the line's size makes the next
        // search find nothing, which stops the loop.
        if (j == std::string_view::npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = line.find_first_not_of(SEPARATORS, j);
    }
    return out;
}

static bool IS_DIGIT(char c) { return c >= '0' && c <= '9'; }

// Finds by hand how far the number reaches and only then converts that part, so trailing text
// never gets to the converter.
double KV_TOKEN_VALUE(std::string_view t) {
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t mantissa_start = i;
    std::size_t digits = 0, int_end = i;
    while (i < t.size() && IS_DIGIT(t[i])) ++i, ++digits;
    int_end = i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IS_DIGIT(t[i])) ++i, ++digits;
    }
    // Without a single digit, as in "-" or ".", there is no number to convert.
    if (digits == 0) return 0.0;
    const std::size_t mantissa_end = i;
    std::size_t end = i;
    bool negative_exponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative_exponent = t[k++] == '-';
        // An exponent counts only if a digit follows. For "12e+" the end stays behind the mantissa
        // and the value is 12.
        if (k < t.size() && IS_DIGIT(t[k])) {
            while (k < t.size() && IS_DIGIT(t[k])) ++k;
            end = k;
        }
    }
    if (auto v = PARSE_REAL64(t.substr(0, end))) return *v;

    // Out of range: decide between overflow and underflow from the magnitude.
    const double inf = std::numeric_limits<double>::infinity();
    const double big = negative ? -inf : inf, small = negative ? -0.0 : 0.0;
    const std::string_view mantissa = t.substr(0, mantissa_end);
    // If the mantissa converts, the exponent caused the failure and its sign decides: 1e999 gives
    // infinity, 1e-999 zero. Otherwise a nonzero digit before the point means too large, and none
    // means too small.
    if (!PARSE_REAL64(mantissa)) {   // the digits alone are out of range
        for (std::size_t k = mantissa_start; k < int_end; ++k)
            if (t[k] != '0') return big;
        return small;
    }
    return negative_exponent ? small : big;
}

namespace {

// Appends one value to the spectrum; false once max_values are held.
bool PUT(KV_SPECTRUM_TEXT& s, int max_values, double x, double y) {
    // The size is compared as a signed number, so a limit of zero or below refuses the first
    // value.
    if (static_cast<long long>(s.y.size()) >= max_values) return false;
    s.x.push_back(static_cast<float>(x));
    s.y.push_back(static_cast<float>(y));
    return true;
}

}  // namespace

KV_PARSE PARSE_KV_FILE(std::string_view bytes, int file_type, int max_values, KV_SPECTRUM_TEXT& out) {
    // Clears points from an earlier read and restores the defaults of 1.0, which make the x values
    // of a type 0 file 1, 2, 3.
    out = KV_SPECTRUM_TEXT{};
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    std::size_t next = 0;
    if (file_type == KV_FILE_Y_HEADER && next < lines.size()) {
        const auto head = KV_TOKENS(lines[next++]);
        if (head.empty()) return KV_PARSE::NO_DATA;
        out.first_x = KV_TOKEN_VALUE(head[0]);
        // The interval may share the first line or stand on the second. Further tokens on a header
        // line are ignored.
        if (head.size() >= 2) {
            out.x_interval = KV_TOKEN_VALUE(head[1]);
        } else {
            if (next >= lines.size()) return KV_PARSE::NO_DATA;
            const auto second = KV_TOKENS(lines[next++]);
            if (second.empty()) return KV_PARSE::NO_DATA;
            out.x_interval = KV_TOKEN_VALUE(second[0]);
        }
    }
    for (; next < lines.size(); ++next) {
        const auto tokens = KV_TOKENS(lines[next]);
        if (file_type == KV_FILE_XY) {
            // Pairs do not continue across lines, so an odd token at the end of a line is dropped.
            for (std::size_t k = 0; k + 1 < tokens.size(); k += 2)
                if (!PUT(out, max_values, KV_TOKEN_VALUE(tokens[k]), KV_TOKEN_VALUE(tokens[k + 1])))
                    return KV_PARSE::TOO_MANY;
        } else {
            for (std::string_view tok : tokens) {
                // x is computed from the index and not by repeated addition, so rounding does not
                // build up. With the header 100 and 2, the third value gets 2 * 2 + 100 = 104.
                const double i = static_cast<double>(out.y.size());
                if (!PUT(out, max_values, i * out.x_interval + out.first_x, KV_TOKEN_VALUE(tok)))
                    return KV_PARSE::TOO_MANY;
            }
        }
    }
    return KV_PARSE::OK;
}

std::string KV_FIXED6(double value) {
    // 1e308 in fixed point with six decimals needs about 316 characters.
    char buf[400];
    // The conversion does not depend on the locale and writes no terminating zero, so the string
    // is built from the end pointer.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "nan";
    return std::string(buf, p);
}

// x is read only for type -1, and first_x and x_interval only for type 1.
std::vector<std::string> KV_FILE_LINES(const float* x, const float* y, int count, double first_x,
                                       double x_interval, int file_type) {
    std::vector<std::string> lines;
    if (file_type == KV_FILE_Y_HEADER) lines.push_back(KV_FIXED6(first_x) + " " + KV_FIXED6(x_interval) + " ");
    for (int i = 0; i < count; ++i) {
        if (file_type == KV_FILE_XY)
            lines.push_back(KV_FIXED6(static_cast<double>(x[i])) + "  " + KV_FIXED6(static_cast<double>(y[i])) + " ");
        else
            lines.push_back(KV_FIXED6(static_cast<double>(y[i])) + " ");
    }
    return lines;
}
