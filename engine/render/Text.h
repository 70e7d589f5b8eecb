#pragma once
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace zuno {

class GameObject;
class SpriteAtlas;

enum class TextAlignment : uint8_t { Left, Center, Right };
enum class VerticalAlignment : uint8_t { Top, Middle, Bottom };

// One stretch of rich text in a single style, or one inline icon.
struct RichTextRun {
  std::string text;            // empty for an icon
  int sprite = -1;             // index into the sprite atlas; -1 for text
  float size = 1.f;            // relative to the base font size
  std::optional<Color> color;  // nothing: the caller's colour
  bool bold = false;
  bool operator==(const RichTextRun&) const = default;
};

// Splits rich text into runs. Tags: <size=N%>..</size> (percent of the base size),
// <color=#RRGGBB[AA]>..</color>, <b>..</b> and <sprite=N>. Anything else between angle
// brackets, and a '<' that opens no tag, is kept as text; a tag left open lasts to the end;
// a closing tag with nothing open is dropped. Neighbouring runs of one style are merged.
void ParseRichText(std::string_view text, std::vector<RichTextRun>& out);
std::vector<RichTextRun> ParseRichText(std::string_view text);

// The sizes a drawn text had in the frames before, kept by the component that draws it.
struct TextSizeMemory {
  int last = 0;           // the size of the frame before; 0: not drawn yet
  int held = 0;           // frames drawn at `last` in a row
  int rest = 0;           // the size it last kept for a while (a pop's overshoot is no rest)
  bool changing = false;  // the size of the frame before was a change too
};

struct TextOptions {
  TextAlignment alignment = TextAlignment::Center;
  VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
  bool richText = true;
  bool bold = false;
  // Wrap width in the caller's units. With a box the block is centred on the anchor and lines
  // align inside it; without one, lines break only at '\n' and the anchor is the block's left
  // edge, centre or right edge as aligned.
  float boxWidth = 0.f;
  const SpriteAtlas* spriteAtlas = nullptr;  // nullptr: SpriteAtlas::main()
  // With its sizes remembered, a text whose size changes from frame to frame (a pop, a punch)
  // is drawn scaled from a size it has already (see TextEngine::RasterPx).
  TextSizeMemory* sizes = nullptr;
  // Whose text it is, for a probe watching what is drawn (engine/render/TextProbe.h).
  const GameObject* source = nullptr;
};

// Text laid out in pixels of one font size: pieces are runs of one style on one line, or icons.
// Regular: the text family. Display: the face of bold text. FallbackBold: bold text with a
// character the display face lacks.
enum class FontFace : uint8_t { Regular = 0, Display = 1, FallbackBold = 2, FallbackRegular = 3 };

struct TextLayout {
  struct Piece {
    std::string text;  // empty for an icon
    int sprite = -1;
    int fontPx = 0;
    bool bold = false;
    FontFace face = FontFace::Regular;
    std::optional<Color> color;
    int line = 0;
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;  // box from the block's top left, y down
  };
  std::vector<Piece> pieces;
  std::vector<float> lineWidths;
  float width = 0.f, height = 0.f;
  int basePx = 0;
};

// One character of one face and pixel size: its metrics, and where its picture (white on
// transparent, tinted when drawn) sits in the glyph atlas.
struct Glyph {
  int advance = 0;
  int page = -1;                   // atlas page of the picture; -1: none (blank, or not made yet)
  int x = 0, y = 0, w = 0, h = 0;  // the picture in its page, in texels
  int offsetX = 0;                 // the picture's left edge from the pen
  bool rendered = false;           // the picture was asked for (it may be blank)
};

// A picture in the atlas that is not a glyph (a disc), in texels.
struct AtlasPatch {
  int page = -1;  // -1: not made (no renderer, or no room)
  int x = 0, y = 0, w = 0, h = 0;
};

// A run of text turned by a transform, drawn from a picture of its own: rasterised upright at
// the output's pixel size, then resampled smoothly at the turn, so it is drawn pixel for pixel
// whatever the renderer's sampling of turned triangles.
struct TurnedRun {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;                    // output pixels
  float centreX = 0.f, centreY = 0.f;  // the run's centre in the picture
  uint64_t lastUsed = 0;
};

// Fonts, layouts, and a glyph atlas from which text is drawn. Layouts are cached by text and
// size and dropped after a while unused, so redrawing the same labels every frame costs a
// lookup; a one-line plain text (a brick's number, a counter) needs no layout at all, and once
// its characters are in the atlas, drawing it allocates nothing.
class TextEngine {
 public:
  // `renderer` may be null for measuring only (no textures).
  explicit TextEngine(SDL_Renderer* renderer);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  bool fontsLoaded();
  // The layout at a base size in pixels (an exact pixel size; see QuantizePx). `boxPx` 0: no wrap.
  TextLayout& Layout(std::string_view text, int basePx, bool rich, bool bold, int boxPx);
  using Face = FontFace;
  // The glyph of a character, its metrics read on first use; `picture` makes its atlas picture
  // too (with a renderer).
  const Glyph& GlyphOf(Face face, int px, uint32_t codepoint, bool picture);
  SDL_Texture* PageTexture(int page) const;
  // The same texels in memory (ARGB8888, white with the glyphs' coverage in alpha).
  const SDL_Surface* PageSurface(int page) const;
  glm::ivec2 PageSize() const { return {kPageSize, kPageSize}; }
  // A white disc of `halfPixels` / 2 output pixels' radius with a one-pixel soft edge, centred
  // in its patch, which is DiscSize(halfPixels) texels square.
  const AtlasPatch& Disc(int halfPixels);
  static int DiscSize(int halfPixels) { return 2 * ((halfPixels + 1) / 2) + 2; }
  static constexpr int kMaxDiscHalfPixels = 128;  // discs up to 64 output pixels' radius
  // A corner of a filled rounded box, as the box's coverage of the whole pixels around it: the
  // corner's circle of `radiusQuarters` / 4 output pixels, the box's two sides `edgeXEighths` / 8
  // and `edgeYEighths` / 8 of a pixel in from the patch's outer sides; `corner` 0 is the top left,
  // then clockwise. The patch is CornerSize(...) texels.
  const AtlasPatch& Corner(int radiusQuarters, int edgeXEighths, int edgeYEighths, int corner);
  static int CornerSize(int radiusQuarters, int edgeEighths) { return (2 * radiusQuarters + edgeEighths + 7) / 8; }
  static constexpr int kMaxCornerQuarters = 4 * 64;
  // The width of a run of one face on one line: advances and kerning, as drawn.
  float RunWidth(Face face, int px, std::string_view text);
  // Width and height of a text that IsPlain, as its layout would give them, without one: once
  // its characters are known, measuring it allocates nothing.
  glm::vec2 PlainSize(std::string_view text, int px, bool bold);
  // The picture of `text` turned by `linear` (layout pixels to output pixels), cached.
  const TurnedRun* Turned(Face face, int px, std::string_view text, float runWidth, float runHeight,
                          const float linear[4]);
  // Whether a text is one line of one style: drawn straight from the atlas, without a layout.
  static bool IsPlain(std::string_view text, bool rich, int boxPx);
  size_t cachedGlyphs() const { return glyphs_.size(); }
  size_t atlasPages() const { return pages_.size(); }
  TTF_Font* Font(bool bold, int px);
  TTF_Font* Font(Face face, int px);
  // The face a run is set in: bold runs use the display face unless it lacks one of their characters.
  Face FaceFor(bool bold, std::string_view text, int px);
  // Pixel sizes are rounded to a limited set so that scaling animations reuse textures.
  static int QuantizePx(float px);
  // The size to rasterise a text at that is drawn at `px` this frame. Drawn at the size of
  // the frame before (or for the first time), it is `px`. While the size changes, it is drawn
  // scaled from the size the text last kept for a while when that is near enough (at most
  // twice as large, a fifth smaller); a size that keeps changing (an animation, not a new
  // size) is drawn from the next of a few coarse sizes. An animation played again so meets
  // the same sizes, and few of them.
  static int RasterPx(int px, TextSizeMemory& sizes);
  static constexpr int kRestFrames = 10;
  // Ages the cache; the device calls it once per frame, after the frame's batch went to SDL.
  void EndFrame();
  size_t cachedLayouts() const { return layouts_.size(); }
  // Goes up whenever a texture of the engine goes or the atlas starts over: the pictures a
  // texture pointer stood for may then be others.
  uint64_t textureGeneration() const { return textureGeneration_; }

  // Font files: regular text, the display face of bold text, the bold that stands in for it,
  // and the regular face that stands in for the text family (none: the search ends with it).
  static void SetFontPaths(std::string regular, std::string bold, std::string fallbackBold,
                           std::string fallbackRegular = {});
  // The program's own: Lato for text, League Spartan for display, DejaVu Sans standing in.
  static void UseDefaultFontPaths();
  static constexpr int kMaxPx = 512;

 private:
  struct Entry {
    std::string text;
    int basePx = 0, boxPx = 0;
    bool rich = false, bold = false;
    uint64_t lastUsed = 0;
    TextLayout layout;
  };
  // A layout is built in three steps: its runs set along lines by a Pen (wrapped at the box), the
  // lines placed under each other, and the pieces that draw nothing dropped.
  struct Pen;
  void Build(Entry& entry);
  TextLayout::Piece& NewPiece(TextLayout& layout);
  const Glyph& MakeGlyph(Face face, int px, uint32_t codepoint, bool picture);
  struct LineInfo {
    float ascent = 0.f, descent = 0.f, skip = 0.f, width = 0.f;
    bool empty = true;
  };
  void PlaceLines(TextLayout& layout, TTF_Font* baseFont);
  void DropBlankPieces(TextLayout& layout);
  struct Page {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;  // the same texels, read when a turned run is made
    int shelfX = 0, shelfY = 0, shelfH = 0;
  };
  bool Place(int w, int h, int& page, int& x, int& y);
  // Copies `w` x `h` ARGB texels (rows `pitch` bytes apart) into a page, with one clear texel
  // around them (which keeps neighbours apart under smooth sampling).
  bool PlacePicture(const void* texels, int pitch, int w, int h, AtlasPatch& into);
  void DropAtlas();
  // Where a face's sizes open from: its file, found among the fallbacks at its first use and
  // kept in memory from then on.
  struct FaceFile {
    bool resolved = false;
    std::shared_ptr<const std::vector<unsigned char>> bytes;
  };
  TTF_Font* ResolveFace(Face face, int px, FaceFile& file);
  static std::shared_ptr<const std::vector<unsigned char>> FontBytes(const std::string& path);
  static TTF_Font* OpenFromMemory(const std::vector<unsigned char>& bytes, int px);
  static constexpr int kPageSize = 1024;
  static constexpr size_t kMaxPages = 4;

  SDL_Renderer* renderer_;
  using GlyphMap = std::unordered_map<uint64_t, Glyph>;
  GlyphMap glyphs_;
  // Glyph entries kept for new glyphs, so that a first sight takes no memory for its entry.
  static constexpr size_t kPreparedGlyphs = 1024;
  std::vector<GlyphMap::node_type> spareGlyphs_;
  std::vector<Page> pages_;
  bool dropAtlas_ = false;
  std::array<AtlasPatch, kMaxDiscHalfPixels + 1> discs_{};
  // The corners of one radius (by their sides' eighths and their turn), made ready at its first
  // sight, so that a box sliding over fractions of a pixel takes no memory for its corners.
  using CornerSet = std::array<AtlasPatch, 8 * 8 * 4>;
  std::vector<std::unique_ptr<CornerSet>> corners_;
  std::vector<uint32_t> patchTexels_;
  struct TurnedEntry {
    std::string text;
    int px = 0;
    Face face = Face::Regular;
    int key[4] = {0, 0, 0, 0};
    TurnedRun run;
  };
  std::unordered_map<uint64_t, TurnedEntry> turned_;
  std::vector<SDL_Texture*> retiredTextures_;
  // The fonts by size and face, opened on first use; a slot tried and failed stays null.
  static constexpr size_t kFaces = 4;
  static constexpr size_t kFontSlots = (kMaxPx + 1) * kFaces;
  std::vector<TTF_Font*> fonts_;
  std::vector<bool> fontTried_;
  FaceFile faceFiles_[kFaces];
  using LayoutMap = std::unordered_map<uint64_t, std::unique_ptr<Entry>>;
  LayoutMap layouts_;
  // Dropped layouts, kept whole (map node, entry, buffers) for the next new text, so that a
  // counter taking new values lays them out without allocating once the cache is at its peak.
  std::vector<LayoutMap::node_type> spareLayouts_;
  std::vector<TextLayout::Piece> spareLayoutPieces_;
  // Build's working buffers, kept from one layout to the next.
  std::vector<RichTextRun> runs_;
  size_t runCount_ = 0;
  std::vector<LineInfo> lines_;
  std::vector<float> baselines_;
  std::string token_, candidate_;
  struct Placed {
    const Glyph* glyph;
    int x;
  };
  std::vector<Placed> placed_;
  std::vector<float> alpha_;
  bool UprightAlpha(Face face, int px, std::string_view text, float runWidth, float runHeight, int& lo, int& srcW,
                    int& srcH);
  uint64_t frame_ = 0;
  uint64_t textureGeneration_ = 0;
  bool ttfReady_ = false;
  bool fontErrorLogged_ = false;
};

}  // namespace zuno
