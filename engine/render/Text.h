#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace zuno {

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
};

// Text laid out in pixels of one font size: pieces are runs of one style on one line, or icons.
// Regular: the text family. Display: the face of bold text. FallbackBold: bold text with a
// character the display face lacks.
enum class FontFace : uint8_t { Regular = 0, Display = 1, FallbackBold = 2 };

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
    SDL_Texture* texture = nullptr;            // made when first drawn
  };
  std::vector<Piece> pieces;
  std::vector<float> lineWidths;
  float width = 0.f, height = 0.f;
  int basePx = 0;
};

// Fonts, layouts and the textures of rendered runs. Layouts are cached by text and size and
// dropped after a while unused, so redrawing the same labels every frame costs a lookup.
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
  // The texture of a text piece (white glyphs on transparent, tinted when drawn), or null.
  SDL_Texture* PieceTexture(TextLayout::Piece& piece);
  using Face = FontFace;
  TTF_Font* Font(bool bold, int px);
  TTF_Font* Font(Face face, int px);
  // The face a run is set in: bold runs use the display face unless it lacks one of their characters.
  Face FaceFor(bool bold, std::string_view text, int px);
  // Pixel sizes are rounded to a limited set so that scaling animations reuse textures.
  static int QuantizePx(float px);
  // Ages the cache; the device calls it once per frame, after the frame's batch went to SDL.
  void EndFrame();
  size_t cachedLayouts() const { return layouts_.size(); }

  // Font files: regular text, the display face of bold text, the bold that stands in for it.
  static void SetFontPaths(std::string regular, std::string bold, std::string fallbackBold);
  static constexpr int kMaxPx = 512;

 private:
  struct Entry {
    std::string text;
    int basePx = 0, boxPx = 0;
    bool rich = false, bold = false;
    uint64_t lastUsed = 0;
    TextLayout layout;
  };
  void Build(Entry& entry);
  void Release(TextLayout& layout);

  SDL_Renderer* renderer_;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::unordered_map<uint64_t, std::unique_ptr<Entry>> layouts_;
  std::vector<RichTextRun> runs_;
  std::vector<TextLayout> retired_;
  uint64_t frame_ = 0;
  bool ttfReady_ = false;
  bool fontErrorLogged_ = false;
};

}  // namespace zuno
