// What the X-ray core asks of the X-Ray page and its pages (portable half). The Win32
// page installs these callbacks when it is made; the core calls them where a dialog, a
// list refill, a button state or a repaint is due. An empty callback does nothing (the
// file choice then counts as cancelled), so the core runs in tests without any window.
#pragma once
#include <functional>
#include <string>

struct XRAY_PAGE_INTERFACE {
    // The open-file dialog "Diffraction Data File": true with the chosen path in path,
    // false when the user cancels.
    std::function<bool(std::string& path)> CHOOSE_DIFFRACTION_FILE;
    // Brings PREFERENCES.WAVELENGTH1/2 up to date with the wavelength choice of the X-ray
    // preferences page (its own values read from its fields).
    std::function<void()> UPDATE_WAVELENGTHS;
    // Makes the missing working folders beside the program.
    std::function<void()> SET_UP_FOLDERS;
    // Position of the "Auto Peak Search Tolerance:" slider (-85 to 60).
    std::function<int()> SEARCH_TOLERANCE_POSITION;
    // Re-sorts the peak store by the remembered column (-99) or by a column, and refills
    // the peak list from the store.
    std::function<void(int column)> SORT_PEAK_LIST;
    std::function<void()> UPDATE_PEAK_LIST;
    // Enables or disables "Refine" on the refinement page.
    std::function<void(bool enabled)> ENABLE_REFINE_BUTTON;
    // Wait cursor on (true) or the arrow cursor back (false).
    std::function<void(bool waiting)> SHOW_WAIT_CURSOR;
    // Invalidates the main window so that the next paint draws the plot again.
    std::function<void()> INVALIDATE_MAIN_WINDOW;
};
inline XRAY_PAGE_INTERFACE XRAY_PAGE;

// Empties the diffraction file store (the X-Ray page's closing): no patterns, none current,
// the storage freed, so that the next panel starts with an empty store.
void CLEAN_UP_AFTER_XRAY();
