// Handlers that throw under a message, through the real window and dialog procedures: the
// test program's allocator fails one chosen allocation, as an exhausted heap would, inside
// commands that change the primary spectrum, an open that replaces the collection, a page
// button, a paint and a dialog's start. For every allocation such a command makes in turn
// the program keeps running, says so once, and the spectra are byte for byte as before.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "edit/SpecEditDialogWin.h"
#include "edit/SpecUNDOWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SecRgnViewer.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnPainterWin.h"
#include "resources/resource.h"
#include "spectra/SpecDataManager.h"
#include "shell/GuardedProcWin.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"

// ---- Allocation failure on demand ------------------------------------------------------
// While armed, the COUNTDOWN-th allocation of at least MIN_BYTES made on the armed thread
// throws std::bad_alloc; then the allocator is disarmed. Other threads (the box answerer)
// are never failed.
namespace {
std::atomic<bool> ARMED{false};
long COUNTDOWN = 0;
std::size_t MIN_BYTES = 0;
DWORD ARMED_THREAD = 0;
bool FAILED_ONE = false;

void ARM(long nth, std::size_t min_bytes) {
    COUNTDOWN = nth;
    MIN_BYTES = min_bytes;
    ARMED_THREAD = GetCurrentThreadId();
    FAILED_ONE = false;
    ARMED = true;
}
// Disarms; true when the chosen allocation was made (and failed).
bool DISARM() {
    ARMED = false;
    return FAILED_ONE;
}
}  // namespace

void* operator new(std::size_t n) {
    if (ARMED.load(std::memory_order_relaxed) && n >= MIN_BYTES && GetCurrentThreadId() == ARMED_THREAD &&
        --COUNTDOWN == 0) {
        ARMED = false;
        FAILED_ONE = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fs = std::filesystem;

namespace {

// The undo counter of the primary spectrum ("current last", as its file holds it), found
// through the store's index; empty when the spectrum has none.
std::string UNDO_COUNTER() {
    if (UNDO_FOLDER().empty() || PRIMARY_SPEC < 1) return {};
    const std::string key = UNDO_KEY(PRIMARY_SPEC);
    std::vector<std::string> lines;
    if (!READ_TEXT_LINES(UNDO_FOLDER() + UNDO_INDEX_NAME(), lines)) return {};
    std::string record;
    for (const std::string& line : lines) {
        const std::size_t blank = line.rfind(' ');
        if (blank != std::string::npos && line.substr(0, blank) == key) record = line.substr(blank + 1);
    }
    if (record.empty()) return {};
    const auto bytes = READ_FILE_BYTES(UNDO_FOLDER() + TRIM_RIGHT(record) + ".num");
    return bytes ? *bytes : std::string();
}

// The spectrum records as they are, every array byte for byte, with the primary
// spectrum's undo counter: Undo and Redo must go where the spectrum is.
struct COLLECTION {
    SPECDATA_RECORD data;
    int num = 0, primary = 0, max_spectra = 0, max_points = 0;
    std::string undo_counter;
};
COLLECTION TAKE() { return {SPECDATA, NUM_SPECTRA, PRIMARY_SPEC, MAX_SPECTRA, MAX_POINTS, UNDO_COUNTER()}; }

template <class T>
bool SAME_BYTES(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
bool SAME(const COLLECTION& a, const COLLECTION& b) {
    const auto& s = a.data;
    const auto& t = b.data;
    if (a.num != b.num || a.primary != b.primary || a.max_spectra != b.max_spectra || a.max_points != b.max_points ||
        a.undo_counter != b.undo_counter)
        return false;
    if (s.X.size() != t.X.size() || s.Y.size() != t.Y.size()) return false;
    for (std::size_t k = 0; k < s.X.size(); ++k)
        if (!SAME_BYTES(s.X[k], t.X[k])) return false;
    for (std::size_t k = 0; k < s.Y.size(); ++k)
        if (!SAME_BYTES(s.Y[k], t.Y[k])) return false;
    return s.NAME == t.NAME && s.PATH == t.PATH && SAME_BYTES(s.Y_EXTREMES, t.Y_EXTREMES) &&
           SAME_BYTES(s.STACK_BUFF, t.STACK_BUFF) && SAME_BYTES(s.SCALE_FACT, t.SCALE_FACT) &&
           SAME_BYTES(s.ABS_SCALE, t.ABS_SCALE) && SAME_BYTES(s.WAVE_INFO, t.WAVE_INFO) &&
           SAME_BYTES(s.NUMDATA, t.NUMDATA) && SAME_BYTES(s.DTYPE, t.DTYPE) && SAME_BYTES(s.ACTIVE, t.ACTIVE) &&
           SAME_BYTES(s.SERIAL, t.SERIAL);
}

// A noisy rising line with a cosmic-ray spike at index 40 (x = 140), in values that the
// undo records keep exactly.
constexpr int N_POINTS = 120;
std::vector<float> NOISY_Y() {
    std::vector<float> y(N_POINTS);
    for (int i = 0; i < N_POINTS; ++i)
        y[static_cast<std::size_t>(i)] = 200.0f + 0.5f * static_cast<float>(i) + static_cast<float>((i * 7) % 5);
    y[40] = 5000.0f;
    return y;
}

constexpr const char* MEMORY_TEXT = "Not enough memory to ";

class Guarded : public AppTest {
  protected:
    Guarded() : AppTest("vx_guarded_") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        PREFERENCES = PREFERENCES_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 10, 10, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
        PUMP();
    }
    void TearDown() override {
        ARMED = false;
        AppTest::TearDown();
    }
    // One spectrum, primary, registered with an undo store of its own; the cross-hair on
    // point 60. Loaded by hand: the arrays hold exactly its points.
    void LOAD() {
        CREATE_APPEND_UNDO_FILE(UNDO_PREPARE, main_);   // every run starts from the same record
        RESET_COLLECTION_AND_VIEW();
        LAST_SPEC_SERIAL = 1000;   // the same spectrum in every run of an action
        LOAD_BY_HAND(RAMP(N_POINTS, 100.0f, 1.0f), NOISY_Y(), "sample", folder_);
        CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
        PUMP();
        MAIN_VIEW_STATE.CROSSHAIR_ON = true;
        MAIN_VIEW_STATE.CROSS_SPEC = 1;
        MAIN_VIEW_STATE.CROSS_POINT = 60;
        PUMP();
    }
    // The same spectrum read from a file into arrays of the reader's first capacities.
    void READ() {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        RESET_COLLECTION_AND_VIEW();
        const std::string path = folder_ + "sample.txt";
        if (!fs::exists(path)) {
            std::vector<std::string> lines;
            const std::vector<float> y = NOISY_Y();
            for (int i = 0; i < N_POINTS; ++i)
                lines.push_back(FREE_FORM_REAL(100.0f + static_cast<float>(i)) + "," +
                                FREE_FORM_REAL(y[static_cast<std::size_t>(i)]));
            EXPECT_TRUE(WRITE_TEXT_LINES(path, lines));
        }
        LAST_SPEC_SERIAL = 1000;
        EXPECT_EQ(LOAD_SPECTRUM_FILE(path, true), SPEC_READ_STATUS::LOADED);
        SHOW_LOADED();
    }
    void SHOW_LOADED() {
        MAIN_VIEW_STATE.ZOOMED_OUT = true;
        MAINRGNRESET();
        SEC_SCREEN_SETUP();
        HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
        AFTERUPDATESP(1);
        CREATE_APPEND_UNDO_FILE(UNDO_REGISTER);
        PUMP();
    }
    // A spectrum file of 12,000 points (beyond the arrays' first 10,000: the open grows them).
    std::string BIG_FILE() {
        const std::string path = folder_ + "big.txt";
        if (!fs::exists(path)) {
            std::vector<std::string> lines;
            for (int i = 0; i < 12000; ++i)
                lines.push_back(FREE_FORM_REAL(100.0f + 0.25f * static_cast<float>(i)) + "," +
                                FREE_FORM_REAL(50.0f + static_cast<float>(i % 97)));
            EXPECT_TRUE(WRITE_TEXT_LINES(path, lines));
        }
        return path;
    }

    struct CASE {
        const char* name;
        std::function<void()> prepare, act;
        std::size_t min_bytes;   // only allocations this large are failed, to keep the run short
    };
    // Fails the first, second, ... allocation of the action until one run of it makes no
    // failed allocation. After each failure: one message, naming memory; the collection
    // byte for byte as before (or, when the failure was in a paint that the action called
    // for, as the action leaves it); the main window still there. Returns the number of
    // failures made.
    int SWEEP(const CASE& c) {
        c.prepare();
        const COLLECTION start = TAKE();
        c.act();
        PUMP();
        const COLLECTION done = TAKE();
        EXPECT_FALSE(SAME(start, done)) << c.name << ": the action changes nothing";
        int failures = 0;
        for (long k = 1; k <= 3000; ++k) {
            c.prepare();
            const COLLECTION before = TAKE();
            EXPECT_TRUE(SAME(before, start)) << c.name;
            ANSWER_QUESTIONS();
            ARM(k, c.min_bytes);
            c.act();
            const bool failed = DISARM();
            PUMP();
            if (!failed) {
                EXPECT_TRUE(QUESTIONS.empty()) << c.name << ": " << QUESTIONS.front().text;
                EXPECT_TRUE(SAME(TAKE(), done)) << c.name;
                return failures;
            }
            ++failures;
            EXPECT_TRUE(IsWindow(main_)) << c.name << " allocation " << k;
            // The tool bar's refresh after finished work passes its failure over (the
            // buttons catch up at the next refresh): no message, the work done.
            if (QUESTIONS.empty() && SAME(TAKE(), done)) continue;
            if (QUESTIONS.size() != 1) {
                ADD_FAILURE() << c.name << " allocation " << k << ": " << QUESTIONS.size() << " messages";
                continue;
            }
            const std::string& text = QUESTIONS[0].text;
            EXPECT_EQ(text.rfind(MEMORY_TEXT, 0), 0u) << c.name << " allocation " << k << ": " << text;
            EXPECT_EQ(QUESTIONS[0].title, TTL_HANDLER_FAILED);
            const COLLECTION now = TAKE();
            if (text == "Not enough memory to draw the window.")
                EXPECT_TRUE(SAME(now, before) || SAME(now, done)) << c.name << " allocation " << k;
            else
                EXPECT_TRUE(SAME(now, before)) << c.name << " allocation " << k << ": " << text;
        }
        ADD_FAILURE() << c.name << ": still failing after 3000 allocations";
        return failures;
    }
};

}  // namespace

// The commands that change the primary spectrum, each through the procedure that gets it.
TEST_F(Guarded, FailedAllocationInAnEditTellsOnceAndKeepsTheSpectrum) {
    const auto command = [this](int id) { return [this, id] { COMMAND(id); }; };
    const auto load = [this] { LOAD(); };
    const auto load_and_edit = [this] {   // an edit to undo
        LOAD();
        SPECDATA.Y[0][80] = 900.0f;
        CREATE_APPEND_UNDO_FILE(UNDO_RECORD);
        PUMP();
    };
    const CASE cases[] = {
        {"Trim Right", load, command(IDM_TRIM_RIGHT), 64},
        {"Trim Left", load, command(IDM_TRIM_LEFT), 64},
        {"Auto Remove CRE", load, command(IDM_AUTO_CRE), 64},
        {"Undo", load_and_edit, command(IDM_UNDO), 64},
    };
    for (const CASE& c : cases) EXPECT_GT(SWEEP(c), 3) << c.name;
    // At a real message box, answered as a user would: the cut is told and undone.
    CALLMESSAGEBOX_HOOK = nullptr;
    LOAD();
    const COLLECTION before = TAKE();
    {
        BoxAnswerer user(TTL_HANDLER_FAILED, IDOK);
        ARM(3, 64);
        COMMAND(IDM_TRIM_RIGHT);
        ASSERT_TRUE(DISARM());
        user.WAIT();
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].text, "Not enough memory to carry out \"Trim right of cursor\".");
    }
    EXPECT_TRUE(SAME(TAKE(), before));
    // Still running: the command works once memory is there again.
    LOAD();
    COMMAND(IDM_TRIM_RIGHT);
    PUMP();
    EXPECT_EQ(SPECDATA.NUMDATA[0], 60);
}

// Apply on the SpecEdit page goes through the page's own procedure.
TEST_F(Guarded, FailedAllocationUnderThePagesApplyKeepsTheSpectrum) {
    LOAD();
    COMMAND(IDM_MODE_EDIT_SPECTRUM);
    PUMP();
    HWND page = WINDOW_HANDLES.HSPECEDIT_PAGE;
    ASSERT_TRUE(IsWindow(page));
    SendDlgItemMessageA(page, IDC_SE_AUTO_CRE, BM_CLICK, 0, 0);
    PUMP();
    const CASE apply{"Apply", [this] { LOAD(); },
                     [page] { SendMessageA(page, WM_COMMAND, IDC_SE_APPLY, 0); }, 64};
    EXPECT_GT(SWEEP(apply), 3);
    ANSWER_QUESTIONS();
    ARM(1, 64);
    SendMessageA(page, WM_COMMAND, IDC_SE_APPLY, 0);
    ASSERT_TRUE(DISARM());
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Not enough memory to carry out \"Apply\".");
}

// An open that replaces the collection overwrites slot 1 and grows the arrays: a failure
// anywhere in it keeps the spectra that were loaded, and the primary one's undo history.
TEST_F(Guarded, FailedAllocationInAReplacingOpenKeepsTheCollection) {
    const std::string big = BIG_FILE();
    const CASE open{"Open", [this, big] {
                        READ();
                        WORK_FILE = big;
                    },
                    [this] { SendMessageA(main_, WM_OPEN_STARTUP_FILE, 0, 0); }, 4096};
    EXPECT_GT(SWEEP(open), 3);
    EXPECT_EQ(SPECDATA.NUMDATA[0], 12000);
}

// A paint that fails is told once and not asked again and again; the next paint draws.
TEST_F(Guarded, FailedAllocationInAPaintIsToldOnce) {
    LOAD();
    ANSWER_QUESTIONS();
    InvalidateRect(main_, nullptr, TRUE);
    ARM(1, 64);
    UpdateWindow(main_);
    ASSERT_TRUE(DISARM());
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Not enough memory to draw the window.");
    EXPECT_FALSE(GetUpdateRect(main_, nullptr, FALSE));
    PUMP_FOR(200);
    EXPECT_EQ(QUESTIONS.size(), 1u);
    PAINT_SEGMENTS_LAST = 0;
    InvalidateRect(main_, nullptr, TRUE);
    UpdateWindow(main_);
    EXPECT_GT(PAINT_SEGMENTS_LAST, 0);
}

// A dialog whose start fails is told and cancelled: no half-filled Preferences stay open,
// and the preferences are as they were. A real message box, answered as a user would.
TEST_F(Guarded, FailedAllocationInADialogsStartCancelsIt) {
    PREFERENCES.HKL_PEN_SIZE = 3;
    PREFERENCES.PEAK_PEN_SIZE = 4;
    int failures = 0;
    for (long k = 1; k <= 500; ++k) {
        BoxAnswerer user(TTL_HANDLER_FAILED, IDOK);
        ARM(k, 16);
        COMMAND(IDM_PREFERENCES);
        const bool failed = DISARM();
        PUMP();
        user.WAIT();
        HWND dialog = FIND_OWN_WINDOW("#32770", "Preferences");
        if (!failed) {
            EXPECT_EQ(user.answered(), 0);
            ASSERT_NE(dialog, nullptr);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            PUMP();
            break;
        }
        ++failures;
        if (user.seen().empty()) {   // the tool bar's refresh passed its failure over
            ASSERT_NE(dialog, nullptr) << k;
        } else {
            ASSERT_EQ(user.seen().size(), 1u) << k;
            EXPECT_EQ(user.seen()[0].text.rfind(MEMORY_TEXT, 0), 0u) << user.seen()[0].text;
        }
        if (dialog) {   // a failure after the dialog's start: it stays usable
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            PUMP();
        }
        EXPECT_EQ(FIND_OWN_WINDOW("#32770", "Preferences"), nullptr) << k;
        EXPECT_EQ(PREFERENCES.HKL_PEN_SIZE, 3) << k;
        EXPECT_EQ(PREFERENCES.PEAK_PEN_SIZE, 4) << k;
    }
    EXPECT_GT(failures, 0);
}

// The words of a command's failure come from its menu item or button.
TEST_F(Guarded, ActionNamesTheCommand) {
    const struct {
        HWND window;
        UINT message;
        WPARAM wparam;
        const char* action;
    } cases[] = {
        {main_, WM_COMMAND, IDM_TRIM_RIGHT, "carry out \"Trim right of cursor\""},
        {main_, WM_COMMAND, IDM_AUTO_BACKGROUND, "carry out \"Auto Remove Background\""},
        {main_, WM_COMMAND, IDM_OPEN, "carry out \"Open\""},
        {main_, WM_COMMAND, 0xBEEF, "carry out the command"},
        {main_, WM_PAINT, 0, "draw the window"},
        {main_, WM_LBUTTONDBLCLK, 0, "follow the mouse"},
        {main_, WM_DROPFILES, 0, "open the dropped file"},
        {main_, WM_OPEN_STARTUP_FILE, 0, "open the file"},
    };
    for (const auto& c : cases) EXPECT_EQ(HANDLER_ACTION(c.window, c.message, c.wparam), c.action);
}

namespace {
LRESULT CALLBACK THROWS_RUNTIME_ERROR(HWND, UINT, WPARAM, LPARAM) { throw std::runtime_error("bad number \"1,5\""); }
INT_PTR CALLBACK THROWS_BAD_ALLOC(HWND, UINT, WPARAM, LPARAM) { throw std::bad_alloc(); }
INT_PTR CALLBACK THROWS_INT(HWND, UINT, WPARAM, LPARAM) { throw 7; }
}  // namespace

// Each wrapper catches whatever its procedure throws and says it in words; a failure in a
// procedure that runs while the first is told (a paint under the message box) is
// swallowed: one message, no recursion.
TEST_F(Guarded, EachWrapperTellsItsFailureOnceAndSwallowsOneDuringTheTelling) {
    ANSWER_QUESTIONS();
    EXPECT_EQ(GUARDED_WNDPROC<THROWS_RUNTIME_ERROR>(main_, WM_COMMAND, IDM_UNDO, 0), 0);
    EXPECT_EQ(GUARDED_DLGPROC<THROWS_BAD_ALLOC>(main_, WM_COMMAND, IDM_REDO, 0), 0);
    EXPECT_EQ(GUARDED_DLGPROC<THROWS_INT>(main_, WM_COMMAND, IDM_OPEN, 0), 0);
    EXPECT_EQ(GUARDED_WNDPROC<THROWS_RUNTIME_ERROR>(main_, WM_CREATE, 0, 0), -1);   // no window then
    ASSERT_EQ(QUESTIONS.size(), 4u);
    EXPECT_EQ(QUESTIONS[0].text, "Could not carry out \"Undo\": bad number \"1,5\".");
    EXPECT_EQ(QUESTIONS[1].text, "Not enough memory to carry out \"Redo\".");
    EXPECT_EQ(QUESTIONS[2].text, "Could not carry out \"Open\".");
    for (const auto& q : QUESTIONS) EXPECT_EQ(q.style, static_cast<unsigned>(MB_OK | MB_ICONSTOP));

    static int nested_result = -1;
    QUESTIONS.clear();
    CALLMESSAGEBOX_HOOK = [](const std::string& text, const std::string& title, unsigned style) {
        nested_result = static_cast<int>(GUARDED_WNDPROC<THROWS_RUNTIME_ERROR>(WINDOW_HANDLES.HWND_MAIN, WM_PAINT, 0, 0));
        return ANSWER_FROM_SCRIPT(text, title, style);
    };
    GUARDED_DLGPROC<THROWS_BAD_ALLOC>(main_, WM_PAINT, 0, 0);
    EXPECT_EQ(nested_result, 0);
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].text, "Not enough memory to draw the window.");
}
