// Shots: the photo files of a folder grouped into one shot per picture (JPEG + RAW travel
// together).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace culling {

namespace fs = std::filesystem;

// The reject folder inside a shoot folder: its files are no shots of the folder.
inline constexpr const char* ORDNER_AUSSORTIERT = "aussortiert";

inline const std::vector<std::string> ENDUNGEN_BILD{".jpg", ".jpeg", ".png",
                                                    ".tif", ".tiff", ".webp"};
inline const std::vector<std::string> ENDUNGEN_RAW{".arw", ".cr2", ".cr3", ".dng", ".nef",
                                                   ".nrw", ".orf", ".pef", ".raf", ".rw2"};

struct Aufnahme {
    fs::path bild;                  // the file that is measured, previewed and listed
    std::vector<fs::path> partner;  // files that travel with it

    // bild first, then the partners: the order in which files are moved.
    std::vector<fs::path> alle_dateien() const;
    // file name of bild (UTF-8 text for display).
    std::string name() const;
};

// Lower case as names are compared when pairing (Unicode-aware; bytes that are no UTF-8 stay).
std::string name_klein(const std::string& text);

bool ist_bild(const fs::path& pfad);
bool ist_raw(const fs::path& pfad);

// Never throws; an unreadable folder gives what could be listed.
std::vector<Aufnahme> bilder_sammeln(const fs::path& ordner, bool rekursiv = false);
std::vector<Aufnahme> paare_bilden(const std::vector<fs::path>& dateien);

}  // namespace culling
