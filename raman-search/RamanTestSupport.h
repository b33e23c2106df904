// Test support of the Raman search tests: a scratch program folder holding a copy of the
// fixture library, and a page that records what it is told and keeps a small collection.
#pragma once
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "raman-search/SearchMatchDialog.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecDataManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct TEST_PAGE : RAMAN_PAGE {
    std::vector<std::string> STATUS, BUTTON, MESSAGES;
    std::vector<bool> ENABLED;
    std::vector<ROW> ROWS;
    int FILLS = 0;
    std::vector<std::string> ADDED;     // paths offered
    std::set<std::string> UNREADABLE;   // paths that add nothing
    void SET_STATUS_TEXT(const std::string& t) override { STATUS.push_back(t); }
    void SET_SEARCH_BUTTON_TEXT(const std::string& t) override { BUTTON.push_back(t); }
    void ENABLE_SEARCH_BUTTON(bool e) override { ENABLED.push_back(e); }
    void SHOW_MESSAGE(const std::string& text, const std::string& title) override { MESSAGES.push_back(title + ": " + text); }
    void FILL_RESULT_LIST(int rows) override {   // every row's cells, as a list showing them all asks
        ROWS.clear();
        for (int r = 0; r < rows; ++r) ROWS.push_back(RESULT_ROW(r));
        ++FILLS;
    }
    bool ADD_SPECTRUM_FILE(const std::string& path) override {
        ADDED.push_back(path);
        if (UNREADABLE.count(path)) return false;
        SPECDATA.NAME.push_back(std::filesystem::path(path).stem().string());
        NUM_SPECTRA = static_cast<int>(SPECDATA.NAME.size());
        return true;
    }
    void REMOVE_SPECTRUM(int slot) override {
        SPECDATA.NAME.erase(SPECDATA.NAME.begin() + (slot - 1));
        NUM_SPECTRA = static_cast<int>(SPECDATA.NAME.size());
    }
};

// A fresh program folder under the temporary folder with the fixture library copied into
// SearchRecords/RamanLib/, library paths set, no entries loaded and no spectra.
class RAMAN_FIXTURE {
  public:
    explicit RAMAN_FIXTURE(const std::string& tag, bool with_library = true) {
        // unique per run: the native, sanitizer and Windows test runs may overlap
        root_ = std::filesystem::temp_directory_path() /
                ("vx_raman_" + tag + "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        PROGRAM_FOLDER = PROGRAM_NAME(root_).value_or(root_.string()) + LIB_PATH_SEP;
        FORGET_LIBRARY_ENTRIES();
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = 0;
        SEARCH_SORT_MODE = SORT_BY_LIBRARY;
        CREATE_SEARCH_LIB(LIB_SET_PATHS);
        if (with_library) COPY_FIXTURE_LIBRARY();
        SET_RAMAN_PAGE(&PAGE);
    }
    ~RAMAN_FIXTURE() {
        SET_RAMAN_PAGE(nullptr);
        FORGET_LIBRARY_ENTRIES();
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // file by file: the Windows build's recursive folder copy into an existing folder copies nothing
    static void COPY_FIXTURE_LIBRARY() {
        const std::filesystem::path src = std::string(VX_SOURCE_DIR) + "/raman-search/testdata/library";
        for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
            const auto to = NATIVE_PATH(RAMAN_LIB_FOLDER) / std::filesystem::relative(e.path(), src);
            if (e.is_directory()) std::filesystem::create_directories(to);
            else std::filesystem::copy_file(e.path(), to);
        }
    }
    std::string LIB(const std::string& name) const { return RAMAN_LIB_FOLDER + name; }
    std::string BYTES(const std::string& path) const { return READ_FILE_BYTES(path).value_or("<missing>"); }
    TEST_PAGE PAGE;

  private:
    std::filesystem::path root_;
};

// The names in the library folder, in name order.
inline std::vector<std::string> LIBRARY_FOLDER_NAMES() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(NATIVE_PATH(RAMAN_LIB_FOLDER)))
        names.push_back(PROGRAM_NAME(e.path().filename()).value_or("?"));
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string CRLF(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}
