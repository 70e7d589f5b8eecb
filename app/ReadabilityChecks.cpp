/*
 * Judges the text of every stop on a tour of the game's screens, once by contrast and once by fit.
 * For contrast, each stop is drawn offscreen with a probe attached; the probe leaves one measure
 * per run of text, the tour's callback adds screen and language, and a map keeps the worst reading
 * of each text. For fit, the callback only refreshes each canvas's layout and compares boxes with
 * text sizes. Both then print what fails, write a JSON report if one was asked for, and return an
 * exit code.
 */
#include "app/ReadabilityChecks.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScreenTour.h"
#include "app/UiArt.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextProbe.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"

namespace zuno::app {

// World text is decided first, so its size never matters. For the rest the size must already be
// divided by the canvas scale: 20 in bold passes 18.66 and needs 3, while 20 in regular weight
// needs 4.5.
float RequiredContrast(float emCanvasPixels, bool bold, bool worldText) {
  if (worldText) return 4.5f;
  const bool large = emCanvasPixels >= 24.f || (bold && emCanvasPixels >= 18.66f);
  return large ? 3.f : 4.5f;
}

namespace {

// Indexed by the number behind LANGUAGES, so the order must follow that enum. Name() checks no
// range: a language added there needs its entry here.
constexpr const char* kLanguageNames[] = {"EN", "ES", "DE", "FR"};
// The share of a run's pixels allowed below its measure: the edges of shapes under a glyph's
// box, not the ground the text stands on.
constexpr float kIgnoredShare = 0.05f;

const char* Name(LANGUAGES l) { return kLanguageNames[static_cast<int>(l)]; }

// Collects the chain from the object up to its root, then joins it backwards, so that the root
// comes first, as in "Root/Panel/Title". Siblings of one name share a path.
std::string PathOf(const GameObject& object) {
  std::vector<const Transform*> chain;
  for (const Transform* t = &object.transform(); t; t = t->parent()) chain.push_back(t);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->gameObject().name();
  }
  return path;
}

// The key whose text a label shows, when it shows one whole.
std::string KeyOf(const std::string& text) {
  const LocalizationManager* lm = LocalizationManager::Instance;
  if (!lm || text.empty()) return {};
  // A search by value: a text with a number filled in matches no entry and gives an empty key,
  // printed as "-". When several keys hold the same text, the first in the map's order is named.
  for (const auto& [key, value] : lm->localizedText)
    if (value == text) return key;
  return {};
}

std::string TextOf(const GameObject& object) {
  if (const auto* label = object.GetComponent<UILabel>()) return label->text;
  if (const auto* world = object.GetComponent<TextRenderer>()) return world->text;
  return {};
}

// '#', six digits and the terminator fill the eight bytes exactly. Alpha is left out.
std::string Hex(const Color& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.R8(), c.G8(), c.B8());
  return s;
}

// Two decimals for reading only. Pass or fail is decided on the unrounded number, so 4.498 fails
// and still prints as "4.50:1".
std::string Ratio(float r) {
  char s[16];
  std::snprintf(s, sizeof s, "%.2f:1", static_cast<double>(r));
  return s;
}

// A press on it would do nothing: WCAG asks no contrast of an inactive control's text.
bool OnInactiveButton(const GameObject& object) {
  // The search starts at the object itself and the nearest button decides; one further up is not
  // asked.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (const auto* button = t->gameObject().GetComponent<UIButton>()) return !button->IsInteractable();
  return false;
}

// WCAG asks no contrast of the letters of a logo.
bool InLogotype(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (t->gameObject().GetComponent<Logotype>()) return true;
  return false;
}

// World text stands under no canvas and gets 1, which leaves its size unchanged when divided.
float CanvasScale(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (const auto* canvas = t->gameObject().GetComponent<UICanvas>()) return canvas->scaleFactor();
  return 1.f;
}

// One reading of one run. The probe cannot know the stop or the language; the tour's callback
// fills them in before the measure goes to the findings.
struct Measure {
  std::string stop;
  LANGUAGES language = LANGUAGES::EN;
  std::string where, key, text;
  float ratio = 0.f, required = 0.f;
  Color color, background;
  bool Fails() const { return ratio < required; }
};

// Reads what lies under each run of text just before it is drawn.
class ContrastProbe : public TextProbe {
 public:
  explicit ContrastProbe(RenderDevice& device) : device_(device) {}

  // The run's own glyphs are not on the target yet, so the pixels read are pure ground. The colour
  // the player will see is then computed by blending the run's colour over each of them.
  void BeforeRun(RenderContext& /*context*/, const DrawnTextRun& run) override {
    if (!run.source || run.glyphs.empty() || !(run.color.a > 0.f)) return;
    if (OnInactiveButton(*run.source) || InLogotype(*run.source)) return;
    const bool world = !run.source->GetComponent<UILabel>();
    // A marker in play fading away (a collected ball's "+1") is an animation in passing.
    if (world && run.color.a < 0.99f) return;
    // One box around all glyphs, so that the pixels are read back once per run and not once per
    // glyph.
    SDL_Rect all = run.glyphs.front().box;
    for (const DrawnGlyph& g : run.glyphs) SDL_UnionRect(&all, &g.box, &all);
    // The rectangle returned, not the one asked for, describes the layout of pixels_. An empty one
    // leaves nothing to measure, and the run is dropped.
    const SDL_Rect got = device_.ReadRect(all, pixels_);
    if (got.w <= 0 || got.h <= 0) return;
    samples_.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels_.data());
    for (const DrawnGlyph& g : run.glyphs) {
      SDL_Rect in;
      // An empty box is skipped before Coverage(), which divides by its width and height. The rest
      // is cut to the pixels that were read, so the index below stays within them.
      if (g.box.w <= 0 || g.box.h <= 0 || !SDL_IntersectRect(&g.box, &got, &in)) continue;
      for (int y = in.y; y < in.y + in.h; ++y)
        for (int x = in.x; x < in.x + in.w; ++x) {
          // Only what lies under the glyph's ink: the empty corners of its box are not the
          // ground it stands on.
          if (g.page && Coverage(g, x, y) < 128) continue;
          // Four bytes per pixel, in rows of got.w pixels without padding. With got at (10, 20)
          // and 100 wide, pixel (12, 21) starts at byte 4 * (1 * 100 + 2) = 408.
          const uint8_t* p = bytes + 4 * (static_cast<size_t>(y - got.y) * static_cast<size_t>(got.w) +
                                          static_cast<size_t>(x - got.x));
          const Color below{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
          samples_.push_back({ContrastRatio(run.color.Over(below), below), below});
        }
    }
    if (samples_.empty()) return;
    // With 200 samples this is index 10: the ten lowest ratios are passed over and the eleventh
    // counts. Below 20 samples it is 0, and the very lowest counts.
    const size_t at = static_cast<size_t>(kIgnoredShare * static_cast<float>(samples_.size()));
    // Only the element at this index has to be in its sorted place, so a full sort is not needed.
    std::nth_element(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(at), samples_.end(),
                     [](const Sample& a, const Sample& b) { return a.ratio < b.ratio; });
    const Sample& s = samples_[at];
    Measure m;
    m.where = PathOf(*run.source);
    m.text = TextOf(*run.source);
    m.key = KeyOf(m.text);
    m.ratio = s.ratio;
    // The em size comes in output pixels and the rule is in canvas pixels: 36 on a canvas scaled
    // by 1.5 is 24, which is large text and needs only 3.
    m.required = RequiredContrast(run.emPixels / CanvasScale(*run.source), run.bold, world);
    m.color = run.color;
    // The ground at the chosen sample, not an average. The colour noted beside it is the unblended
    // one, so for translucent text the ratio cannot be worked out again from the two.
    m.background = s.below;
    measures.push_back(std::move(m));
  }

  std::vector<Measure> measures;

 private:
  struct Sample {
    float ratio;
    Color below;
  };
  // The glyph's coverage at an output pixel of its box, from its texels in the atlas.
  static int Coverage(const DrawnGlyph& g, int x, int y) {
    // Scales the offset in the box to the glyph's texels, rounding down: in a box 10 wide over 20
    // texels, the pixel at offset 3 reads texel 6.
    const int tx = g.texels.x + (x - g.box.x) * g.texels.w / g.box.w;
    const int ty = g.texels.y + (y - g.box.y) * g.texels.h / g.box.h;
    if (tx < 0 || ty < 0 || tx >= g.page->w || ty >= g.page->h) return 0;
    // The pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit
    // texels.
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(g.page->pixels) + ty * g.page->pitch);
    return static_cast<int>(row[tx] >> 24);
  }
  // Held by reference: the device must outlive the probe. The two buffers after it are kept from
  // run to run to reuse their memory.
  RenderDevice& device_;
  std::vector<uint32_t> pixels_;
  std::vector<Sample> samples_;
};

// The worst of each text in each language, and where it was.
class Findings {
 public:
  void Add(Measure m) {
    // The bricks are measured in each palette.
    const std::string palette = m.stop.rfind("bricks_high_contrast", 0) == 0 ? "high contrast" : "";
    // The stop is not part of the key: a text at the same place on several stops is one finding.
    // The palette goes into the key only; the path that gets printed stays as it was.
    auto key = std::make_tuple(m.language, m.where + palette, m.text);
    auto it = worst_.find(key);
    // Worse means a smaller share of what is required, not a smaller ratio: 4.0 of 4.5 (0.89)
    // replaces 2.9 of 3 (0.97).
    if (it == worst_.end())
      worst_.emplace(std::move(key), std::move(m));
    else if (m.ratio / m.required < it->second.ratio / it->second.required)
      it->second = std::move(m);
  }
  const std::map<std::tuple<LANGUAGES, std::string, std::string>, Measure>& all() const { return worst_; }

 private:
  std::map<std::tuple<LANGUAGES, std::string, std::string>, Measure> worst_;
};

// The number in front keeps the files in tour order when sorted by name: stop 7, "some screen" in
// Spanish, becomes "007_some_screen_ES.png".
std::string StopFile(int n, const TourStop& stop) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%03d_", n);
  std::string name = prefix + stop.screen + "_" + Name(stop.language) + ".png";
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
}

// A target of "-" puts the JSON on the same stream as the printed findings, after them. For a
// file, the stream's state at the end also tells of a failed opening.
bool WriteJson(const std::string& target, const nlohmann::ordered_json& doc, std::ostream& out) {
  const std::string text = doc.dump(2) + "\n";
  if (target == "-") {
    out << text;
    return true;
  }
  std::ofstream f(target, std::ios::binary | std::ios::trunc);
  f << text;
  return static_cast<bool>(f);
}

}  // namespace

int RunContrastCheck(const Options& o, std::ostream& out) {
  const auto start = std::chrono::steady_clock::now();
  Findings findings;
  int stops = 0;
  TourOptions tour;
  tour.width = 540;
  tour.height = 1170;
  tour.dataDir = o.dataDir;
  tour.brickPoints = 100;
  if (!o.shotsDir.empty()) std::filesystem::create_directories(o.shotsDir);
  tour.visit = [&](const TourStop& stop, SceneManager& scenes) {
    auto device = RenderDevice::CreateOffscreen(tour.width, tour.height, Screen::width(), Screen::height());
    if (!device) return;
    ContrastProbe probe(*device);
    device->context().SetTextProbe(&probe);
    RenderSystem system(*device);
    system.Render(scenes);
    // The context holds a bare pointer to the probe, so it is taken off before the probe goes out
    // of scope. The measures stay in the probe and are gathered below.
    device->context().SetTextProbe(nullptr);
    // The count is raised only after this, so the first picture is numbered 000.
    if (!o.shotsDir.empty()) device->SavePNG((std::filesystem::path(o.shotsDir) / StopFile(stops, stop)).string());
    ++stops;
    for (Measure& m : probe.measures) {
      m.stop = stop.screen;
      m.language = stop.language;
      findings.Add(std::move(m));
    }
  };
  std::string why;
  const bool toured = RunScreenTour(tour, &why);
  int failing = 0;
  nlohmann::ordered_json texts = nlohmann::ordered_json::array();
  // The report lists every text, passing ones too, while only failing ones are printed. The map's
  // order sorts both by language, then path, then text.
  for (const auto& [key, m] : findings.all()) {
    texts.push_back({{"stop", m.stop},
                     {"language", Name(m.language)},
                     {"where", m.where},
                     {"key", m.key},
                     {"text", m.text},
                     {"color", Hex(m.color)},
                     {"background", Hex(m.background)},
                     {"ratio", std::round(m.ratio * 100.f) / 100.f},
                     {"required", m.required}});
    if (!m.Fails()) continue;
    ++failing;
    out << "contrast: " << m.stop << " [" << Name(m.language) << "] " << (m.key.empty() ? "-" : m.key) << " \""
        << m.text << "\" " << Ratio(m.ratio) << " < " << Ratio(m.required) << " (" << Hex(m.color) << " on "
        << Hex(m.background) << ") at " << m.where << "\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out << "check-contrast: " << findings.all().size() << " texts on " << stops << " stops in 4 languages, " << failing
      << " below WCAG 2.1 AA (" << static_cast<int>(seconds + 0.5) << " s)\n";
  if (!toured) out << "check-contrast: " << why << "\n";
  // A report that cannot be written makes the result 1 even when every text passes.
  if (!o.report.empty() && !WriteJson(o.report, {{"stops", stops}, {"failing", failing}, {"texts", texts}}, out)) {
    out << "check-contrast: cannot write " << o.report << "\n";
    return 1;
  }
  return toured && failing == 0 ? 0 : 1;
}

namespace {

// `size` names the screen's shape, and `what` is a phrase that completes a sentence begun with the
// text. The member order matters: FindMisfits fills it by position, and swapped strings would
// still compile.
struct Misfit {
  std::string stop, size, where, key, text, what;
  LANGUAGES language = LANGUAGES::EN;
};

// Each label on show, laid out in its box as the canvas placed it.
void FindMisfits(SceneManager& scenes, const TourStop& stop, const std::string& screen, std::vector<Misfit>& out) {
  scenes.ForEachScene([&](Scene& scene) {
    for (const auto& object : scene.objects()) {
      if (object->destroyed() || !object->activeInHierarchy()) continue;
      UICanvas* canvas = object->GetComponent<UICanvas>();
      if (!canvas || !canvas->enabled()) continue;
      // Brings the boxes up to date; the canvas's size and nodes are read only after it.
      canvas->UpdateLayout();
      const glm::vec2 size = canvas->size();
      for (const UINode& node : canvas->nodes()) {
        const UILabel* label = node.parts.label;
        if (!label || !label->enabled() || label->text.empty() || !node.object->activeInHierarchy()) continue;
        if (!(node.alpha > 0.01f)) continue;
        const glm::vec2 box = node.box.size();
        const glm::vec2 text = label->PreferredSize(box.x);
        // A line's height holds its leading: a text is over its box's height once more than
        // that is past it.
        const float slack = 0.2f * label->fontSize + 0.5f;
        std::string what;
        // Only the first problem found is told: width, then height, then the screen's edge. The
        // half pixel absorbs rounding.
        if (text.x > box.x + 0.5f)
          what = "is " + std::to_string(static_cast<int>(text.x + 0.5f)) + " px wide in a box of " +
                 std::to_string(static_cast<int>(box.x + 0.5f));
        else if (text.y > box.y + slack)
          what = "is " + std::to_string(static_cast<int>(text.y + 0.5f)) + " px high in a box of " +
                 std::to_string(static_cast<int>(box.y + 0.5f));
        else if (!node.clipped) {
          // The block as aligned in its box, on the canvas: a part off the screen is cut.
          const glm::vec2 centre = (node.box.min + node.box.max) * 0.5f;
          // Centred both ways unless an alignment below says otherwise. Top takes the box's
          // minimum, so y grows downwards here.
          float x0 = centre.x - text.x * 0.5f, y0 = centre.y - text.y * 0.5f;
          if (label->alignment == TextAlignment::Left) x0 = node.box.min.x;
          if (label->alignment == TextAlignment::Right) x0 = node.box.max.x - text.x;
          if (label->verticalAlignment == VerticalAlignment::Top) y0 = node.box.min.y;
          if (label->verticalAlignment == VerticalAlignment::Bottom) y0 = node.box.max.y - text.y;
          // Starts inside out, so that the first corner sets both ends. All four corners go
          // through the node's matrix, because a rotated block reaches further than two opposite
          // corners tell.
          glm::vec2 lo{1e9f}, hi{-1e9f};
          for (const glm::vec2 corner : {glm::vec2(x0, y0), glm::vec2(x0 + text.x, y0), glm::vec2(x0, y0 + text.y),
                                         glm::vec2(x0 + text.x, y0 + text.y)}) {
            const glm::vec3 p = node.matrix * glm::vec3(corner, 1.f);
            lo = glm::min(lo, glm::vec2(p));
            hi = glm::max(hi, glm::vec2(p));
          }
          if (lo.x < -0.5f || lo.y < -0.5f || hi.x > size.x + 0.5f || hi.y > size.y + 0.5f)
            what = "is cut by the screen's edge";
        }
        if (what.empty()) continue;
        out.push_back(
            {stop.screen, screen, PathOf(*node.object), KeyOf(label->text), label->text, what, stop.language});
      }
    }
  });
}

}  // namespace

int RunTextFitCheck(const Options& o, std::ostream& out) {
  const auto start = std::chrono::steady_clock::now();
  // The fitting table's narrowest and widest screens: 9:20 is the largest canvas, 91:188 the smallest.
  struct Size {
    int w, h;
    const char* name;
  };
  constexpr Size kSizes[] = {{546, 1128, "91:188"}, {540, 1200, "9:20"}};
  std::vector<Misfit> misfits;
  // The same problem usually shows at many stops; it is told for the first one only. The phrase is
  // part of the key, so the same text overflowing by another amount is told again.
  std::set<std::tuple<std::string, LANGUAGES, std::string, std::string, std::string>> told;
  int stops = 0;
  bool toured = true;
  std::string why;
  for (const Size& size : kSizes) {
    TourOptions tour;
    tour.width = size.w;
    tour.height = size.h;
    tour.dataDir = o.dataDir;
    tour.visit = [&](const TourStop& stop, SceneManager& scenes) {
      ++stops;
      FindMisfits(scenes, stop, size.name, misfits);
    };
    // A failed tour ends the check, but what was found until then is still printed and reported.
    if (!RunScreenTour(tour, &why)) {
      toured = false;
      break;
    }
  }
  int failing = 0;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Misfit& m : misfits) {
    if (!told.emplace(m.size, m.language, m.where, m.text, m.what).second) continue;
    ++failing;
    list.push_back({{"stop", m.stop},
                    {"screen", m.size},
                    {"language", Name(m.language)},
                    {"where", m.where},
                    {"key", m.key},
                    {"text", m.text},
                    {"problem", m.what}});
    out << "text: " << m.stop << " " << m.size << " [" << Name(m.language) << "] " << (m.key.empty() ? "-" : m.key)
        << " \"" << m.text << "\" " << m.what << " at " << m.where << "\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out << "check-texts: " << stops << " stops on 2 screens in 4 languages, " << failing << " texts that do not fit ("
      << static_cast<int>(seconds + 0.5) << " s)\n";
  if (!toured) out << "check-texts: " << why << "\n";
  if (!o.report.empty() && !WriteJson(o.report, {{"stops", stops}, {"failing", failing}, {"texts", list}}, out)) {
    out << "check-texts: cannot write " << o.report << "\n";
    return 1;
  }
  // Reads as (toured && failing == 0) ? 0 : 1, so a tour that broke off is a failure even without
  // a misfit.
  return toured && failing == 0 ? 0 : 1;
}

}  // namespace zuno::app
