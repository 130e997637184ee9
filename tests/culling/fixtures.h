// Generated test images for the culling tests: JPEGs with an EXIF orientation, PNG/TIFF/WebP,
// DNG files with a JPEG or bitmap preview. Images passed in and out are RGB (R,G,B order).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "temp_ordner.h"

namespace culling::fixtures {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with everything in it at the end.
using TempOrdner = testhilfe::TempOrdner;

// The real photos of the repository (tests/daten, as the build names it); voraussetzung.h checks
// that they are there.
fs::path testdaten();

// A picture that shows at a glance how it is turned: four coloured quadrants of different
// brightness (top left dark red, top right green, bottom left blue, bottom right light grey).
cv::Mat testbild(int breite, int hoehe);

// What a camera stores for an upright picture under an EXIF orientation (1..8): decoding it
// and applying the orientation gives the upright picture back. Built pixel by pixel from the
// definition of the tag, independently of the code under test.
cv::Mat gespeichert_fuer(const cv::Mat& aufrecht, int orientation);

// JPEG bytes of an RGB or grey image.
std::vector<unsigned char> jpeg_bytes(const cv::Mat& bild, int qualitaet = 90);

// Writes an image by the extension (.jpg/.jpeg, .png, .tif/.tiff, .webp; WebP lossless).
// orientation 0 writes no EXIF data; 1..8 adds Exif.Image.Orientation through Exiv2.
// The pixels are written as given: pass gespeichert_fuer(...) for a camera-like file.
void bild_schreiben(const fs::path& pfad, const cv::Mat& bild, int orientation = 0,
                    int qualitaet = 90);

// Adds an XMP packet (a title) to an existing JPEG, PNG, TIFF or WebP file.
void xmp_hinzufuegen(const fs::path& pfad);

// Writes Exif.Photo.DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") and, when not empty,
// Exif.Photo.SubSecTimeOriginal into an existing image file, as a camera records them.
void aufnahmezeit_schreiben(const fs::path& pfad, const std::string& datum_zeit,
                            const std::string& subsec = "");

// RGB, 8 bits, uncompressed, written through libtiff in 16x16 tiles or in strips; orientation
// 1..8 becomes the Orientation tag (0: none). The pixels are written as given.
void tiff_schreiben(const fs::path& pfad, const cv::Mat& rgb, int orientation, bool gekachelt);

// A progressive JPEG of an RGB image.
std::vector<unsigned char> jpeg_progressiv_bytes(const cv::Mat& bild);

void bytes_schreiben(const fs::path& pfad, const std::vector<unsigned char>& bytes);
void text_schreiben(const fs::path& pfad, const std::string& text);
std::vector<unsigned char> bytes_lesen(const fs::path& pfad);

enum class VorschauArt { Jpeg, Bitmap };

struct DngOptionen {
    cv::Mat vorschau;  // RGB pixels of the embedded preview
    VorschauArt art = VorschauArt::Jpeg;
    int orientation = 1;                // TIFF Orientation of the DNG (LibRaw's flip); 0 = no tag
    int vorschau_exif_orientation = 0;  // an EXIF block inside the JPEG preview; 0 = none
    int raw_breite = 64;                // size of the 16-bit CFA raw image
    int raw_hoehe = 48;
    std::string datum_zeit;  // the DNG's DateTime tag ("YYYY:MM:DD HH:MM:SS"); "" = none
    // DateTimeOriginal and SubSecTimeOriginal inside the JPEG preview; "" = none
    std::string vorschau_datum_zeit, vorschau_subsec;
};

// A minimal DNG that LibRaw opens: IFD0 is the preview (JPEG strip or 8-bit RGB), its SubIFD a
// small Bayer raw image.
void dng_schreiben(const fs::path& pfad, const DngOptionen& optionen);

}  // namespace culling::fixtures
