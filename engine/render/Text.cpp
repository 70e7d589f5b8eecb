#include "engine/render/Text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/FloatText.h"

namespace zuno {
namespace {

// Body text (tutorials, adverts, the pause panel, descriptions) is set in a text family with
// body weights; DejaVu Sans stands in where it is missing.
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
constexpr const char* kFallbackRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string g_regularPath = kRegularFont;
std::string g_fallbackRegularPath = kFallbackRegularFont;
// Bold text (titles, numbers, buttons) is set in a display face; a run with a character that
// face lacks falls back to the text family's bold, which covers every accent and symbol.
constexpr const char* kBoldFont = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
constexpr const char* kFallbackBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
std::string g_boldPath = kBoldFont;
std::string g_fallbackBoldPath = kFallbackBoldFont;

// Icons sit on the baseline like a capital letter, slightly dipping below it.
constexpr float kIconAscent = 0.86f;
constexpr float kIconDescent = 0.14f;

// Caches older than this many frames unused are dropped.
constexpr uint64_t kLayoutMaxAge = 300;
constexpr size_t kLayoutSoftCap = 4096;
// Dropped layouts kept for reuse, at most.
constexpr size_t kSpareLayouts = 256;
// Spare layouts and pieces made at start, and the text each has room for.
constexpr size_t kPreparedLayouts = 32;
constexpr size_t kPreparedTextRoom = 48;

bool ParsePercent(std::string_view v, float& out) {
  if (v.size() < 2 || v.back() != '%') return false;
  v.remove_suffix(1);
  float value = 0.f;
  auto [end, ec] = FloatFromChars(v.data(), v.data() + v.size(), value);
  if (ec != std::errc() || end != v.data() + v.size() || !(value >= 0.f) || value > 10000.f) return false;
  out = value / 100.f;
  return true;
}

bool ParseIndex(std::string_view v, int& out) {
  if (v.empty()) return false;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end == v.data() + v.size() && out >= 0;
}

struct Style {
  float size = 1.f;
  std::optional<Color> color;
  bool bold = false;
};

// The next run of `out`, whose first `used` runs are taken: one left from an earlier parse is
// reused with its buffer.
RichTextRun& NextRun(std::vector<RichTextRun>& out, size_t& used, const Style& s) {
  if (used == out.size()) out.emplace_back();
  RichTextRun& run = out[used++];
  run.text.clear();
  run.sprite = -1;
  run.size = s.size;
  run.color = s.color;
  run.bold = s.bold;
  return run;
}

void Append(std::vector<RichTextRun>& out, size_t& used, std::string_view text, const Style& s) {
  if (text.empty()) return;
  if (used > 0) {
    RichTextRun& last = out[used - 1];
    if (last.sprite < 0 && last.size == s.size && last.color == s.color && last.bold == s.bold) {
      last.text.append(text);
      return;
    }
  }
  NextRun(out, used, s).text.assign(text);
}

// ParseRichText into the first runs of `out`, returning how many; the runs after them are
// left for the next parse to reuse.
size_t ParseRuns(std::string_view text, std::vector<RichTextRun>& out) {
  // The open tags' stacks, kept between calls.
  thread_local std::vector<float> sizes;
  thread_local std::vector<std::optional<Color>> colors;
  sizes.clear();
  colors.clear();
  size_t used = 0;
  int boldDepth = 0;
  auto style = [&] {
    Style s;
    if (!sizes.empty()) s.size = sizes.back();
    if (!colors.empty()) s.color = colors.back();
    s.bold = boldDepth > 0;
    return s;
  };

  size_t i = 0, literalStart = 0;
  auto flushLiteral = [&](size_t end) {
    if (end > literalStart) Append(out, used, text.substr(literalStart, end - literalStart), style());
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = text.find('>', i + 1);
    const size_t nextOpen = text.find('<', i + 1);
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      ++i;  // a '<' that opens nothing stays as text
      continue;
    }
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    bool known = true;
    float pct = 0.f;
    int index = 0;
    if (tag.starts_with("size=") && ParsePercent(tag.substr(5), pct)) {
      flushLiteral(i);
      sizes.push_back(pct);
    } else if (tag == "/size") {
      flushLiteral(i);
      if (!sizes.empty()) sizes.pop_back();
    } else if (tag.starts_with("color=#") && Color::FromHex(tag.substr(6))) {
      flushLiteral(i);
      colors.push_back(Color::FromHex(tag.substr(6)));
    } else if (tag == "/color") {
      flushLiteral(i);
      if (!colors.empty()) colors.pop_back();
    } else if (tag == "b") {
      flushLiteral(i);
      ++boldDepth;
    } else if (tag == "/b") {
      flushLiteral(i);
      if (boldDepth > 0) --boldDepth;
    } else if (tag.starts_with("sprite=") && ParseIndex(tag.substr(7), index)) {
      flushLiteral(i);
      NextRun(out, used, style()).sprite = index;
    } else {
      known = false;
    }
    i = close + 1;
    if (known) literalStart = i;
  }
  flushLiteral(text.size());
  return used;
}

// The code point at `i`, moving `i` past it; a broken sequence reads as its first byte.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  uint32_t cp = len == 1 ? b : b & (0xFFu >> (len + 1));
  for (int k = 1; k < len && i + static_cast<size_t>(k) < text.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
  i += static_cast<size_t>(len);
  return cp;
}

uint64_t GlyphKey(FontFace face, int px, uint32_t cp) {
  return static_cast<uint64_t>(cp) | (static_cast<uint64_t>(px) << 32) | (static_cast<uint64_t>(face) << 48);
}

// Turned runs are told apart by their transform to 1/1024 of a pixel per pixel.
int Quantize(float v) { return static_cast<int>(std::lround(v * 1024.f)); }

uint64_t KeyHash(std::string_view text, int basePx, bool rich, bool bold, int boxPx) {
  uint64_t h = std::hash<std::string_view>{}(text);
  auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<uint64_t>(basePx));
  mix(static_cast<uint64_t>(boxPx));
  mix((rich ? 1u : 0u) | (bold ? 2u : 0u));
  return h;
}

}  // namespace

void ParseRichText(std::string_view text, std::vector<RichTextRun>& out) { out.resize(ParseRuns(text, out)); }

std::vector<RichTextRun> ParseRichText(std::string_view text) {
  std::vector<RichTextRun> out;
  ParseRichText(text, out);
  return out;
}

// ---------------------------------------------------------------------------------------------

void TextEngine::SetFontPaths(std::string regular, std::string bold, std::string fallbackBold,
                              std::string fallbackRegular) {
  g_regularPath = std::move(regular);
  g_boldPath = std::move(bold);
  g_fallbackBoldPath = std::move(fallbackBold);
  g_fallbackRegularPath = std::move(fallbackRegular);
}

void TextEngine::UseDefaultFontPaths() {
  SetFontPaths(kRegularFont, kBoldFont, kFallbackBoldFont, kFallbackRegularFont);
}

TextEngine::TextEngine(SDL_Renderer* renderer)
    : renderer_(renderer), fonts_(kFontSlots, nullptr), fontTried_(kFontSlots, false) {
  glyphs_.reserve(4096);
  corners_.resize(kMaxCornerQuarters + 1);
  patchTexels_.reserve(static_cast<size_t>(DiscSize(kMaxDiscHalfPixels) * DiscSize(kMaxDiscHalfPixels)));
  // Glyphs made ready for the characters play will meet: a new one takes a spare entry.
  spareGlyphs_.reserve(kPreparedGlyphs);
  {
    GlyphMap made;
    made.reserve(kPreparedGlyphs);
    for (size_t i = 0; i < kPreparedGlyphs; ++i) made.emplace(i, Glyph{});
    while (!made.empty()) spareGlyphs_.push_back(made.extract(made.begin()));
  }
  spareLayouts_.reserve(kSpareLayouts);
  spareLayoutPieces_.reserve(1024);
  // Layouts made ready before the first frame: play keeps meeting new texts (a count that
  // rises, a new message), and each takes a spare instead of memory until the old ones are
  // swept back into the spares.
  layouts_.reserve(kPreparedLayouts * 4);
  {
    LayoutMap made;
    for (size_t i = 0; i < kPreparedLayouts; ++i) {
      auto entry = std::make_unique<Entry>();
      entry->text.reserve(kPreparedTextRoom);
      entry->layout.pieces.reserve(4);
      entry->layout.lineWidths.reserve(4);
      made.emplace(i, std::move(entry));
    }
    while (!made.empty()) spareLayouts_.push_back(made.extract(made.begin()));
  }
  spareLayoutPieces_.resize(kPreparedLayouts * 2);
  for (TextLayout::Piece& p : spareLayoutPieces_) p.text.reserve(kPreparedTextRoom);
  // TTF_Init counts its callers; each engine pairs it with one TTF_Quit.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::Error(std::string("Text: TTF_Init failed: ") + TTF_GetError());
}

TextEngine::~TextEngine() {
  layouts_.clear();
  spareLayouts_.clear();
  for (auto& [key, entry] : turned_)
    if (entry.run.texture) SDL_DestroyTexture(entry.run.texture);
  turned_.clear();
  for (SDL_Texture* t : retiredTextures_) SDL_DestroyTexture(t);
  DropAtlas();
  for (TTF_Font* font : fonts_)
    if (font) TTF_CloseFont(font);
  if (ttfReady_) TTF_Quit();
}

int TextEngine::QuantizePx(float px) {
  if (!(px > 0.f)) return 0;
  int q;
  // Exact up to the sizes of numbers and labels, so they are rasterised at the size they show.
  if (px <= 64.f)
    q = static_cast<int>(std::lround(px));
  else if (px <= 120.f)
    q = static_cast<int>(std::lround(px / 4.f)) * 4;
  else
    q = static_cast<int>(std::lround(px / 16.f)) * 16;
  return std::clamp(q, 1, kMaxPx);
}

int TextEngine::RasterPx(int px, TextSizeMemory& sizes) {
  if (px <= 0) return px;
  const bool passing = sizes.last > 0 && px != sizes.last;
  const bool animating = passing && sizes.changing;
  sizes.held = passing ? 0 : std::min(sizes.held + 1, kRestFrames);
  if (sizes.held >= kRestFrames) sizes.rest = px;
  sizes.last = px;
  sizes.changing = passing;
  if (!passing) return px;
  if (sizes.rest > 0 && sizes.rest <= 2 * px && 5 * sizes.rest >= 4 * px) return sizes.rest;
  if (!animating) return px;
  // Steps of about a half octave; past them the quantised sizes are already coarse.
  constexpr int kCoarse[] = {6, 8, 11, 16, 22, 32, 45, 64};
  for (const int c : kCoarse)
    if (c >= px) return c;
  return px;
}

TTF_Font* TextEngine::Font(bool bold, int px) { return Font(bold ? Face::Display : Face::Regular, px); }

TTF_Font* TextEngine::Font(Face face, int px) {
  if (!ttfReady_) return nullptr;
  px = std::clamp(px, 1, kMaxPx);
  const size_t slot = static_cast<size_t>(px) * kFaces + static_cast<size_t>(face);
  if (fontTried_[slot]) return fonts_[slot];
  fontTried_[slot] = true;  // a failure is remembered too, so it is not retried every frame
  FaceFile& file = faceFiles_[static_cast<size_t>(face)];
  TTF_Font* font = nullptr;
  if (!file.resolved) {
    file.resolved = true;
    font = ResolveFace(face, px, file);
  } else if (file.bytes) {
    font = OpenFromMemory(*file.bytes, px);
  }
  if (!font && !fontErrorLogged_) {
    fontErrorLogged_ = true;
    Log::Error("Text: no usable font: " + g_regularPath +
               " and its fallbacks (the data folder's fonts/, the "
               "system's dejavu folders) are missing or broken; no text can be shown");
  }
  fonts_[slot] = font;
  return font;
}

TTF_Font* TextEngine::ResolveFace(Face face, int px, FaceFile& file) {
  // The chosen file first, then the packaged data folder, then the usual system folders; a
  // missing or broken file moves on to the next, and a bold face falls back to the regular one.
  std::vector<std::string> candidates;
  auto addFamily = [&](const std::string& chosen) {
    const std::string name = std::filesystem::path(chosen).filename().string();
    candidates.push_back(chosen);
    for (const std::filesystem::path& folder :
         {Application::streamingAssetsPath() / "fonts", std::filesystem::path("/usr/share/fonts/truetype/dejavu"),
          std::filesystem::path("/usr/share/fonts/dejavu"), std::filesystem::path("/usr/share/fonts/TTF")})
      candidates.push_back((folder / name).string());
  };
  if (face == Face::Display) addFamily(g_boldPath);
  if (face == Face::Display || face == Face::FallbackBold) addFamily(g_fallbackBoldPath);
  if (face != Face::FallbackRegular) addFamily(g_regularPath);
  if (!g_fallbackRegularPath.empty()) addFamily(g_fallbackRegularPath);
  for (const std::string& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::shared_ptr<const std::vector<unsigned char>> bytes = FontBytes(path);
    if (!bytes) continue;
    if (TTF_Font* font = OpenFromMemory(*bytes, px)) {
      file.bytes = std::move(bytes);
      return font;
    }
  }
  return nullptr;
}

// A font file's bytes, read once while any engine uses them: the measuring engine and the
// drawing one share them, and every size opens from memory instead of reading the file again.
std::shared_ptr<const std::vector<unsigned char>> TextEngine::FontBytes(const std::string& path) {
  static std::unordered_map<std::string, std::weak_ptr<const std::vector<unsigned char>>> read;
  if (auto known = read[path].lock()) return known;
  // The largest faces with every script in them stay well below this.
  constexpr size_t kMaxFontBytes = size_t{32} << 20;
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(path, kMaxFontBytes, &why);
  if (!text) {
    Log::Warning("Text: font " + why + "; trying the next one");
    return nullptr;
  }
  if (text->empty()) return nullptr;
  auto bytes = std::make_shared<std::vector<unsigned char>>(text->begin(), text->end());
  read[path] = bytes;
  return bytes;
}

TTF_Font* TextEngine::OpenFromMemory(const std::vector<unsigned char>& bytes, int px) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;  // the font closes the reader
}

TextEngine::Face TextEngine::FaceFor(bool bold, std::string_view text, int px) {
  if (!bold) {
    // A run with a character the text family lacks (a star, a heart) is set in the face that
    // stands in for it.
    TTF_Font* regular = Font(Face::Regular, px);
    if (!regular || g_fallbackRegularPath.empty()) return Face::Regular;
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = NextCodepoint(text, i);
      if (cp > ' ' && !TTF_GlyphIsProvided32(regular, cp)) return Face::FallbackRegular;
    }
    return Face::Regular;
  }
  TTF_Font* display = Font(Face::Display, px);
  if (!display) return Face::FallbackBold;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (cp > ' ' && !TTF_GlyphIsProvided32(display, cp)) return Face::FallbackBold;
  }
  return Face::Display;
}

bool TextEngine::fontsLoaded() { return Font(false, 16) != nullptr; }

TextLayout& TextEngine::Layout(std::string_view text, int basePx, bool rich, bool bold, int boxPx) {
  basePx = std::clamp(basePx, 1, kMaxPx);
  boxPx = std::max(boxPx, 0);
  const uint64_t key = KeyHash(text, basePx, rich, bold, boxPx);
  auto it = layouts_.find(key);
  if (it != layouts_.end()) {
    Entry& e = *it->second;
    if (e.text == text && e.basePx == basePx && e.rich == rich && e.bold == bold && e.boxPx == boxPx) {
      e.lastUsed = frame_;
      return e.layout;
    }
    // A hash collision: the slot is taken over by the newer text.
  } else if (!spareLayouts_.empty()) {
    LayoutMap::node_type node = std::move(spareLayouts_.back());
    spareLayouts_.pop_back();
    node.key() = key;
    it = layouts_.insert(std::move(node)).position;
  } else {
    it = layouts_.emplace(key, std::make_unique<Entry>()).first;
  }
  Entry& e = *it->second;
  e.text.assign(text);
  e.basePx = basePx;
  e.rich = rich;
  e.bold = bold;
  e.boxPx = boxPx;
  e.lastUsed = frame_;
  Build(e);
  return e.layout;
}

TextLayout::Piece& TextEngine::NewPiece(TextLayout& layout) {
  if (spareLayoutPieces_.empty()) {
    layout.pieces.emplace_back();
  } else {
    layout.pieces.push_back(std::move(spareLayoutPieces_.back()));
    spareLayoutPieces_.pop_back();
  }
  TextLayout::Piece& p = layout.pieces.back();
  p.text.clear();
  p.sprite = -1;
  p.fontPx = 0;
  p.bold = false;
  p.face = FontFace::Regular;
  p.color.reset();
  p.line = 0;
  p.x = p.y = p.w = p.h = 0.f;
  return p;
}

// Build's line breaking: sets the pieces of a layout along its lines and wraps them at the box.
struct TextEngine::Pen {
  TextEngine& engine;
  TextLayout& layout;
  std::vector<LineInfo>& lines;
  float box;
  float x = 0.f;
  int open = -1;         // piece that the current run is still extending on this line
  bool wrapped = false;  // the current line began by wrapping: its leading spaces are dropped
  // Widths as the atlas draws them: advances and kerning of the run's face and size.
  Face face = Face::Regular;
  int px = 0;

  float Measure(std::string_view s) const { return engine.RunWidth(face, px, s); }

  void NoteFont(TTF_Font* f) {
    LineInfo& li = lines.back();
    li.ascent = std::max(li.ascent, static_cast<float>(TTF_FontAscent(f)));
    li.descent = std::max(li.descent, static_cast<float>(-TTF_FontDescent(f)));
    li.skip = std::max(li.skip, static_cast<float>(TTF_FontLineSkip(f)));
    li.empty = false;
  }

  void NewLine(bool byWrap) {
    // Trailing spaces do not count towards the width that alignment sees.
    if (open >= 0) {
      auto& p = layout.pieces[static_cast<size_t>(open)];
      if (byWrap) {
        while (!p.text.empty() && p.text.back() == ' ') p.text.pop_back();
        p.w = Measure(p.text);
        x = p.x + p.w;
      }
    }
    lines.back().width = x;
    lines.emplace_back();
    x = 0.f;
    open = -1;
    wrapped = byWrap;
  }

  void PlaceSprite(const RichTextRun& run) {
    const float s = static_cast<float>(px);
    if (box > 0.f && x > 0.f && x + s > box) NewLine(true);
    TextLayout::Piece& p = engine.NewPiece(layout);
    p.sprite = run.sprite;
    p.fontPx = px;
    p.color = run.color;
    p.line = static_cast<int>(lines.size()) - 1;
    p.x = x;
    p.w = p.h = s;
    LineInfo& li = lines.back();
    li.ascent = std::max(li.ascent, kIconAscent * s);
    li.descent = std::max(li.descent, kIconDescent * s);
    li.skip = std::max(li.skip, s);
    li.empty = false;
    x += s;
    wrapped = false;
  }

  // A new piece at the pen that the run's next tokens extend.
  void StartPiece(const RichTextRun& run, bool bold, std::string_view token, float w) {
    TextLayout::Piece& p = engine.NewPiece(layout);
    p.text.assign(token);
    p.fontPx = px;
    p.bold = bold;
    p.face = face;
    p.color = run.color;
    p.line = static_cast<int>(lines.size()) - 1;
    p.x = x;
    p.w = w;
    open = static_cast<int>(layout.pieces.size()) - 1;
    x += w;
  }

  // One word or one stretch of spaces, wrapped to a new line when a word does not fit.
  void PlaceToken(const RichTextRun& run, bool bold, TTF_Font* font, bool space) {
    const std::string& token = engine.token_;
    if (open < 0) {
      const float w = Measure(token);
      if (!space && box > 0.f && x > 0.f && x + w > box) NewLine(true);
      NoteFont(font);
      StartPiece(run, bold, token, w);
      return;
    }
    std::string& candidate = engine.candidate_;
    candidate.assign(layout.pieces[static_cast<size_t>(open)].text);
    candidate.append(token);
    const float w = Measure(candidate);
    auto& p = layout.pieces[static_cast<size_t>(open)];
    NoteFont(font);
    if (!space && box > 0.f && p.x + w > box && p.x + p.w > 0.f) {
      NewLine(true);
      NoteFont(font);
      StartPiece(run, bold, token, Measure(token));
    } else {
      p.text.swap(candidate);
      p.w = w;
      x = p.x + w;
    }
  }

  void PlaceText(const RichTextRun& run, bool bold, TTF_Font* font) {
    const std::string& t = run.text;
    size_t i = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '\n') {
        NoteFont(font);
        NewLine(false);
        ++i;
        continue;
      }
      size_t j = i;
      const bool space = c == ' ' || c == '\t';
      if (space) {
        while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
        if (wrapped && open < 0) {  // spaces that caused a wrap vanish at the start of the line
          i = j;
          continue;
        }
      } else {
        while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\n') ++j;
      }
      std::string& token = engine.token_;
      token.assign(t, i, j - i);
      if (space) std::replace(token.begin(), token.end(), '\t', ' ');
      i = j;
      PlaceToken(run, bold, font, space);
      if (!space) wrapped = false;
    }
  }
};

void TextEngine::Build(Entry& entry) {
  TextLayout& L = entry.layout;
  // The old pieces go back to the spares with their buffers; nothing of the layout is freed.
  for (TextLayout::Piece& p : L.pieces) spareLayoutPieces_.push_back(std::move(p));
  L.pieces.clear();
  L.lineWidths.clear();
  L.width = L.height = 0.f;
  L.basePx = entry.basePx;
  if (entry.rich) {
    runCount_ = ParseRuns(entry.text, runs_);
  } else {
    runCount_ = 0;
    if (!entry.text.empty()) NextRun(runs_, runCount_, Style{}).text.assign(entry.text);
  }
  TTF_Font* baseFont = Font(entry.bold, entry.basePx);
  if (!baseFont) return;

  lines_.assign(1, LineInfo{});
  Pen pen{*this, L, lines_, static_cast<float>(entry.boxPx)};
  pen.px = entry.basePx;
  for (size_t r = 0; r < runCount_; ++r) {
    const RichTextRun& run = runs_[r];
    const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(entry.basePx) * run.size)), 1, kMaxPx);
    const bool runBold = entry.bold || run.bold;
    const Face face = FaceFor(runBold, run.text, px);
    TTF_Font* font = Font(face, px);
    if (!font) continue;
    pen.face = face;
    pen.px = px;
    pen.open = -1;
    if (run.sprite >= 0)
      pen.PlaceSprite(run);
    else
      pen.PlaceText(run, runBold, font);
  }
  lines_.back().width = pen.x;
  PlaceLines(L, baseFont);
  DropBlankPieces(L);
}

// Vertical placement: each line is as tall as its tallest font; pieces share its baseline.
void TextEngine::PlaceLines(TextLayout& L, TTF_Font* baseFont) {
  std::vector<LineInfo>& lines = lines_;
  float top = 0.f;
  std::vector<float>& baselines = baselines_;
  baselines.assign(lines.size(), 0.f);
  for (size_t li = 0; li < lines.size(); ++li) {
    LineInfo& info = lines[li];
    if (info.empty) {
      info.ascent = static_cast<float>(TTF_FontAscent(baseFont));
      info.descent = static_cast<float>(-TTF_FontDescent(baseFont));
      info.skip = static_cast<float>(TTF_FontLineSkip(baseFont));
    }
    baselines[li] = top + info.ascent;
    top += std::max(info.skip, info.ascent + info.descent);
    L.lineWidths.push_back(info.width);
    L.width = std::max(L.width, info.width);
  }
  L.height = top;
  for (auto& p : L.pieces) {
    const float base = baselines[static_cast<size_t>(p.line)];
    if (p.sprite >= 0) {
      p.y = base - kIconAscent * p.h;
    } else {
      TTF_Font* f = Font(p.face, p.fontPx);
      p.y = base - static_cast<float>(TTF_FontAscent(f));
      p.h = static_cast<float>(TTF_FontHeight(f));
    }
  }
}

// Pieces of spaces only draw nothing; they go to the spares.
void TextEngine::DropBlankPieces(TextLayout& L) {
  size_t kept = 0;
  for (size_t k = 0; k < L.pieces.size(); ++k) {
    TextLayout::Piece& p = L.pieces[k];
    if (p.sprite < 0 && p.text.find_first_not_of(' ') == std::string::npos) continue;
    if (kept != k) std::swap(L.pieces[kept], p);
    ++kept;
  }
  while (L.pieces.size() > kept) {
    spareLayoutPieces_.push_back(std::move(L.pieces.back()));
    L.pieces.pop_back();
  }
}

bool TextEngine::IsPlain(std::string_view text, bool rich, int boxPx) {
  if (boxPx > 0) return false;
  for (const char c : text)
    if (c == '\n' || c == '\t' || (rich && c == '<')) return false;
  return true;
}

float TextEngine::RunWidth(Face face, int px, std::string_view text) {
  TTF_Font* font = Font(face, px);
  if (!font) return 0.f;
  int pen = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (prev) pen += TTF_GetFontKerningSizeGlyphs32(font, prev, cp);
    pen += GlyphOf(face, px, cp, false).advance;
    prev = cp;
  }
  return static_cast<float>(pen);
}

glm::vec2 TextEngine::PlainSize(std::string_view text, int px, bool bold) {
  px = std::clamp(px, 1, kMaxPx);
  const Face face = FaceFor(bold, text, px);
  TTF_Font* font = Font(face, px);
  if (!font) return {0.f, 0.f};
  // One line as the layout sets it: as tall as its line skip, or its ascent and descent if more.
  const int height = std::max(TTF_FontLineSkip(font), TTF_FontAscent(font) - TTF_FontDescent(font));
  return {RunWidth(face, px, text), static_cast<float>(height)};
}

const Glyph& TextEngine::GlyphOf(Face face, int px, uint32_t cp, bool picture) {
  px = std::clamp(px, 1, kMaxPx);
  // Numbers are the text that changes in play: the first digit of a face and size brings the
  // other nine, so that a counter's next value finds its glyphs ready.
  if (cp >= '0' && cp <= '9') {
    const auto known = glyphs_.find(GlyphKey(face, px, cp));
    if (known == glyphs_.end() || (picture && renderer_ && !known->second.rendered))
      for (uint32_t d = '0'; d <= '9'; ++d)
        if (d != cp) MakeGlyph(face, px, d, picture);
  }
  return MakeGlyph(face, px, cp, picture);
}

const Glyph& TextEngine::MakeGlyph(Face face, int px, uint32_t cp, bool picture) {
  const uint64_t key = GlyphKey(face, px, cp);
  auto it = glyphs_.find(key);
  const bool inserted = it == glyphs_.end();
  if (inserted && !spareGlyphs_.empty()) {
    GlyphMap::node_type node = std::move(spareGlyphs_.back());
    spareGlyphs_.pop_back();
    node.key() = key;
    node.mapped() = Glyph{};
    it = glyphs_.insert(std::move(node)).position;
  } else if (inserted) {
    it = glyphs_.emplace(key, Glyph{}).first;
  }
  Glyph& g = it->second;
  TTF_Font* font = inserted || (picture && !g.rendered) ? Font(face, px) : nullptr;
  if (inserted && font) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      g.advance = advance;
      g.offsetX = std::min(0, minx);  // a glyph reaching left of its pen is drawn from there
    }
  }
  if (!picture || g.rendered || !renderer_ || !font) return g;
  g.rendered = true;
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
  if (!rendered) return g;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) return g;
  bool ink = false;
  for (int y = 0; y < argb->h && !ink; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if (row[x] >> 24) {
        ink = true;
        break;
      }
  }
  AtlasPatch patch;
  if (ink && PlacePicture(argb->pixels, argb->pitch, argb->w, argb->h, patch)) {
    g.page = patch.page;
    g.x = patch.x;
    g.y = patch.y;
    g.w = patch.w;
    g.h = patch.h;
  }
  SDL_FreeSurface(argb);
  return g;
}

bool TextEngine::PlacePicture(const void* texels, int pitch, int w, int h, AtlasPatch& into) {
  int page = 0, x = 0, y = 0;
  if (!Place(w + 2, h + 2, page, x, y)) return false;
  Page& pg = pages_[static_cast<size_t>(page)];
  for (int r = 0; r < h; ++r)
    std::memcpy(static_cast<Uint8*>(pg.surface->pixels) + (y + 1 + r) * pg.surface->pitch + (x + 1) * 4,
                static_cast<const Uint8*>(texels) + r * pitch, static_cast<size_t>(w) * 4);
  const SDL_Rect area{x, y, w + 2, h + 2};
  SDL_UpdateTexture(pg.texture, &area, static_cast<Uint8*>(pg.surface->pixels) + y * pg.surface->pitch + x * 4,
                    pg.surface->pitch);
  into = {page, x + 1, y + 1, w, h};
  return true;
}

const AtlasPatch& TextEngine::Disc(int halfPixels) {
  static const AtlasPatch none;
  if (halfPixels < 1 || halfPixels > kMaxDiscHalfPixels) return none;
  AtlasPatch& disc = discs_[static_cast<size_t>(halfPixels)];
  if (disc.page >= 0 || !renderer_) return disc;
  // Coverage falls from 1 to 0 across the pixel that the edge crosses, as a filled shape's
  // soft edge does.
  const int side = DiscSize(halfPixels);
  const float radius = 0.5f * static_cast<float>(halfPixels), centre = 0.5f * static_cast<float>(side);
  patchTexels_.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - centre, dy = static_cast<float>(y) + 0.5f - centre;
      const float cover = std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
      const auto alpha = static_cast<uint32_t>(std::lround(cover * 255.f));
      patchTexels_[static_cast<size_t>(y * side + x)] = (alpha << 24) | 0x00FFFFFFu;
    }
  }
  PlacePicture(patchTexels_.data(), side * 4, side, side, disc);
  return disc;
}

const AtlasPatch& TextEngine::Corner(int radiusQuarters, int edgeXEighths, int edgeYEighths, int corner) {
  static const AtlasPatch none;
  if (radiusQuarters < 1 || radiusQuarters > kMaxCornerQuarters || edgeXEighths < 0 || edgeXEighths > 7 ||
      edgeYEighths < 0 || edgeYEighths > 7 || corner < 0 || corner > 3)
    return none;
  std::unique_ptr<CornerSet>& set = corners_[static_cast<size_t>(radiusQuarters)];
  if (!set) set = std::make_unique<CornerSet>();
  AtlasPatch& patch = (*set)[static_cast<size_t>(edgeXEighths << 5 | edgeYEighths << 2 | corner)];
  if (patch.page >= 0 || !renderer_) return patch;
  // Made as the top left corner, 8 x 8 samples a pixel: with its sides on eighths of a pixel,
  // the straight parts have the coverage of a box's edge exactly. Turned to the corner asked.
  const int w = CornerSize(radiusQuarters, edgeXEighths), h = CornerSize(radiusQuarters, edgeYEighths);
  const float r = 0.25f * static_cast<float>(radiusQuarters);
  const float fx = 0.125f * static_cast<float>(edgeXEighths), fy = 0.125f * static_cast<float>(edgeYEighths);
  const float cx = fx + r, cy = fy + r;
  patchTexels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 8; ++sy) {
        const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * 0.125f;
        for (int sx = 0; sx < 8; ++sx) {
          const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * 0.125f;
          const float dx = px - cx, dy = py - cy;
          inside += px >= fx && py >= fy && (px >= cx || py >= cy || dx * dx + dy * dy <= r * r);
        }
      }
      const int tx = corner == 1 || corner == 2 ? w - 1 - x : x, ty = corner >= 2 ? h - 1 - y : y;
      const auto alpha = static_cast<uint32_t>((inside * 255 + 32) / 64);
      patchTexels_[static_cast<size_t>(ty * w + tx)] = (alpha << 24) | 0x00FFFFFFu;
    }
  }
  PlacePicture(patchTexels_.data(), w * 4, w, h, patch);
  return patch;
}

bool TextEngine::Place(int w, int h, int& page, int& x, int& y) {
  if (w > kPageSize || h > kPageSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!pages_.empty()) {
      Page& pg = pages_.back();
      if (pg.shelfX + w > kPageSize) {
        pg.shelfY += pg.shelfH;
        pg.shelfX = 0;
        pg.shelfH = 0;
      }
      if (pg.shelfY + h <= kPageSize) {
        page = static_cast<int>(pages_.size()) - 1;
        x = pg.shelfX;
        y = pg.shelfY;
        pg.shelfX += w;
        pg.shelfH = std::max(pg.shelfH, h);
        return true;
      }
    }
    // A new page; past the limit the atlas starts over once this frame is out.
    if (pages_.size() >= kMaxPages) dropAtlas_ = true;
    Page pg;
    pg.surface = SDL_CreateRGBSurfaceWithFormat(0, kPageSize, kPageSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pg.surface) return false;
    SDL_FillRect(pg.surface, nullptr, 0x00FFFFFFu);  // clear white: smooth sampling darkens no edge
    pg.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!pg.texture) {
      SDL_FreeSurface(pg.surface);
      return false;
    }
    SDL_SetTextureBlendMode(pg.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pg.texture, SDL_ScaleModeLinear);
    SDL_UpdateTexture(pg.texture, nullptr, pg.surface->pixels, pg.surface->pitch);
    pages_.push_back(pg);
  }
  return false;
}

SDL_Texture* TextEngine::PageTexture(int page) const {
  return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].texture : nullptr;
}

const SDL_Surface* TextEngine::PageSurface(int page) const {
  return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].surface : nullptr;
}

void TextEngine::DropAtlas() {
  ++textureGeneration_;
  for (Page& pg : pages_) {
    if (pg.texture) SDL_DestroyTexture(pg.texture);
    if (pg.surface) SDL_FreeSurface(pg.surface);
  }
  pages_.clear();
  discs_.fill({});
  for (auto& set : corners_) set.reset();
  // The glyphs go back to the spares, to be made again at the next sight.
  while (!glyphs_.empty()) {
    GlyphMap::node_type node = glyphs_.extract(glyphs_.begin());
    if (spareGlyphs_.size() < kPreparedGlyphs) spareGlyphs_.push_back(std::move(node));
  }
  dropAtlas_ = false;
}

namespace {

// The upright coverage `alpha` (`srcW` x `srcH`, centred at `cx`, `cy`) turned by `linear`, as a
// white ARGB picture of its own size; null when it would be larger than `maxSide` either way.
SDL_Surface* TurnedPicture(const std::vector<float>& alpha, int srcW, int srcH, float cx, float cy,
                           const float linear[4], int maxSide) {
  const float det = linear[0] * linear[3] - linear[1] * linear[2];
  float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
  const float corners[4][2] = {{-cx, -cy},
                               {static_cast<float>(srcW) - cx, -cy},
                               {-cx, static_cast<float>(srcH) - cy},
                               {static_cast<float>(srcW) - cx, static_cast<float>(srcH) - cy}};
  for (const auto& c : corners) {
    const float ox = linear[0] * c[0] + linear[1] * c[1], oy = linear[2] * c[0] + linear[3] * c[1];
    minX = std::min(minX, ox);
    maxX = std::max(maxX, ox);
    minY = std::min(minY, oy);
    maxY = std::max(maxY, oy);
  }
  const int outW = static_cast<int>(std::ceil(maxX - minX)) + 2, outH = static_cast<int>(std::ceil(maxY - minY)) + 2;
  if (outW > maxSide || outH > maxSide) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  const float ocx = static_cast<float>(outW) * 0.5f, ocy = static_cast<float>(outH) * 0.5f;
  const float inv[4] = {linear[3] / det, -linear[1] / det, -linear[2] / det, linear[0] / det};
  auto sample = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= srcW || y >= srcH) return 0.f;
    return alpha[static_cast<size_t>(y) * static_cast<size_t>(srcW) + static_cast<size_t>(x)];
  };
  for (int oy = 0; oy < outH; ++oy) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + oy * surface->pitch);
    for (int ox = 0; ox < outW; ++ox) {
      // Each output pixel takes the upright picture at its centre, blended between texels.
      const float dx = static_cast<float>(ox) + 0.5f - ocx, dy = static_cast<float>(oy) + 0.5f - ocy;
      const float sx = inv[0] * dx + inv[1] * dy + cx - 0.5f, sy = inv[2] * dx + inv[3] * dy + cy - 0.5f;
      const float fx = std::floor(sx), fy = std::floor(sy);
      const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      const float tx = sx - fx, ty = sy - fy;
      const float a = (sample(ix, iy) * (1.f - tx) + sample(ix + 1, iy) * tx) * (1.f - ty) +
                      (sample(ix, iy + 1) * (1.f - tx) + sample(ix + 1, iy + 1) * tx) * ty;
      row[ox] = (static_cast<Uint32>(std::lround(std::clamp(a, 0.f, 1.f) * 255.f)) << 24) | 0x00FFFFFFu;
    }
  }
  return surface;
}

}  // namespace

// The run upright, in layout pixels, from the atlas pictures of its glyphs: its coverage into
// alpha_, `srcW` x `srcH` with a clear texel around, the run's pen origin at `-lo` + 1.
bool TextEngine::UprightAlpha(Face face, int px, std::string_view text, float runWidth, float runHeight, int& lo,
                              int& srcW, int& srcH) {
  TTF_Font* font = Font(face, px);
  if (!font) return false;
  std::vector<Placed>& placed = placed_;
  placed.clear();
  int pen = 0, hi = static_cast<int>(std::ceil(runWidth)), rows = static_cast<int>(std::ceil(runHeight));
  lo = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (prev) pen += TTF_GetFontKerningSizeGlyphs32(font, prev, cp);
    const Glyph& g = GlyphOf(face, px, cp, true);
    if (g.page >= 0) {
      placed.push_back({&g, pen + g.offsetX});
      lo = std::min(lo, pen + g.offsetX);
      hi = std::max(hi, pen + g.offsetX + g.w);
      rows = std::max(rows, g.h);
    }
    pen += g.advance;
    prev = cp;
  }
  srcW = hi - lo + 2;
  srcH = rows + 2;  // a clear texel around, for the resampling
  std::vector<float>& alpha = alpha_;
  alpha.assign(static_cast<size_t>(srcW) * static_cast<size_t>(srcH), 0.f);
  for (const Placed& p : placed) {
    const Page& pg = pages_[static_cast<size_t>(p.glyph->page)];
    for (int r = 0; r < p.glyph->h; ++r) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pg.surface->pixels) +
                                                        (p.glyph->y + r) * pg.surface->pitch) +
                        p.glyph->x;
      float* out = &alpha[static_cast<size_t>(r + 1) * static_cast<size_t>(srcW) + static_cast<size_t>(p.x - lo + 1)];
      for (int c = 0; c < p.glyph->w; ++c) out[c] = std::min(1.f, out[c] + static_cast<float>(row[c] >> 24) / 255.f);
    }
  }
  return true;
}

const TurnedRun* TextEngine::Turned(Face face, int px, std::string_view text, float runWidth, float runHeight,
                                    const float linear[4]) {
  if (!renderer_ || text.empty()) return nullptr;
  const int key[4] = {Quantize(linear[0]), Quantize(linear[1]), Quantize(linear[2]), Quantize(linear[3])};
  uint64_t h = KeyHash(text, px, false, false, static_cast<int>(face));
  for (int k : key) h ^= static_cast<uint64_t>(static_cast<uint32_t>(k)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  auto it = turned_.find(h);
  if (it != turned_.end()) {
    TurnedEntry& e = it->second;
    if (e.text == text && e.px == px && e.face == face && std::equal(key, key + 4, e.key)) {
      e.run.lastUsed = frame_;
      return &e.run;
    }
    if (e.run.texture) retiredTextures_.push_back(e.run.texture);  // it may be in this frame's batch
    turned_.erase(it);
  }
  const float det = linear[0] * linear[3] - linear[1] * linear[2];
  if (!(std::abs(det) > 1e-6f)) return nullptr;

  int lo = 0, srcW = 0, srcH = 0;
  if (!UprightAlpha(face, px, text, runWidth, runHeight, lo, srcW, srcH)) return nullptr;
  // The run's centre in the upright picture.
  const float cx = runWidth * 0.5f - static_cast<float>(lo) + 1.f, cy = runHeight * 0.5f + 1.f;
  SDL_Surface* surface = TurnedPicture(alpha_, srcW, srcH, cx, cy, linear, 4 * kPageSize);
  if (!surface) return nullptr;
  const int outW = surface->w, outH = surface->h;
  const float ocx = static_cast<float>(outW) * 0.5f, ocy = static_cast<float>(outH) * 0.5f;
  TurnedEntry& e = turned_[h];
  e.text.assign(text);
  e.px = px;
  e.face = face;
  std::copy(key, key + 4, e.key);
  e.run.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!e.run.texture) {
    turned_.erase(h);
    return nullptr;
  }
  SDL_SetTextureBlendMode(e.run.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.run.texture, SDL_ScaleModeLinear);
  e.run.w = outW;
  e.run.h = outH;
  e.run.centreX = ocx;
  e.run.centreY = ocy;
  e.run.lastUsed = frame_;
  return &e.run;
}

void TextEngine::EndFrame() {
  if (!retiredTextures_.empty()) ++textureGeneration_;
  for (SDL_Texture* t : retiredTextures_) SDL_DestroyTexture(t);
  retiredTextures_.clear();
  if (dropAtlas_) DropAtlas();
  ++frame_;
  const bool sweep = frame_ % 60 == 0 || layouts_.size() > kLayoutSoftCap;
  if (!sweep) return;
  const uint64_t maxAge = layouts_.size() > kLayoutSoftCap ? 1 : kLayoutMaxAge;
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (frame_ - it->second->lastUsed <= maxAge) {
      ++it;
    } else if (spareLayouts_.size() < kSpareLayouts) {
      spareLayouts_.push_back(layouts_.extract(it++));
    } else {
      it = layouts_.erase(it);
    }
  }
  for (auto it = turned_.begin(); it != turned_.end();) {
    if (frame_ - it->second.run.lastUsed > kLayoutMaxAge) {
      SDL_DestroyTexture(it->second.run.texture);
      ++textureGeneration_;
      it = turned_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zuno
