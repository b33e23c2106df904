// A test program: a stand-in that tests plant in a data folder under the name of a system program
// (notepad.exe, cmd.exe): when started it writes "<its file name>.ran" beside itself and
// ends, so a test can see that it ran.
#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    const std::string mark = std::string(path, n) + ".ran";
    HANDLE f = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(f, "ran\r\n", 5, &written, nullptr);
    CloseHandle(f);
    return 0;
}
