#include "raman-search/SearchMatchDialog.h"

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "shell/FilePaths.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimax.h"
#include "spectra/SpecDataManager.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>

// ---- the page interface ---------------------------------------------------------------------

void RAMAN_PAGE::SET_STATUS_TEXT(const std::string&) {}
void RAMAN_PAGE::SET_SEARCH_BUTTON_TEXT(const std::string&) {}
void RAMAN_PAGE::ENABLE_SEARCH_BUTTON(bool) {}
void RAMAN_PAGE::FILL_RESULT_LIST(int) {}

bool RAMAN_PAGE::ADD_SPECTRUM_FILE(const std::string& path) {
    return LOAD_SPECTRUM_FILE(path, false) == SPEC_READ_STATUS::LOADED;
}

void RAMAN_PAGE::REMOVE_SPECTRUM(int slot) { DELETE_SPECDATA_FILE(slot); }

void RAMAN_PAGE::SHOW_MESSAGE(const std::string&, const std::string&) {}

namespace {
RAMAN_PAGE DEFAULT_PAGE;
RAMAN_PAGE* PAGE = &DEFAULT_PAGE;
}  // namespace

void SET_RAMAN_PAGE(RAMAN_PAGE* page) { PAGE = page ? page : &DEFAULT_PAGE; }
RAMAN_PAGE& CURRENT_RAMAN_PAGE() { return *PAGE; }

// ---- orders -----------------------------------------------------------------------------------

namespace {

// Selection sort of idx by key: at each position the first best key of the rest is
// exchanged in (the candidate is replaced only when better() holds strictly), the key
// moving with its entry number. The tie order of this exchange sort is kept on purpose.
template <class KEY, class BETTER>
void SELECTION_SORT_LITERAL(std::vector<KEY>& key, std::vector<int>& idx, std::size_t n, BETTER better) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::size_t m = i;
        for (std::size_t k = i + 1; k < n; ++k)
            if (better(key[k], key[m])) m = k;
        if (m != i) {
            std::swap(key[i], key[m]);
            std::swap(idx[i], idx[m]);
        }
    }
}

// The same exchanges in O(n log n). The keys are picked best first, so only positions
// need following: for each run of equal keys a heap of the positions its entries hold;
// at step i the first position of the best remaining key is exchanged with i, and the
// entry that stood at i (the first position of its own key, since every place before i
// is settled) moves to the vacated position. Needs a strict weak order (no NaN keys).
// `sorted`, when given, is every position ordered best key first (any order among equal keys).
template <class KEY, class BETTER>
void SELECTION_SORT(const std::vector<KEY>& key, std::vector<int>& idx, BETTER better,
                    std::vector<std::uint32_t>* sorted = nullptr) {
    const std::size_t n = std::min(key.size(), idx.size());
    if (n < 64) {
        std::vector<KEY> work(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(n));
        return SELECTION_SORT_LITERAL(work, idx, n, better);
    }
    std::vector<std::uint32_t> own;
    if (!sorted) {
        own.resize(n);
        for (std::size_t k = 0; k < n; ++k) own[k] = static_cast<std::uint32_t>(k);
        std::sort(own.begin(), own.end(), [&](std::uint32_t a, std::uint32_t b) { return better(key[a], key[b]); });
    }
    const std::vector<std::uint32_t>& order = sorted ? *sorted : own;
    // runs of equal keys, best first; each run's positions as a min-heap in one flat array
    std::vector<std::uint32_t> run_of(n), start, count, heap(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (k == 0 || better(key[order[k - 1]], key[order[k]])) {
            start.push_back(static_cast<std::uint32_t>(k));
            count.push_back(0);
        }
        run_of[order[k]] = static_cast<std::uint32_t>(start.size() - 1);
        heap[k] = order[k];
        ++count.back();
    }
    const auto later = std::greater<std::uint32_t>();
    for (std::size_t r = 0; r < start.size(); ++r)
        std::make_heap(heap.begin() + start[r], heap.begin() + start[r] + count[r], later);
    std::size_t best = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        while (count[best] == 0) ++best;
        auto* h = heap.data() + start[best];
        const std::uint32_t m = h[0];
        std::pop_heap(h, h + count[best]--, later);
        if (m == i) continue;
        const std::uint32_t w = run_of[i];   // the entry at i moves to m
        auto* hw = heap.data() + start[w];
        std::pop_heap(hw, hw + count[w], later);   // its top is i
        hw[count[w] - 1] = m;
        std::push_heap(hw, hw + count[w], later);
        run_of[m] = w;
        std::swap(idx[i], idx[m]);
    }
}

std::size_t ENTRIES() {
    return static_cast<std::size_t>(std::max(0, NUM_LIB_ENTRIES));
}

}  // namespace

namespace {

// Positions of p (no NaN) ordered by falling value, equal values (+0 and -0 too) in rising
// position: a stable radix sort on the values' bits, made to rise as the values fall.
std::vector<std::uint32_t> FALLING_ORDER(const std::vector<float>& p) {
    const std::size_t n = p.size();
    std::vector<std::uint32_t> key(n), order(n), key2(n), order2(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float v = p[k] == 0.0f ? 0.0f : p[k];
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);   // rises with the value
        key[k] = ~u;
        order[k] = static_cast<std::uint32_t>(k);
    }
    for (int shift = 0; shift < 32; shift += 8) {
        std::size_t count[257] = {};
        for (std::size_t k = 0; k < n; ++k) ++count[((key[k] >> shift) & 0xFFu) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t at = count[(key[k] >> shift) & 0xFFu]++;
            key2[at] = key[k];
            order2[at] = order[k];
        }
        key.swap(key2);
        order.swap(order2);
    }
    return order;
}

bool ANY_NAN(const std::vector<float>& p) {
    return std::any_of(p.begin(), p.end(), [](float v) { return std::isnan(v); });
}

}  // namespace

void SORT_PERCENTS() {
    auto& R = SEARCH_RESULTS;
    const std::size_t n = std::min(ENTRIES(), std::min(R.MI_PERCENTS.size(), R.MI_SORTINDEX.size()));
    std::vector<float> p(R.MI_PERCENTS.begin(), R.MI_PERCENTS.begin() + static_cast<std::ptrdiff_t>(n));
    R.MI_SORTINDEXPERCENTS.assign(R.MI_SORTINDEX.begin(), R.MI_SORTINDEX.begin() + static_cast<std::ptrdiff_t>(n));
    auto greater = [](float a, float b) { return a > b; };
    if (ANY_NAN(p)) return SELECTION_SORT_LITERAL(p, R.MI_SORTINDEXPERCENTS, n, greater);
    std::vector<std::uint32_t> order = FALLING_ORDER(p);
    SELECTION_SORT(p, R.MI_SORTINDEXPERCENTS, greater, &order);
}

void SORT_PERCENTS_TOP(int places) {
    auto& R = SEARCH_RESULTS;
    const std::size_t n = std::min(ENTRIES(), std::min(R.MI_PERCENTS.size(), R.MI_SORTINDEX.size()));
    const std::size_t K = static_cast<std::size_t>(std::max(places, 0));
    std::vector<float> p(R.MI_PERCENTS.begin(), R.MI_PERCENTS.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < 64 || K + 1 >= n || ANY_NAN(p)) return SORT_PERCENTS();
    R.MI_SORTINDEXPERCENTS.assign(R.MI_SORTINDEX.begin(), R.MI_SORTINDEX.begin() + static_cast<std::ptrdiff_t>(n));
    if (K == 0) return;
    // only entries at least as good as the K-th best are ever picked in the first K steps;
    // the others are followed only as the places they are exchanged out of
    std::vector<float> t(p);
    std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(K - 1), t.end(), std::greater<float>());
    const float least = t[K - 1];
    struct CANDIDATE { std::size_t pos; float key; };
    std::vector<CANDIDATE> cand;
    for (std::size_t k = 0; k < n; ++k)
        if (!(least > p[k])) cand.push_back({k, p[k]});
    for (std::size_t i = 0; i < K; ++i) {
        CANDIDATE* best = nullptr;
        CANDIDATE* at_i = nullptr;
        for (CANDIDATE& c : cand) {
            if (c.pos < i) continue;
            if (c.pos == i) at_i = &c;
            if (!best || c.key > best->key || (!(best->key > c.key) && c.pos < best->pos)) best = &c;
        }
        const std::size_t m = best->pos;
        if (m == i) continue;
        std::swap(R.MI_SORTINDEXPERCENTS[i], R.MI_SORTINDEXPERCENTS[m]);
        if (at_i) at_i->pos = m;
        best->pos = i;
    }
}

void SORT_ZIRVOIDS() {
    auto& R = SEARCH_RESULTS;
    const std::size_t n = std::min(ENTRIES(), std::min(R.MIZIRVO_ID.size(), R.MI_SORTINDEX.size()));
    std::vector<std::string> id;
    for (std::size_t k = 0; k < n; ++k) id.push_back(PAD_FIELD(R.MIZIRVO_ID[k], 7));
    R.MI_SORTINDEXID.assign(R.MI_SORTINDEX.begin(), R.MI_SORTINDEX.begin() + static_cast<std::ptrdiff_t>(n));
    // std::string compares bytes as unsigned char, as the ids' byte values are meant
    SELECTION_SORT(id, R.MI_SORTINDEXID, [](const std::string& a, const std::string& b) { return a < b; });
}

int ENTRY_OF_ROW(int row) {
    const auto& R = SEARCH_RESULTS;
    if (row < 0) return 0;
    const auto r = static_cast<std::size_t>(row);
    switch (SEARCH_SORT_MODE) {
    case SORT_BY_MATCH: return r < R.MI_SORTINDEXPERCENTS.size() ? R.MI_SORTINDEXPERCENTS[r] : 0;
    case SORT_BY_ID: return r < R.MI_SORTINDEXID.size() ? R.MI_SORTINDEXID[r] : 0;
    default: return r < R.MI_FILENAMES.size() ? row + 1 : 0;
    }
}

// ---- the result list --------------------------------------------------------------------------

std::string MATCH_CELL_TEXT(float percent) {
    const float a = std::fabs(percent);
    const long long v = (std::isfinite(a) && a < 1e12f) ? std::llround(a) : 0;   // halves away from zero
    if (v == 0) return "--             ";   // "--" and 13 blanks
    // FREE_FORM_INT's field of 12, right-aligned, and three blanks (written by hand: one per row)
    char digits[24];
    int d = 0;
    for (long long u = v; u > 0; u /= 10) digits[d++] = static_cast<char>('0' + u % 10);
    std::string text(static_cast<std::size_t>(std::max(12 - d, 0)), ' ');
    while (d > 0) text += digits[--d];
    text += "   ";
    return text;
}

bool ENTRY_MARKED_LOADED(int j) {
    const auto& R = SEARCH_RESULTS;
    if (j < 1 || SLOT(j) >= R.MI_FILENAMES.size()) return false;
    const int loaded = std::min<int>(NUM_SPECTRA, static_cast<int>(SPECDATA.NAME.size()));
    if (loaded < 1) return false;
    const std::string& f = R.MI_FILENAMES[SLOT(j)];
    const std::size_t dot = f.find('.');
    // up to the first "." (a name without one loses its last character in the comparison)
    const std::size_t p = dot != std::string::npos ? dot + 1 : TRIM_RIGHT(f).size();
    const std::size_t L = p >= 1 ? p - 1 : 0;
    const std::string key = PAD_FIELD(f, L);
    for (int s = 1; s <= loaded; ++s)
        if (PAD_FIELD(SPECDATA.NAME[SLOT(s)], L) == key) return true;
    return false;
}

namespace {

// NAME_CELL_TEXT written into text, whose room is reused.
void NAME_CELL_TEXT_INTO(std::string& text, int j, bool loaded) {
    const auto& R = SEARCH_RESULTS;
    text.clear();
    if (j < 1 || SLOT(j) >= R.MINAMES.size()) return;
    const std::string& names = R.MINAMES[SLOT(j)];
    const std::string& wave = R.MI_WAVE[SLOT(j)];
    std::size_t end = names.size();
    while (end > 0 && (names[end - 1] == ' ' || names[end - 1] == '\0'))
        --end;   // as TRIM_RIGHT
    text.reserve(end + 12);
    if (loaded) text += "<) ";
    text.append(names, 0, end);
    text += "  (";
    text.append(wave, 0, std::min<std::size_t>(3, wave.size()));
    text.append(3 - std::min<std::size_t>(3, wave.size()), ' ');
    text += "nm)";
}

// The last list: each row's entry and match as they were when it was filled, and the
// name texts given to single rows since.
std::vector<int> LIST_ENTRY;
std::vector<float> LIST_MATCH;
std::map<int, std::string> LIST_NAME;

}  // namespace

std::string NAME_CELL_TEXT(int j, bool loaded) {
    std::string text;
    NAME_CELL_TEXT_INTO(text, j, loaded);
    return text;
}

void RAMAN_LIBRARY_LIST(int n) {
    RAMAN_PAGE& page = CURRENT_RAMAN_PAGE();
    if (n < 1) {
        page.SET_SEARCH_BUTTON_TEXT("Compile");
        page.SET_STATUS_TEXT(TXT_LIBRARY_NEEDS_COMPILING);
        return;
    }
    const auto& R = SEARCH_RESULTS;
    LIST_ENTRY.clear();
    LIST_MATCH.clear();
    LIST_NAME.clear();
    for (int r = 0; r < n; ++r) {
        const int j = ENTRY_OF_ROW(r);
        if (j < 1 || SLOT(j) >= R.MI_PERCENTS.size()) break;
        LIST_ENTRY.push_back(j);
        LIST_MATCH.push_back(R.MI_PERCENTS[SLOT(j)]);
    }
    page.FILL_RESULT_LIST(static_cast<int>(LIST_ENTRY.size()));
}

void CLEAR_RESULT_LIST() {
    if (LIST_ENTRY.empty()) return;   // nothing listed: a page that shows no rows stays as it is
    LIST_ENTRY.clear();
    LIST_MATCH.clear();
    LIST_NAME.clear();
    CURRENT_RAMAN_PAGE().FILL_RESULT_LIST(0);
}

RAMAN_PAGE::ROW RESULT_ROW(int r) {
    RAMAN_PAGE::ROW row;
    if (r < 0 || static_cast<std::size_t>(r) >= LIST_ENTRY.size()) return row;
    const auto& R = SEARCH_RESULTS;
    const int j = LIST_ENTRY[static_cast<std::size_t>(r)];
    row.MATCH = MATCH_CELL_TEXT(LIST_MATCH[static_cast<std::size_t>(r)]);
    if (const auto given = LIST_NAME.find(r); given != LIST_NAME.end()) row.NAME = given->second;
    else NAME_CELL_TEXT_INTO(row.NAME, j, ENTRY_MARKED_LOADED(j));
    if (SLOT(j) < R.MIZIRVO_ID.size()) row.ID = PAD_FIELD(R.MIZIRVO_ID[SLOT(j)], 7);
    return row;
}

void SET_RESULT_NAME(int r, const std::string& text) {
    if (r >= 0 && static_cast<std::size_t>(r) < LIST_ENTRY.size()) LIST_NAME[r] = text;
}

// ---- mineral details --------------------------------------------------------------------------

std::string CHEMISTRY_TEXT(std::string_view chemistry) {
    const std::string c = STRIP_BLANKS(chemistry);
    std::string out;
    bool skipping = false;
    for (char ch : c) {
        if (skipping) {
            if (ch == '^') skipping = false;
            continue;
        }
        if (ch == '^') skipping = true;
        else if (ch != ' ') out += ch;
    }
    return out;
}

std::string MINERAL_DETAILS_TEXT(int row) {
    if (row == -1) return " ";
    if (row == -99) return "Number of files in search library: " + FREE_FORM_INT(NUM_LIB_ENTRIES);
    const int j = row >= 0 && row < NUM_LIB_ENTRIES ? ENTRY_OF_ROW(row) : 0;
    const auto& R = SEARCH_RESULTS;
    if (j < 1 || SLOT(j) >= R.MINAMES.size()) return {};
    HEADER_TEXTS.ZIRVOID = std::string(CUT_TO(R.MIZIRVO_ID[SLOT(j)], 255));
    HEADER_TEXTS.NAMES = std::string(CUT_TO(R.MINAMES[SLOT(j)], 255));
    HEADER_TEXTS.LOCALITY = std::string(CUT_TO(R.LOCALITIES[SLOT(j)], 255));
    HEADER_TEXTS.CHEMISTRY = CHEMISTRY_TEXT(R.CHEMISTRIES[SLOT(j)]);
    return STRIP_BLANKS(HEADER_TEXTS.ZIRVOID) + "\r" + STRIP_BLANKS(HEADER_TEXTS.NAMES) + "\r" +
           STRIP_BLANKS(HEADER_TEXTS.CHEMISTRY) + "\r" + STRIP_BLANKS(HEADER_TEXTS.LOCALITY);
}

// ---- rebuilding a reference file ------------------------------------------------------------

bool IS_PLAIN_FILE_NAME(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return SPLIT_PROGRAM_NAME(name).FOLDER.empty();
}

bool FILL_SPECDATA_FROM_SEARCH(const std::string& folder_in, std::string_view name_in) {
    const std::string folder = TRIM_RIGHT(folder_in);
    const std::string_view cut = name_in.substr(0, name_in.find('\0'));
    const std::string name = TRIM_RIGHT(LEFT_BLANKS_OFF(cut));
    if (!IS_PLAIN_FILE_NAME(name)) return false;   // the name must not lead out of the folder
    const std::string combined = folder + COMBINED_LIBRARY_NAME;
    if (!IS_FILE(combined)) return false;
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(combined, lines) || lines.empty()) return false;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        std::string_view line = CUT_TO(lines[i], 256);
        if (i == 0) line = LEFT_BLANKS_OFF(line);
        if (TRIM_RIGHT(line) == name) break;
    }
    if (i >= lines.size()) return false;
    const std::string out_path = folder + name;
    if (!IS_FILE(out_path)) {   // an existing file is loaded as it is, never replaced
        std::vector<std::string> out;
        for (++i; i < lines.size(); ++i) {
            float xy[2];
            if (READ_FREE_FORM_REALS(CUT_TO(lines[i], 256), xy, 2) != 2) break;
            out.push_back(FREE_FORM_REAL(xy[0]) + FREE_FORM_REAL(xy[1]));
        }
        if (!WRITE_TEXT_LINES(out_path, out)) return false;
    }
    WORK_FILE = out_path;
    return CURRENT_RAMAN_PAGE().ADD_SPECTRUM_FILE(out_path);
}

// ---- type-ahead and web pages -----------------------------------------------------------------

int GET_MINERAL_ROW(int key, int row) {
    if (key < 'A' || key > 'Z') return row;
    const int n = std::max(0, NUM_LIB_ENTRIES);
    const auto& R = SEARCH_RESULTS;
    auto starts = [&](int r) {
        const int j = ENTRY_OF_ROW(r);
        if (j < 1 || SLOT(j) >= R.MINAMES.size()) return false;
        const std::string& names = R.MINAMES[SLOT(j)];
        return !names.empty() && names[0] == static_cast<char>(key);
    };
    for (int r = std::max(row + 1, 0); r < n; ++r)
        if (starts(r)) return r;
    if (row >= 0)
        for (int r = 0; r <= row && r < n; ++r)
            if (starts(r)) return r;
    return row;
}

std::string REFERENCE_ENTRY_ADDRESS(std::string_view id) {
    const std::string clean = STRIP_BLANKS(id);
    if (clean.empty() || clean.size() > 7) return {};
    for (const char c : clean)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    return std::string(REFERENCE_SITE) + "/" + clean;
}
