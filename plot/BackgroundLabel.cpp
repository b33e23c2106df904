#include "plot/BackgroundLabel.h"

#include "shell/StatFncts.h"

#include <cmath>
#include <cstdint>

void GET_DIST_STEP(float lo, float hi, float& step, float& start) {
    const float rough = (hi - lo) / 10.0f;
    int p = 0;
    auto power = [](int e) { return static_cast<float>(std::pow(10.0, e)); };
    while (rough * power(p) < 1.0f && p < 60) ++p;
    const float tp = power(p);
    const float q = rough * tp;
    std::int64_t m = 1, inc = 1;
    if (q > 1.0f) {
        do {
            m += inc;
            if (m == 6) inc = 2;
            if (m == 10) inc = 5;
            if (m == 50) inc = 10;
            if (m == 500) inc = 50;
        } while (static_cast<float>(m) < q && m < 500);
        // Past 500 the ladder climbs by 50: jump to the first multiple that reaches q.
        if (static_cast<float>(m) < q && std::isfinite(q)) {
            m = 50 * static_cast<std::int64_t>(std::ceil(static_cast<double>(q) / 50.0));
            while (static_cast<float>(m - 50) >= q) m -= 50;
            while (static_cast<float>(m) < q) m += 50;
        }
    }
    step = static_cast<float>(m) / tp;
    const float scaled = lo * tp;
    const double k = static_cast<double>(inc) * std::ceil(static_cast<double>(scaled) / static_cast<double>(inc));
    start = static_cast<float>(k) / tp;
}

void GET_DIST_STPH(const RGN_VIEW& rec, float& step, float& start) { GET_DIST_STEP(rec.XMIN, rec.XMAX, step, start); }
void GET_DIST_STPV(const RGN_VIEW& rec, float& step, float& start) { GET_DIST_STEP(rec.YMIN, rec.YMAX, step, start); }

std::vector<GRID_LINE> GRID_LINE_VALUES(float lo, float hi, float step, float start) {
    std::vector<GRID_LINE> lines;
    const float half = step / 2.0f;
    if (!(half > 0.0f) || !std::isfinite(lo) || !std::isfinite(hi)) return lines;
    float v = start - half;
    // A half step too small to move v would never end the walk: such a grid has no lines.
    while (v <= lo) {
        const float next = v + half;
        if (next == v) return lines;
        v = next;
    }
    for (int n = 1; v < hi && lines.size() < 100000; ++n) {
        lines.push_back(GRID_LINE{v, n % 2 == 0});
        const float next = v + half;
        if (next == v) break;
        v = next;
    }
    return lines;
}

std::string GRID_LABEL_TEXT(float value, float step) {
    std::string t;
    if (step < 1.0f) {
        t = FLOAT_TEXT(value, 3);
        // A line value summed to just below a power of ten (9.999998) rounds up to one
        // more digit than its field holds: the axis shows the rounded number, not stars.
        if (t.find('*') != std::string::npos && std::isfinite(value)) {
            const FLOAT_SIZE f = GET_FLOAT_SIZE(value, 3);
            t = FORMAT_FIXED(value, f.width + 1, f.decimals);
        }
    } else {
        const double r = std::round(static_cast<double>(value));
        t = std::isfinite(r) ? std::to_string(static_cast<long long>(r)) : FREE_FORM_TEXT(value);
    }
    const auto a = t.find_first_not_of(' ');
    const auto b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

bool LABEL_CENTRE_INSIDE(int px, int width, int left, int right, int& centre) {
    if (width < 0 || width > right - left) return false;
    // A centred text of width w starts w/2 left of its column (the rounding of the
    // platform's centred alignment): its first column is px - w/2, its last px - w/2 + w - 1.
    int start = px - width / 2;
    if (start < left) start = left;
    if (start + width > right) start = right - width;
    centre = start + width / 2;
    return true;
}
