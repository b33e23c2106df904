// The real kvshell.exe and KVNDLL32.dll under Windows, started the way the main program
// starts them: "cmd.exe /d /c kvBatch.bat" in the KovinSoft folder, the batch line feeding
// the answers file to standard input.
#include "baseline-engine/KVNDLL32.h"
#include "baseline-engine/KvExchangeFiles.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string EXE_DIR() {
    char p[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, p, MAX_PATH);
    std::string s(p, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

// Runs the command line with the system folder's command interpreter in dir, as the program
// starts the driver: no console window, and standard output and error (the driver prints
// its menu and prompts all the way) going to NUL, since writing through a console costs
// seconds on a loaded machine. The exit code; 998 when it has not ended within ms.
DWORD RUN_AND_WAIT(std::string cmd, const std::string& dir, DWORD ms = 60000) {
    char system_dir[MAX_PATH] = "";
    const UINT len = GetSystemDirectoryA(system_dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return 1000 + GetLastError();
    const std::string interpreter = std::string(system_dir) + "\\cmd.exe";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return 1000 + GetLastError();
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(interpreter.c_str(), &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                       dir.c_str(), &si, &pi);
    const DWORD error = GetLastError();
    CloseHandle(nul);
    if (!started) return 1000 + error;
    DWORD code = 999;
    if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 998);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

void REMOVE_TREE(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                REMOVE_TREE(dir + name + "\\");
            else
                DeleteFileA((dir + name).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

const std::string ANSWERS_FILE =
    "edg\r\nkvOut.kov\r\nPeakProfile.txt\r\n15\r\n\r\ny\r\n\r\nsav\r\nkvIn.kov\r\n\r\nqui\r\n\r\n";

std::string KV_OUT_TEXT() {   // a sloping ground with a hump and three narrow bands
    std::string s = FREE_FORM_REAL(200.0f) + FREE_FORM_REAL(1.5f) + "\r\n";
    for (int i = 0; i < 1500; ++i) {
        const float t = static_cast<float>(i);
        float v = 100.0f + 0.1f * t + 250.0f / (1.0f + ((t - 700.0f) / 200.0f) * ((t - 700.0f) / 200.0f));
        for (float c : {150.0f, 600.0f, 1200.0f}) v += 800.0f / (1.0f + ((t - c) / 4.0f) * ((t - c) / 4.0f));
        s += FREE_FORM_REAL(v) + "\r\n";
    }
    return s;
}

// kvIn.kov as it must come out: the spectrum minus its edge baseline for 15 cycles.
std::string EXPECTED_KV_IN(const std::string& kv_out, const std::string& shape_text) {
    KV_SPECTRUM_TEXT s, p;
    EXPECT_EQ(PARSE_KV_FILE(kv_out, KV_FILE_Y_HEADER, 32768, s), KV_PARSE::OK);
    EXPECT_EQ(PARSE_KV_FILE(shape_text, KV_FILE_Y_HEADER, 32768, p), KV_PARSE::OK);
    const int32_t n = static_cast<int32_t>(s.y.size()) - 1;
    std::vector<float> base(s.y.size()), res(s.y.size()), scratch(s.y.size());
    int32_t fwhm = 0;
    EXPECT_EQ(kvredg(s.y.data(), n, p.y.data(), static_cast<int32_t>(p.y.size()) - 1, base.data(), res.data(),
                     scratch.data(), 15, &fwhm),
              0);
    kvasub(s.y.data(), base.data(), s.y.data(), 0, n);
    std::string bytes;
    for (const auto& line : KV_FILE_LINES(s.x.data(), s.y.data(), n + 1, s.first_x, s.x_interval, KV_FILE_Y_HEADER))
        bytes += line + "\r\n";
    return bytes;
}

// A KovinSoft folder as installed: the driver, its library and the peak shape.
class KvShellWin : public ::testing::Test {
  protected:
    std::string root_, kovin_;
    void SetUp() override {
        root_ = EXE_DIR() + "kvshell win " + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        REMOVE_TREE(root_);
        kovin_ = root_ + "KovinSoft\\";
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(kovin_.c_str(), nullptr));
        for (const char* f : {"kvshell.exe", "KVNDLL32.dll", "PeakProfile.txt"})
            ASSERT_TRUE(CopyFileA((EXE_DIR() + f).c_str(), (kovin_ + f).c_str(), FALSE)) << f;
        ASSERT_TRUE(WRITE_FILE_BYTES(kovin_ + "kvOut.kov", KV_OUT_TEXT()));
    }
    void TearDown() override { REMOVE_TREE(root_); }
    DWORD RUN_BATCH(const std::string& line) {
        EXPECT_TRUE(WRITE_TEXT_LINES(kovin_ + "kvBatch.bat", {line}));
        return RUN_AND_WAIT("cmd.exe /d /c kvBatch.bat", kovin_);
    }
};

TEST_F(KvShellWin, BatchFileRunsTheScriptedRemoval) {
    const std::string answers_dir = root_ + "path with blanks\\";
    ASSERT_TRUE(CreateDirectoryA(answers_dir.c_str(), nullptr));
    ASSERT_TRUE(WRITE_FILE_BYTES(answers_dir + "kvAuto.fill", ANSWERS_FILE));
    const std::string want = EXPECTED_KV_IN(KV_OUT_TEXT(), READ_FILE_BYTES(kovin_ + "PeakProfile.txt").value_or(""));

    EXPECT_EQ(RUN_BATCH("kvshell < \"" + answers_dir + "kvAuto.fill\""), 0u);
    EXPECT_EQ(READ_FILE_BYTES(kovin_ + "kvIn.kov").value_or("missing"), want);

    // The main program's own form: no blank after "<", no quotes, a path without blanks.
    ASSERT_TRUE(DeleteFileA((kovin_ + "kvIn.kov").c_str()));
    ASSERT_TRUE(WRITE_FILE_BYTES(kovin_ + "kvAuto.fill", ANSWERS_FILE));
    char short_path[MAX_PATH];
    ASSERT_GT(GetShortPathNameA((kovin_ + "kvAuto.fill").c_str(), short_path, MAX_PATH), 0u);
    EXPECT_EQ(RUN_BATCH(std::string("kvshell <") + short_path), 0u);
    EXPECT_EQ(READ_FILE_BYTES(kovin_ + "kvIn.kov").value_or("missing"), want);
}

TEST_F(KvShellWin, ExitCodesPassThroughTheBatchFile) {
    ASSERT_TRUE(WRITE_FILE_BYTES(kovin_ + "kvAuto.fill", ANSWERS_FILE));
    EXPECT_EQ(RUN_BATCH("kvshell 0 <kvAuto.fill"), 1u);
    EXPECT_EQ(RUN_BATCH("kvshell word <kvAuto.fill"), 1u);
    ASSERT_TRUE(WRITE_FILE_BYTES(kovin_ + "short.fill", "edg\r\nkvOut.kov\r\n"));
    EXPECT_EQ(RUN_BATCH("kvshell <short.fill"), 2u);
    // kvIn.kov cannot be written: a folder holds its name.
    ASSERT_TRUE(CreateDirectoryA((kovin_ + "kvIn.kov").c_str(), nullptr));
    EXPECT_EQ(RUN_BATCH("kvshell <kvAuto.fill"), 3u);
    // the failed write leaves no temporary file of its own beside the target
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA((kovin_ + "*").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        const std::string name = found.cFileName;
        EXPECT_FALSE(name.rfind("kvIn.kov", 0) == 0 && name != "kvIn.kov") << name;
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

}  // namespace
