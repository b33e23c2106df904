// The programs the system starts (Notepad, the command interpreter) are the system
// folder's, never ones planted in the current folder: with a data folder holding its own
// notepad.exe and cmd.exe as the current folder, every road that starts one is taken and
// neither planted program runs.
#include "shell/WindowsFunctionsWin.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/ProgramSetupAndCleanUpWin.h"
#include "shell/TextFiles.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayImportDialogRoutinesWin.h"

namespace {

namespace fs = std::filesystem;

// Every process this test program starts, and theirs, lands in this job: also a browser
// that the command interpreter's "start" leaves running after the interpreter has gone.
HANDLE STARTED_JOB = nullptr;

// The ids of the job's processes other than this one.
std::vector<DWORD> JOB_IDS() {
    std::vector<DWORD> ids;
    // the list's ids run past its one-element array: read them from the bytes
    constexpr std::size_t MAX_IDS = 256, IDS_AT = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList);
    std::vector<unsigned char> bytes(IDS_AT + MAX_IDS * sizeof(ULONG_PTR));
    JOBOBJECT_BASIC_PROCESS_ID_LIST head{};
    head.NumberOfAssignedProcesses = MAX_IDS;
    std::memcpy(bytes.data(), &head, IDS_AT);
    if (!STARTED_JOB || !QueryInformationJobObject(STARTED_JOB, JobObjectBasicProcessIdList, bytes.data(),
                                                   static_cast<DWORD>(bytes.size()), nullptr))
        return ids;
    std::memcpy(&head, bytes.data(), IDS_AT);
    for (ULONG k = 0; k < std::min<ULONG>(head.NumberOfProcessIdsInList, MAX_IDS); ++k) {
        ULONG_PTR raw = 0;
        std::memcpy(&raw, bytes.data() + IDS_AT + k * sizeof raw, sizeof raw);
        if (static_cast<DWORD>(raw) != GetCurrentProcessId()) ids.push_back(static_cast<DWORD>(raw));
    }
    return ids;
}

// The processes of the job other than this one, with their program file names.
std::vector<std::pair<DWORD, std::string>> STARTED() {
    std::vector<std::pair<DWORD, std::string>> out;
    const std::vector<DWORD> ids = JOB_IDS();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    std::vector<PROCESSENTRY32> all;
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    if (snap != INVALID_HANDLE_VALUE) {
        for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e)) all.push_back(e);
        CloseHandle(snap);
    }
    for (const DWORD id : ids) {
        std::string name;
        for (const auto& p : all)
            if (p.th32ProcessID == id) name = p.szExeFile;
        out.emplace_back(id, name);
    }
    return out;
}

// Waits up to ms until no command interpreter of ours runs any more (what it starts has
// been started), then ends every process the test started (Notepad and a browser stay
// until they are closed).
void END_STARTED_PROCESSES(int ms) {
    PUMP_UNTIL([] {
        for (const auto& p : STARTED())
            if (EQUALS_NOCASE(p.second, "cmd.exe") || EQUALS_NOCASE(p.second, "start.exe")) return false;
        return true;
    }, ms);
    for (const auto& p : STARTED()) {
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, p.first)) {
            TerminateProcess(h, 0);
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
        }
    }
}

std::string IMAGE_OF(DWORD id) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!p) return {};
    char name[MAX_PATH] = "";
    DWORD n = MAX_PATH;
    const BOOL ok = QueryFullProcessImageNameA(p, 0, name, &n);
    CloseHandle(p);
    return ok ? std::string(name, n) : std::string();
}

// Every process that enters the job while it lasts, seen from a helper thread (the test's
// thread is busy in the program's calls meanwhile) and held open: its program's path and,
// once it has ended, its exit code stay readable however short it ran.
class JobWatcher {
  public:
    struct SEEN {
        DWORD id;
        std::string image;
        HANDLE process;
    };
    JobWatcher() : thread_([this] {
        while (!stop_) {
            LOOK();
            Sleep(2);
        }
    }) {}
    JobWatcher(const JobWatcher&) = delete;
    JobWatcher& operator=(const JobWatcher&) = delete;
    ~JobWatcher() {
        stop_ = true;
        thread_.join();
        for (const SEEN& p : seen_) CloseHandle(p.process);
    }
    // How many processes of the program at `image` have ended with exit code 0.
    int ENDED_WELL(const std::string& image) {
        std::lock_guard<std::mutex> hold(mutex_);
        int n = 0;
        for (const SEEN& p : seen_) {
            DWORD code = 1;
            if (EQUALS_NOCASE(p.image, image) && WaitForSingleObject(p.process, 0) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(p.process, &code) && code == 0)
                ++n;
        }
        return n;
    }
    int COUNT(const std::string& image) {
        std::lock_guard<std::mutex> hold(mutex_);
        return static_cast<int>(std::count_if(seen_.begin(), seen_.end(),
                                              [&](const SEEN& p) { return EQUALS_NOCASE(p.image, image); }));
    }
    std::string LISTING() {
        std::lock_guard<std::mutex> hold(mutex_);
        std::string text;
        for (const SEEN& p : seen_) text += std::to_string(p.id) + " " + p.image + "\n";
        return text;
    }

  private:
    static std::string IMAGE(HANDLE process) {
        char name[MAX_PATH] = "";
        DWORD n = MAX_PATH;
        return QueryFullProcessImageNameA(process, 0, name, &n) ? std::string(name, n) : std::string();
    }
    void LOOK() {
        for (const DWORD id : JOB_IDS()) {
            std::lock_guard<std::mutex> hold(mutex_);
            if (std::any_of(seen_.begin(), seen_.end(), [id](const SEEN& p) { return p.id == id; })) continue;
            if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id))
                seen_.push_back({id, IMAGE(h), h});
        }
        // a process just made names its program only once it has started
        std::lock_guard<std::mutex> hold(mutex_);
        for (SEEN& p : seen_)
            if (p.image.empty()) p.image = IMAGE(p.process);
    }
    std::mutex mutex_;
    std::vector<SEEN> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PlantedPrograms : public AppTest {
  protected:
    PlantedPrograms() : AppTest("vx_planted_") {}
    static void SetUpTestSuite() {
        STARTED_JOB = CreateJobObjectA(nullptr, nullptr);
        ASSERT_TRUE(STARTED_JOB);
        ASSERT_TRUE(AssignProcessToJobObject(STARTED_JOB, GetCurrentProcess()));
    }
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        data_ = folder_ + "data\\";
        fs::create_directories(data_);
        for (const char* name : {"notepad.exe", "cmd.exe"})
            fs::copy_file(EXE_FOLDER() + "test_planted_program.exe", data_ + name, fs::copy_options::overwrite_existing);
        file_ = data_ + "peaks.txt";
        ASSERT_TRUE(WRITE_TEXT_LINES(file_, {"20 1", "30 5", "40 2"}));
        ASSERT_TRUE(SetCurrentDirectoryA(data_.c_str()));   // a data folder is current
    }
    void TearDown() override {
        END_STARTED_PROCESSES(0);
        MANAGE_PEAK_INFO(PEAKS_FREE);
        if (NUM_SPECTRA > 0) ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = PRIMARY_SPEC = 0;
        AppTest::TearDown();   // the current folder as it was
    }
    bool RAN(const char* name) const { return fs::exists(data_ + name + ".ran"); }
    std::string data_, file_;
};

TEST_F(PlantedPrograms, NoRoadRunsANotepadOrCmdFromTheCurrentFolder) {
    const std::string system_notepad = SYSTEM_PROGRAM_PATH("notepad.exe");
    const std::string system_cmd = SYSTEM_PROGRAM_PATH("cmd.exe");
    ASSERT_FALSE(system_notepad.empty());
    JobWatcher job;

    // a file in Notepad: File Manager "Edit", "Input File", "Output File", "Open Original",
    // "Open Adjusted" and About > Reference all come here
    const DWORD notepad = DISPLAY_FILE_IN_NOTEPAD(file_);
    ASSERT_NE(notepad, 0u);
    EXPECT_TRUE(EQUALS_NOCASE(IMAGE_OF(notepad), system_notepad)) << IMAGE_OF(notepad);

    // About > Reference and About > Instructions, through the About box's own procedure
    SET_UP_REF_FILE(1);
    AboutDlgProc(main_, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_REFERENCE, BN_CLICKED), 0);
    AboutDlgProc(main_, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_INSTRUCTIONS, BN_CLICKED), 0);

    // the structure-database search by the peaks
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    for (float x : {20.5f, 31.0f}) MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {10.0f, 0.1f, x, 1.0f});
    ASSERT_EQ(LOAD_SPECTRUM_BYTES("20 1\n30 5\n40 2\n", file_, false), SPEC_READ_STATUS::LOADED);
    SPECDATA.DTYPE[0] = DTYPE_XRAY_ANGLE;
    ASSERT_NE(VORNE_COMMAND_FOR_PAGE(), "");
    SEARCH_VORNE_BY_PEAKS();

    // Every road got as far as it goes: the system's Notepad twice (the file, About >
    // Reference) and the system's interpreter twice (About > Instructions, the database
    // search), each having run its "start" of the address through (exit code 0). Only
    // then does "neither planted program ran" tell anything.
    EXPECT_TRUE(PUMP_UNTIL([&] { return job.COUNT(system_notepad) >= 2 && job.ENDED_WELL(system_cmd) >= 2; }, 120000))
        << "not every road started its program; started:\n" << job.LISTING();
    END_STARTED_PROCESSES(60000);   // the interpreters end by themselves
    EXPECT_FALSE(RAN("notepad.exe"));
    EXPECT_FALSE(RAN("cmd.exe"));

    // the fault this guards against: started by bare name, the planted ones do run
    for (const char* line : {"notepad x", "cmd.exe /c exit"}) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::string l = line;
        ASSERT_TRUE(CreateProcessA(nullptr, l.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    EXPECT_TRUE(RAN("notepad.exe"));
    EXPECT_TRUE(RAN("cmd.exe"));
}

}  // namespace
