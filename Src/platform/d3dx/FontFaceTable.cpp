#include "platform/d3dx/FontFaceTable.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/crt/CrtString.h"

namespace {

// One family: its folder and its files for regular, bold, italic and bold italic.
struct Family {
  const char* folder;
  const char* files[4];
};

constexpr char kLiberation[] = "/usr/share/fonts/truetype/liberation2/";
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";

constexpr Family kLiberationMono{kLiberation,
                                 {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                                  "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"}};
constexpr Family kLiberationSans{kLiberation,
                                 {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                  "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}};
constexpr Family kLiberationSerif{kLiberation,
                                  {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
                                   "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"}};
constexpr Family kDejaVuSansMono{kDejaVu,
                                 {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                  "DejaVuSansMono-BoldOblique.ttf"}};
constexpr Family kDejaVuSans{kDejaVu,
                             {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                              "DejaVuSans-BoldOblique.ttf"}};
constexpr Family kDejaVuSerif{kDejaVu,
                              {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                               "DejaVuSerif-BoldItalic.ttf"}};

struct FaceEntry {
  const char* windowsFace;
  const Family* family;
};

constexpr FaceEntry kFaces[] = {
    {"Courier New", &kLiberationMono},    {"Courier", &kLiberationMono},
    {"Fixedsys", &kLiberationMono},       {"Terminal", &kLiberationMono},
    {"Lucida Console", &kDejaVuSansMono}, {"Consolas", &kDejaVuSansMono},
    {"Arial", &kLiberationSans},          {"Helvetica", &kLiberationSans},
    {"MS Sans Serif", &kLiberationSans},  {"Microsoft Sans Serif", &kLiberationSans},
    {"System", &kLiberationSans},         {"Tahoma", &kDejaVuSans},
    {"Verdana", &kDejaVuSans},            {"Times New Roman", &kLiberationSerif},
    {"Times", &kLiberationSerif},         {"MS Serif", &kLiberationSerif},
    {"Georgia", &kDejaVuSerif},
};

const Family& familyOf(const LOGFONTA& font) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font.lfFaceName, LF_FACESIZE);
  for (const FaceEntry& entry : kFaces)
    if (crt::stricmp(face, entry.windowsFace) == 0) return *entry.family;
  // An unknown face: what its pitch and family ask for.
  if ((font.lfPitchAndFamily & 3) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return kLiberationMono;
  return (font.lfPitchAndFamily & 0xF0) == FF_ROMAN ? kLiberationSerif : kLiberationSans;
}

// The DejaVu family of the same kind, for systems without the Liberation fonts.
const Family& dejaVuFor(const Family& family) {
  if (family.files[0] == kLiberationMono.files[0]) return kDejaVuSansMono;
  if (family.files[0] == kLiberationSerif.files[0]) return kDejaVuSerif;
  return family.folder == kDejaVu ? family : kDejaVuSans;
}

std::string pathOf(const Family& family, const LOGFONTA& font) {
  int style = (font.lfWeight >= 600 ? 1 : 0) + (font.lfItalic ? 2 : 0);
  return std::string(family.folder) + family.files[style];
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string FontFileFor(const LOGFONTA& font) {
  const Family& family = familyOf(font);
  std::string path = pathOf(family, font);
  if (exists(path)) return path;
  path = pathOf(dejaVuFor(family), font);
  return exists(path) ? path : std::string();
}
