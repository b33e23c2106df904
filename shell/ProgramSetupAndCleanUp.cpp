/*
 * Builds paths beside the program, fills the colour table from a fixed-seed generator, turns
 * fractions into colour levels and supplies the citation text. The generator's seed is one
 * variable shared by its callers, so filling the table also resets the sequence for whoever draws
 * next.
 */
#include "shell/ProgramSetupAndCleanUp.h"

#include <cmath>
#include <cstdint>

#include "shell/Veldrimaxglobals.h"

std::string PROGRAM_PATH(const std::string& sub) {
    std::string rel = sub;
#ifndef _WIN32
    for (char& c : rel)
        if (c == '\\') c = '/';
#endif
    // No separator is added, so PROGRAM_FOLDER must already end in one.
    return PROGRAM_FOLDER + rel;
}

namespace {
std::int64_t RANDOM_SEED = 1;
}

float PSEUDO_RANDOM(bool restart) {
    constexpr std::int64_t modulus = 2147483647;   // 2^31 - 1
    if (restart) RANDOM_SEED = 1;
    // From 1 the seed goes to 48271, then to 48271 * 48271 = 2330089441 less the modulus,
    // 182605794. It never reaches 0, where it would stick, because the modulus is prime.
    RANDOM_SEED = (48271 * RANDOM_SEED) % modulus;   // exact in 64 bits
    return static_cast<float>(static_cast<double>(RANDOM_SEED) / 2147483648.0);
}

void FILL_RAND_BRUSH() {
    auto level = [](int k) { return static_cast<float>(k) / 255.0f; };
    RAND_BRUSH[0] = {1.0f, 0.0f, 0.0f};                              // red
    RAND_BRUSH[1] = {level(30), level(144), 1.0f};                   // light blue
    RAND_BRUSH[2] = {0.0f, 1.0f, 0.0f};                              // green
    RAND_BRUSH[3] = {level(106), level(90), level(205)};             // slate blue
    RAND_BRUSH[4] = {level(100), level(149), level(237)};            // cornflower blue
    RAND_BRUSH[5] = {level(218), level(165), level(32)};             // golden rod
    PSEUDO_RANDOM(true);   // the restart's draw is not used
    for (std::size_t k = 6; k < RAND_BRUSH.size(); ++k) {
        const float r = PSEUDO_RANDOM();
        const float g = PSEUDO_RANDOM();
        const float b = PSEUDO_RANDOM();
        RAND_BRUSH[k] = {r, g, b};
    }
}

int BRUSH_LEVEL(float fraction) {
    // Halves round away from zero: 0.5 gives 127.5 and so 128; 1.2 gives 306, cut to 255.
    const long v = std::lround(fraction * 255.0f);
    return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
}

const std::vector<std::string>& CITATION_LINES() {
    static const std::vector<std::string> lines = {
        "Veldrimax (2026). Veldrimax: a desktop program for identifying and",
        "characterising minerals from Raman spectra and X-ray powder diffraction",
        "patterns, with spectrum search, peak fitting and unit-cell refinement.",
        "Veldrimax program documentation, version 1.0,",
        "distributed with the program.",
    };
    return lines;
}
