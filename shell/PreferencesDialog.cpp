#include "shell/PreferencesDialog.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

namespace {

// First free-form value of a line, or empty when the line holds none.
std::string_view FIRST_VALUE(std::string_view line) {
    const auto fields = SPLIT_FREE_FORM(line);
    return fields.empty() ? std::string_view{} : fields.front();
}

// A logical value: T or F, optionally after a point (".TRUE.", ".f"); what follows the
// letter does not matter.
std::optional<bool> PARSE_FLAG(std::string_view v) {
    if (!v.empty() && v.front() == '.') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    if (v.front() == 'T' || v.front() == 't') return true;
    if (v.front() == 'F' || v.front() == 'f') return false;
    return std::nullopt;
}

bool READ_ONE(std::string_view line, bool& out) {
    auto v = PARSE_FLAG(FIRST_VALUE(line));
    if (v) out = *v;
    return v.has_value();
}
bool READ_ONE(std::string_view line, int& out) {
    auto v = PARSE_INT(FIRST_VALUE(line));
    if (v) out = *v;
    return v.has_value();
}
bool READ_ONE(std::string_view line, float& out) {
    const std::string_view first = FIRST_VALUE(line);
    auto v = first.empty() ? std::nullopt : PARSE_REAL(first);
    if (v) out = *v;
    return v.has_value();
}

std::string LINE_OF(bool v) { return FREE_FORM_FLAG(v); }
std::string LINE_OF(int v) { return FREE_FORM_INT(v); }
std::string LINE_OF(float v) { return FLOAT_TEXT(v, -1); }

// The sixteen values in file order, for reading and writing alike.
template <class Record, class F>
void FOR_EACH_PREFERENCE(Record& p, F&& f) {
    f(p.PREF_REPLACE_ON_OPEN) && f(p.X_DIRECTION) && f(p.SCALE_ON_ZOOM) && f(p.SCALE_TO_PRIMARY) &&
        f(p.KEEP_ALL_IN_VIEW) && f(p.PREF_6) && f(p.PREF_7) && f(p.WAVELENGTH1) && f(p.WAVELENGTH2) &&
        f(p.WAVE_CHOICE) && f(p.HKL_PEN_SIZE) && f(p.PEAK_PEN_SIZE) && f(p.DOUBLET_MODE) &&
        f(p.PEAK_SHAPE) && f(p.PEAK_ACCEPT_ASK) && f(p.PANEL_DOCKED);
}

}  // namespace

int READ_PREFERENCES_TEXT(std::string_view bytes, PREFERENCES_RECORD& prefs) {
    const std::vector<std::string> lines = SPLIT_LINES(bytes);
    std::size_t k = 0;
    FOR_EACH_PREFERENCE(prefs, [&](auto& value) {
        if (k >= lines.size() || !READ_ONE(lines[k], value)) return false;
        ++k;
        return true;
    });
    return static_cast<int>(k);
}

std::vector<std::string> PREFERENCES_LINES(const PREFERENCES_RECORD& prefs) {
    std::vector<std::string> lines;
    FOR_EACH_PREFERENCE(prefs, [&](const auto& value) {
        lines.push_back(LINE_OF(value));
        return true;
    });
    return lines;
}

int SANE_PREFERENCES(PREFERENCES_RECORD& p) {
    const PREFERENCES_RECORD start;
    int replaced = 0;
    auto keep_if = [&](auto& value, auto start_value, bool sane) {
        if (sane) return;
        value = start_value;
        ++replaced;
    };
    auto one_of = [](int v, std::initializer_list<int> allowed) {
        return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
    };
    // 0 is the start value (no wavelength set yet); anything else must be an X-ray
    // wavelength a diffractometer uses, else no line falls inside the pattern.
    auto wavelength_ok = [](float w) { return w == 0.0f || (w >= MIN_XRAY_WAVELENGTH && w <= MAX_XRAY_WAVELENGTH); };
    keep_if(p.X_DIRECTION, start.X_DIRECTION, one_of(p.X_DIRECTION, {1, 2}));
    keep_if(p.WAVELENGTH1, start.WAVELENGTH1, wavelength_ok(p.WAVELENGTH1));
    keep_if(p.WAVELENGTH2, start.WAVELENGTH2, wavelength_ok(p.WAVELENGTH2));
    keep_if(p.WAVE_CHOICE, start.WAVE_CHOICE, one_of(p.WAVE_CHOICE, {1, 2, 3}));
    keep_if(p.HKL_PEN_SIZE, start.HKL_PEN_SIZE, p.HKL_PEN_SIZE >= 1 && p.HKL_PEN_SIZE <= 5);
    keep_if(p.PEAK_PEN_SIZE, start.PEAK_PEN_SIZE, p.PEAK_PEN_SIZE >= 1 && p.PEAK_PEN_SIZE <= 5);
    keep_if(p.DOUBLET_MODE, start.DOUBLET_MODE, one_of(p.DOUBLET_MODE, {DOUBLET_SINGLET, DOUBLET_KALPHA}));
    // The fit and the drawing have no pseudo-Voigt profile: with it the search finds nothing.
    keep_if(p.PEAK_SHAPE, start.PEAK_SHAPE, one_of(p.PEAK_SHAPE, {PEAK_SHAPE_GAUSS, PEAK_SHAPE_LORENTZ}));
    return replaced;
}

bool READ_PREFERENCES_FILE(const std::string& path) {
    const auto bytes = READ_FILE_BYTES(path);
    if (!bytes) return false;
    READ_PREFERENCES_TEXT(*bytes, PREFERENCES);
    SANE_PREFERENCES(PREFERENCES);
    return true;
}

bool WRITE_PREFERENCES_FILE(const std::string& path) {
    PREFERENCES_RECORD sane = PREFERENCES;
    SANE_PREFERENCES(sane);
    return WRITE_TEXT_LINES(path, PREFERENCES_LINES(sane));
}
