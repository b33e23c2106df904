#include "xray/CreatingTheoreticalSpec.h"

#include <algorithm>
#include <cmath>

#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

// One Gaussian term. A width of 0 is the limit of a narrowing peak: the intensity at the
// reflection's own position, nothing elsewhere (and no 0/0).
float GAUSS_TERM(float intensity, float x, float centre, float w2) {
    const float dx = x - centre;
    if (w2 == 0.0f) return dx == 0.0f ? intensity : 0.0f;
    return intensity * std::exp(-(dx * dx) / w2);
}

bool COMPUTE_PROFILE(const std::array<float, 2>& range, float step, float width, int f) {
    const auto& d = DIFF_FILE_ARRAYS;
    if (!d.MADE || f < 1 || f > NUM_DIFF_FILES || SLOT(f) >= d.TTHETA.size() || SLOT(f) >= d.INTENS.size())
        return false;
    const float span = (range[1] - range[0]) / step;
    // round() takes halves away from zero; a quotient that is not a number gives no points
    const float rounded = std::isfinite(span) ? std::round(span) : 0.0f;
    PROFILE.clear();
    NUM_PROFILE_PTS = 0;
    if (rounded > static_cast<float>(THEO_MAX_POINTS)) return false;
    const int n = static_cast<int>(rounded);
    NUM_PROFILE_PTS = n;
    PROFILE.assign(static_cast<std::size_t>(std::max(n, 0)), std::array<float, 2>{0.0f, 0.0f});
    const std::size_t s = SLOT(f);
    const int reflections = std::clamp(d.NUMDATA[s], 0, std::min(d.NREFL, static_cast<int>(d.TTHETA[s].size())));
    const bool doublet = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA;
    const float w2 = width * width;
    for (int i = 1; i <= n; ++i) {
        const float x = range[0] + step * static_cast<float>(i - 1);
        float y = 0.0f;
        for (int j = 1; j <= reflections; ++j) {
            const float intensity = d.INTENS[s][SLOT(j)];
            const auto& t = d.TTHETA[s][SLOT(j)];
            // a reflection without a real position (NaN from its cell) would make every
            // point NaN: it contributes nothing
            if (std::isfinite(t[0])) y += GAUSS_TERM(intensity, x, t[0], w2);
            if (doublet && std::isfinite(t[1])) y += GAUSS_TERM(0.5f * intensity, x, t[1], w2);
        }
        PROFILE[SLOT(i)] = {x, y};
    }
    return true;
}

}  // namespace

bool CREATE_THEORETICAL_WITH_DIFF(int mode, const std::array<float, 2>& range, float step, float width, int f,
                                  const std::string& file) {
    if (mode == THEO_COMPUTE) return COMPUTE_PROFILE(range, step, width, f);
    if (mode != THEO_WRITE) return false;
    if (NUM_PROFILE_PTS < 2 || PROFILE.size() < static_cast<std::size_t>(NUM_PROFILE_PTS)) return false;
    const std::string path = TRIM_RIGHT(file);
    if (path.empty()) return false;
    return WRITE_TEXT_LINES(path, THEO_SPECTRUM_LINES());
}

std::vector<std::string> THEO_SPECTRUM_LINES() {
    std::vector<std::string> lines;
    const std::size_t n = std::min(PROFILE.size(), static_cast<std::size_t>(std::max(NUM_PROFILE_PTS, 0)));
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(TRIM(FLOAT_TEXT(PROFILE[i][0], -1)) + "," + TRIM(FLOAT_TEXT(PROFILE[i][1], -1)));
    return lines;
}

float FIELD_REAL_OR(std::string_view text, float fallback) {
    float v = 0.0f;
    return READ_FREE_FORM_REALS(text, &v, 1) == 1 ? v : fallback;
}
