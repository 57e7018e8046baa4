// Face lookup through fontconfig and font creation through FreeType.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/text/font_internal.h"
#include "platform/text/text_encoding.h"
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace platform {
namespace font_detail {

FtLibrary::FtLibrary() {
  // Face tests for this null before it opens any file.
  if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
}
FtLibrary::~FtLibrary() {
  if (lib) FT_Done_FreeType(lib);
}
FtFace::~FtFace() {
  // The library member is released only after this body has run, so FreeType is still up while the
  // face closes.
  if (face) FT_Done_Face(face);
}

namespace {

// The largest character height a font is made at: far beyond any screen, small enough that
// a height from a script cannot make FreeType render glyphs of absurd size.
constexpr double kMaxCharacterHeight = 2048;

// Decodes one UTF-8 sequence; U+FFFD for anything malformed.
uint32_t FirstCodepoint(const std::string& s) {
  if (s.empty()) return 0xFFFD;
  // Reads 0 past the end, so a sequence cut short cannot run beyond the string.
  auto b = [&](size_t i) { return i < s.size() ? uint8_t(s[i]) : 0; };
  uint8_t c = b(0);
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return uint32_t(c & 0x1F) << 6 | (b(1) & 0x3F);
  // For example, E3 81 82 gives 0x3000, 0x40 and 0x02, together U+3042.
  if ((c & 0xF0) == 0xE0)
    return uint32_t(c & 0x0F) << 12 | uint32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  if ((c & 0xF8) == 0xF0)
    return uint32_t(c & 0x07) << 18 | uint32_t(b(1) & 0x3F) << 12 | uint32_t(b(2) & 0x3F) << 6 |
           (b(3) & 0x3F);
  return 0xFFFD;
}

// Packs the bytes into one number: 82 A0 becomes 0x82A0, and a single byte stays below 0x100, so
// the two kinds cannot collide. The text must not be empty.
uint32_t CharKey(std::string_view ch) {
  return ch.size() >= 2 ? uint32_t(uint8_t(ch[0])) << 8 | uint8_t(ch[1]) : uint8_t(ch[0]);
}

}  // namespace

// Each font has an FT_Size of its own on a face it may share with other fonts. If that cannot be
// made, size_ stays null, Valid reports false and CreateFont discards the object.
FontImpl::FontImpl(std::shared_ptr<FtFace> face, const FontRequest& request)
    : face_(std::move(face)) {
  FT_Face f = face_->face;
  if (FT_New_Size(f, &size_) != 0) {
    size_ = nullptr;
    return;
  }
  FT_Activate_Size(size_);

  // GDI's cell: the face's Windows ascent and descent, scaled so that a positive height is
  // the whole cell and a negative one the character (em) height.
  double upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
  // FreeType's descender is negative below the baseline, while the Windows descent is positive,
  // hence the sign change.
  double wa = f->ascender, wd = -f->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    wa = os2->usWinAscent;
    wd = os2->usWinDescent;
  }
  if (wa + wd <= 0) {
    wa = upem * 0.88;
    wd = upem * 0.12;
  }
  int h = request.height == 0 ? kDefaultFontHeight : request.height;
  double em;
  // With 1000 units per em, ascent 950 and descent 300, height 20 gives em 20 * 1000 / 1250 = 16,
  // ascent 15, descent 5 and internal leading 4. Height -16 sets em to 16 directly and arrives at
  // the same cell.
  if (h > 0) {
    em = std::min(h * upem / (wa + wd), kMaxCharacterHeight);
    // Recomputed because the cap may have reduced em; the metrics must describe the size that is
    // really drawn.
    h = std::max(1, int(std::lround(em * (wa + wd) / upem)));
    metrics_.ascent = int(std::lround(h * wa / (wa + wd)));
    // Taking the remainder instead of rounding separately keeps ascent plus descent equal to the
    // cell height.
    metrics_.descent = h - metrics_.ascent;
  } else {
    // Converted to double before the sign change, as the lowest int has no positive counterpart.
    em = std::min(-double(h), kMaxCharacterHeight);
    metrics_.ascent = int(std::lround(wa * em / upem));
    metrics_.descent = int(std::lround(wd * em / upem));
  }
  metrics_.height = metrics_.ascent + metrics_.descent;
  metrics_.internalLeading = metrics_.height - int(std::lround(em));
  // FreeType takes 1/64 points, and at 72 dpi a point is a pixel.
  FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);

  bold_ = request.weight >= 600;
  italic_ = request.italic;
  underline_ = request.underline;
  // Tenths of a degree to radians: 900 is 90 degrees, and a full turn of 3600 counts as not
  // rotated.
  angle_ = (request.escapement % 3600) / 10.0 * 3.14159265358979323846 / 180.0;
  rotated_ = request.escapement % 3600 != 0;
  double scale = em / upem;
  if (f->underline_thickness > 0) {
    underlineThickness_ = std::max(1, int(std::lround(f->underline_thickness * scale)));
    // FreeType gives the middle of the underline as a negative height, so half the thickness is
    // taken off to reach its first row.
    underlineOffset_ =
        std::max(1, int(std::lround(-f->underline_position * scale)) - underlineThickness_ / 2);
  }
  // Pulls the line up so that it fits within the descent: descent 3 and thickness 1 allow an
  // offset of at most 2. In a very shallow cell the offset becomes 0.
  underlineOffset_ =
      std::min(underlineOffset_, std::max(0, metrics_.descent - underlineThickness_));
}

FontImpl::~FontImpl() {
  if (size_) FT_Done_Size(size_);
}

// Loads the glyph upright for its advance, then again with a transform if the font is slanted or
// turned, and copies the image into tightly packed bits. A failed first load returns an empty
// glyph with no advance; a later failure keeps the advance but has no image.
Glyph FontImpl::Render(uint32_t codepoint) {
  Glyph g;
  FT_Face f = face_->face;
  // The face is shared, so another font may have made its own size the active one since the last
  // call.
  FT_Activate_Size(size_);
  FT_UInt index = FT_Get_Char_Index(f, codepoint);
  const FT_Int32 mono = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

  // The advance along the baseline, from the upright glyph.
  FT_Set_Transform(f, nullptr, nullptr);
  if (FT_Load_Glyph(f, index, mono) != 0) return g;
  // Rounds 1/64 pixels to whole ones: 544, or 8.5 pixels, becomes 9. Bold text gets one pixel more
  // per character.
  g.advance = int((f->glyph->advance.x + 32) >> 6) + (bold_ ? 1 : 0);

  // The image, slanted for italic and turned with the baseline; GDI's simulated italic leans
  // about a fifth of the height.
  if (rotated_ || italic_) {
    double c = std::cos(angle_), s = std::sin(angle_), k = italic_ ? 0.2 : 0.0;
    FT_Matrix m;
    // The slant comes first and the rotation second, in 16.16 fixed point. For upright italic text
    // xx and yy are 65536 and xy is 13107, which moves a point right by a fifth of its height.
    m.xx = FT_Fixed(std::lround(c * 65536));
    m.xy = FT_Fixed(std::lround((c * k - s) * 65536));
    m.yx = FT_Fixed(std::lround(s * 65536));
    m.yy = FT_Fixed(std::lround((s * k + c) * 65536));
    FT_Set_Transform(f, &m, nullptr);
    // Bitmaps embedded in the font cannot be transformed, so this load insists on the outline.
    FT_Error err = FT_Load_Glyph(f, index, mono | FT_LOAD_NO_BITMAP);
    // The transform belongs to the shared face and would otherwise remain set for whoever loads a
    // glyph next.
    FT_Set_Transform(f, nullptr, nullptr);
    if (err != 0) return g;
  }
  if (f->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0)
    return g;
  const FT_Bitmap& bm = f->glyph->bitmap;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  g.width = int(bm.width);
  g.rows = int(bm.rows);
  // Rows are padded to whole bytes only, so 13 pixels take 2 bytes; FreeType's own row length may
  // differ.
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(size_t(g.pitch) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y) {
    const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      // One-bit images are tested bit by bit; other images are read as one byte per pixel and cut
      // at half intensity.
      bool on =
          bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[x / 8] >> (7 - x % 8)) & 1 : src[x] >= 128;
      if (on) g.bits[size_t(y) * g.pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return g;
}

// Pass exactly one character, as TextWidth does, because the key uses two bytes whenever two are
// present. The reference lasts as long as the font: growing an unordered_map does not move its
// elements. Glyphs that failed to render are cached too.
const Glyph& FontImpl::GlyphOf(std::string_view ch) {
  uint32_t key = CharKey(ch);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  uint32_t codepoint = FirstCodepoint(Cp932ToUtf8(ch.substr(0, Cp932CharLength(ch))));
  return glyphs_.emplace(key, Render(codepoint)).first->second;
}

int FontImpl::TextWidth(std::string_view cp932) {
  int w = 0;
  for (size_t i = 0; i < cp932.size();) {
    // At least 1 while text remains, so the loop always advances; a lone lead byte at the end
    // counts as one character.
    size_t n = Cp932CharLength(cp932.substr(i));
    w += GlyphOf(cp932.substr(i, n)).advance;
    i += n;
  }
  return w;
}

}  // namespace font_detail

using font_detail::FontImpl;
using font_detail::FtFace;
using font_detail::FtLibrary;

namespace {

enum class Family { Gothic, PGothic, Mincho, PMincho };

// The desktop's Japanese faces and the family each stands for.
struct KnownFace {
  const char* name;
  Family family;
};
// InstalledFaces lists these names in this order, and Resolve compares them in UTF-8 without
// regard to ASCII letter case.
constexpr KnownFace kKnownFaces[] = {
    {"標準ゴシック", Family::Gothic},     {"標準明朝", Family::Mincho},
    {"ＭＳ ゴシック", Family::Gothic},    {"MS Gothic", Family::Gothic},
    {"ＭＳ Ｐゴシック", Family::PGothic}, {"MS PGothic", Family::PGothic},
    {"MS UI Gothic", Family::PGothic},    {"ＭＳ 明朝", Family::Mincho},
    {"MS Mincho", Family::Mincho},        {"ＭＳ Ｐ明朝", Family::PMincho},
    {"MS PMincho", Family::PMincho},
};

// Installed families to try for each, best first; patterns (with a colon or a generic
// name) let fontconfig pick the closest installed face at the end.
struct Candidate {
  const char* name;
  bool pattern;
};
// The fixed-width and proportional variants stand in for each other before a generic pattern is
// tried.
std::vector<Candidate> Candidates(Family f) {
  switch (f) {
    case Family::Gothic:
      return {{"IPAGothic", false},
              {"IPAPGothic", false},
              {"sans-serif:lang=ja", true},
              {"sans-serif", true}};
    case Family::PGothic:
      return {{"IPAPGothic", false},
              {"IPAGothic", false},
              {"sans-serif:lang=ja", true},
              {"sans-serif", true}};
    case Family::Mincho:
      return {
          {"IPAMincho", false}, {"IPAPMincho", false}, {"serif:lang=ja", true}, {"serif", true}};
    case Family::PMincho:
      return {
          {"IPAPMincho", false}, {"IPAMincho", false}, {"serif:lang=ja", true}, {"serif", true}};
  }
  return {};
}

// Changes ASCII letters only; the bytes of longer UTF-8 characters lie outside A to Z and pass
// through intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

// Holds three caches that build on each other: face name to file, file to opened face, and file
// plus style to font. Fonts already handed out outlive them, since each shares ownership of its
// face, and the face of the library.
struct FontSystem::Impl {
  std::shared_ptr<FtLibrary> library;
  FcConfig* config = nullptr;
  bool configTried = false;
  std::filesystem::path overrideFile;
  std::map<std::string, std::filesystem::path> resolved;  // by CP932 face name
  std::map<std::filesystem::path, std::shared_ptr<FtFace>> faces;
  using Key = std::tuple<std::filesystem::path, int, int, bool, bool, bool>;
  std::map<Key, std::shared_ptr<FontImpl>> fonts;

  ~Impl() {
    fonts.clear();
    faces.clear();
    if (config) FcConfigDestroy(config);
  }

  FcConfig* Config() {
    if (!configTried) {
      // Set before loading, so a failed load is not repeated on every lookup.
      configTried = true;
      config = FcInitLoadConfigAndFonts();
    }
    return config;
  }

  // The file of an installed family with exactly this name (letter case and blanks aside).
  std::optional<std::filesystem::path> ExactFamily(const std::string& utf8) {
    FcConfig* c = Config();
    if (!c || utf8.empty()) return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(c, pat, os);
    std::optional<std::filesystem::path> out;
    std::vector<std::string> files;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
        files.push_back(reinterpret_cast<const char*>(file));
    }
    // Several files may carry the family: take the same one every time.
    std::sort(files.begin(), files.end());
    if (!files.empty()) out = files.front();
    // The file names were copied into strings above, because the set owns the originals.
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return out;
  }

  // fontconfig's best match for a pattern such as "sans-serif:lang=ja".
  std::optional<std::filesystem::path> BestMatch(const char* pattern) {
    FcConfig* c = Config();
    if (!c) return std::nullopt;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return std::nullopt;
    // Both substitutions have to be applied before FcFontMatch: the first brings in the configured
    // aliases, the second fills in missing defaults.
    FcConfigSubstitute(c, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(c, pat, &result);
    std::optional<std::filesystem::path> out;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      out = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return out;
  }

  std::filesystem::path FamilyFile(Family f) {
    for (const Candidate& c : Candidates(f)) {
      std::optional<std::filesystem::path> p = c.pattern ? BestMatch(c.name) : ExactFamily(c.name);
      if (p) return *p;
    }
    return {};
  }

  // An override file beats everything; then come the cache, the known Japanese names, an installed
  // family of that name and finally the Gothic face. An empty result is cached as well, until
  // UseFontFile clears the names.
  std::filesystem::path Resolve(std::string_view faceCp932) {
    if (!overrideFile.empty()) return overrideFile;
    std::string key(faceCp932);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    std::string utf8 = Cp932ToUtf8(faceCp932);
    std::filesystem::path file;
    if (utf8.empty()) {
      file = FamilyFile(Family::Gothic);
    } else {
      for (const KnownFace& k : kKnownFaces)
        if (Lower(k.name) == Lower(utf8)) file = FamilyFile(k.family);
      if (file.empty()) {
        if (auto p = ExactFamily(utf8)) file = *p;
      }
      if (file.empty()) file = FamilyFile(Family::Gothic);
    }
    resolved.emplace(key, file);
    return file;
  }

  // A file that cannot be opened is remembered as a null face, so it is tried only once.
  std::shared_ptr<FtFace> Face(const std::filesystem::path& file) {
    if (auto it = faces.find(file); it != faces.end()) return it->second;
    if (!library) library = std::make_shared<FtLibrary>();
    std::shared_ptr<FtFace> face;
    if (library->lib) {
      auto f = std::make_shared<FtFace>();
      f->library = library;
      if (FT_New_Face(library->lib, file.c_str(), 0, &f->face) == 0)
        face = f;
      else
        f->face = nullptr;
    }
    faces.emplace(file, face);
    return face;
  }
};

FontSystem::FontSystem() : impl_(std::make_unique<Impl>()) {}
FontSystem::~FontSystem() = default;

// Opened faces may stay, as they are stored by file. An empty path brings back the lookup through
// fontconfig.
void FontSystem::UseFontFile(const std::filesystem::path& file) {
  impl_->overrideFile = file;
  impl_->resolved.clear();
  impl_->fonts.clear();
}

std::filesystem::path FontSystem::ResolveFace(std::string_view faceCp932) {
  return impl_->Resolve(faceCp932);
}

std::shared_ptr<Font> FontSystem::CreateFont(const FontRequest& request) {
  std::filesystem::path file = impl_->Resolve(request.face);
  if (file.empty()) return nullptr;
  // Requests that would look alike share a font: weights 700 and 900 both count as bold, and
  // escapements 900 and 4500 are the same angle.
  Impl::Key key{file,           request.height,   request.escapement % 3600, request.weight >= 600,
                request.italic, request.underline};
  if (auto it = impl_->fonts.find(key); it != impl_->fonts.end()) return it->second;
  std::shared_ptr<FtFace> face = impl_->Face(file);
  // A face file FreeType cannot read is as good as a face that is not installed.
  if (!face && !request.face.empty()) {
    FontRequest gothic = request;
    gothic.face.clear();
    // Retries only if the Gothic face is a different file. The second request has an empty face
    // name, so it cannot recurse again.
    if (impl_->Resolve(gothic.face) != file) return CreateFont(gothic);
  }
  if (!face) return nullptr;
  auto font = std::make_shared<FontImpl>(face, request);
  if (!font->Valid()) return nullptr;
  // Scripts choose sizes freely; keep the cache from growing without end.
  if (impl_->fonts.size() >= 256) impl_->fonts.clear();
  impl_->fonts.emplace(key, font);
  return font;
}

std::vector<InstalledFace> FontSystem::InstalledFaces() {
  std::vector<InstalledFace> out;
  std::set<std::string> seen;
  auto add = [&](const std::string& utf8, uint8_t charset) {
    std::string cp932 = Utf8ToCp932(utf8);
    // Skips names that do not survive the trip to CP932 and back, since a caller could not ask for
    // them by that name. A repeated name keeps the charset it was first added with.
    if (cp932.empty() || Cp932ToUtf8(cp932) != utf8 || !seen.insert(cp932).second) return;
    out.push_back({cp932, charset});
  };
  // The desktop's Japanese names first, so that a capped list still holds them.
  if (!impl_->Resolve("").empty())
    for (const KnownFace& k : kKnownFaces) add(k.name, 128);

  std::vector<std::pair<std::string, uint8_t>> families;
  auto collect = [&](FcPattern* p) {
    FcLangSet* langs = nullptr;
    bool japanese = FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch &&
                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    FcChar8* name = nullptr;
    // A face may carry several family names, often in different languages; each one is listed.
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      families.emplace_back(reinterpret_cast<const char*>(name), japanese ? 128 : 0);
  };
  if (!impl_->overrideFile.empty()) {
    int count = 0;
    FcBlanks* blanks = nullptr;
    if (FcPattern* p = FcFreeTypeQuery(
            reinterpret_cast<const FcChar8*>(impl_->overrideFile.c_str()), 0, blanks, &count)) {
      collect(p);
      FcPatternDestroy(p);
    }
  } else if (FcConfig* c = impl_->Config()) {
    // An empty pattern matches every installed font.
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    if (FcFontSet* set = FcFontList(c, pat, os)) {
      for (int i = 0; i < set->nfont; ++i) collect(set->fonts[i]);
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  // Japanese faces before the others, each group in name order.
  std::sort(families.begin(), families.end(), [](const auto& a, const auto& b) {
    // Charset 128 sorts before 0, and names within a group go by their UTF-8 bytes.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  for (const auto& [name, charset] : families) add(name, charset);
  return out;
}

}  // namespace platform
