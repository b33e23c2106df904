// The X-Ray page's tab texts and peak list columns (portable half).
#pragma once
#include <array>

inline constexpr std::array<const char*, 4> XRAY_TAB_TEXTS = {"Refinement", "Peak Editor", "Imported Files",
                                                               "Preferences"};
inline constexpr std::array<const char*, 8> PEAK_LIST_HEADERS = {
    "Peak Location:", "h:", "k:", "l:", "2Theta Error:", "Peak Width:", "Peak Intensity:", "d spacing:"};

// Widths of the eight peak list columns for a list of the given client width: thirds,
// tenths and quarters of it, remainders dropped (about 1.8 widths: the list scrolls sideways).
std::array<int, 8> PEAK_LIST_COLUMN_WIDTHS(int client_width);
