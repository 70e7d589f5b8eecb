/*
 * Builds the game scene in code: camera, walls, sound, gameplay core, messages, services and
 * screens, mostly through one helper for each group. The scene owns the objects, and the helpers
 * join their components with plain pointers. BuildGameScene fixes the order, which matters where
 * one step fills pointers of an earlier one or where equal sorting orders are drawn in order of
 * creation. GameSceneLinkLists names the components the scene must hold and collects the links
 * that components declare; the flattened list is checked near the end, before the save checker is
 * added.
 */
#include "app/GameScene.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/Art.h"
#include "app/KeyboardShortcuts.h"
#include "app/Layout.h"
#include "app/Mascot.h"
#include "app/Prefabs.h"
#include "app/Screens.h"
#include "app/SeasonalLights.h"
#include "app/views/Views.h"
#include "engine/Engine.h"
#include "engine/ui/UIFocus.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/balls/BallPool.h"
#include "game/balls/BubblePool.h"
#include "game/balls/MainBall.h"
#include "game/balls/SplitBall.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/board/PlayStatsRecorder.h"
#include "game/board/SquarePool.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/ZunoHandler.h"
#include "game/presentation/CameraFitter.h"
#include "game/presentation/ParticlePool.h"
#include "game/presentation/PopParticle.h"
#include "game/presentation/PopParticlePool.h"
#include "game/presentation/ScreenShake.h"
#include "game/presentation/StreakHandler.h"
#include "game/presentation/PlayEffects.h"
#include "game/presentation/SFX_Handler.h"
#include "game/presentation/SoundBank.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/ContinueHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/SaveChecker.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/InternetChecker.h"
#include "game/services/PlayAnalytics.h"
#include "game/services/ServerTimeHandler.h"
#include "game/services/ServicePump.h"

namespace zuno::app {
namespace {

// How many split balls the pool is asked to prepare while the scene is built, ahead of the first
// split.
constexpr size_t kPreparedSplitBalls = 32;

// `size` is the full width and height, not the half extents. The tag is optional and is set only
// for the floor, which is thereby told apart from the other walls.
void AddWall(Scene& scene, const char* name, glm::vec2 centre, glm::vec2 size, const char* tag = nullptr) {
  GameObject& o = scene.CreateObject(name);
  if (tag) o.SetTag(tag);
  o.transform().SetPosition({centre.x, centre.y, 0.f});
  auto& box = o.AddComponent<BoxCollider2D>();
  box.SetSize(size);
  // No friction and full restitution: the wall itself takes no speed from a ball that bounces off
  // it.
  box.SetFriction(0.f);
  box.SetRestitution(1.f);
}

// Only drawn, with no collider, so changing a picture does not move the limits of play. These
// pictures all lie at z = 0, and `order` settles which covers which.
void AddPicture(Scene& scene, const char* name, const SpritePtr& sprite, glm::vec2 centre, glm::vec2 size, Color c,
                int order) {
  GameObject& o = scene.CreateObject(name);
  o.transform().SetPosition({centre.x, centre.y, 0.f});
  auto& r = o.AddComponent<SpriteRenderer>(sprite, size);
  r.SetColor(c);
  r.sortingOrder = order;
}

}  // namespace

// The first list belongs to the scene as a whole; each later one comes from a single component
// that declares its links.
std::vector<Links> GameSceneLinkLists() {
  std::vector<Links> lists(1);
  // This reference points into the vector, and push_back below may move the vector's storage. All
  // the Holds calls therefore have to come before the walk over the components.
  Links& scene = lists.front();
  scene.Holds<GameHandler>("GameHandler");
  scene.Holds<LevelBuilder>("LevelBuilder");
  scene.Holds<BallPool>("BallPool");
  scene.Holds<SplitBallsHandler>("SplitBallsHandler");
  scene.Holds<SFX_Handler>("SFX_Handler");
  scene.Holds<PopParticlePool>("PopParticlePool");
  scene.Holds<GUI_Handler>("GUI_Handler");
  scene.Holds<GameOverHandler>("GameOverHandler");
  scene.Holds<ContinueHandler>("ContinueHandler");
  scene.Holds<PauseHandler>("PauseHandler");
  scene.Holds<LocalizationManager>("LocalizationManager");
  scene.Holds<ZunoHandler>("ZunoHandler");
  scene.Holds<SkinStoreHandler>("SkinStoreHandler");
  scene.Holds<GachaponHandler>("GachaponHandler");
  scene.Holds<TutorialHandler>("TutorialHandler");
  scene.Holds<ChallengeLoader>("ChallengeLoader");
  scene.Holds<ChallengeHandler>("ChallengeHandler");
  scene.Holds<StreakHandler>("StreakHandler");
  scene.Holds<ScreenShake>("ScreenShake");
  // Then every component of the scene that declares its collaborators, in the scene's order.
  Engine* engine = Engine::Current();
  // Without an engine there are no scenes to walk, and the caller gets the scene's own list alone.
  if (!engine) return lists;
  // The walk covers each scene the engine holds, not just the one being built, so components
  // living in another scene are asked as well.
  engine->scenes().ForEachScene([&lists](Scene& s) {
    for (const auto& o : s.objects()) {
      // A destroyed object can still stand in the scene's list; its links no longer count.
      if (o->destroyed()) continue;
      for (const auto& c : o->components())
        if (auto* linked = dynamic_cast<Linked*>(c.get())) lists.push_back(linked->DeclaredLinks());
    }
  });
  return lists;
}

// Flattens the lists into the single one that Wiring::Check takes.
std::vector<RequiredLink> GameSceneLinks() {
  std::vector<RequiredLink> links;
  for (const Links& list : GameSceneLinkLists()) list.AppendRequired(links);
  return links;
}

namespace {

void BuildCamera(Scene& scene) {
  GameObject& cam = scene.CreateObject("Main Camera");
  // The camera stands back at z = -10 from the board, whose walls and pictures lie at z = 0.
  cam.transform().SetPosition({0.f, 0.f, -10.f});
  auto& camera = cam.AddComponent<Camera>();
  camera.orthographicSize = Layout::kCameraSize;
  camera.minHalfWidth = Layout::kViewHalfWidth;
  camera.backgroundColor = palette::Background;
  cam.AddComponent<CameraFitter>();
  cam.AddComponent<ScreenShake>();
}

void BuildPopParticles(Scene& scene) {
  // The ParticlePool is added and given its prefab before PrepareBursts is called on the same
  // object, so a prefab is in place by then.
  GameObject& pops = scene.CreateObject("PopParticlePool");
  pops.AddComponent<ParticlePool>().SetPrefab(MakePopParticle);
  pops.AddComponent<PopParticlePool>().PrepareBursts();
}

// The playfield: walls just outside the seven columns, the top above the new-row line, and the
// floor on which resting balls touch down.
void BuildPlayfield(Scene& scene, const GameArt& art) {
  // Each wall is 2 thick and centred 1 beyond the edge it guards, so its inner face lies exactly
  // on that edge: the left one reaches from -hw - 2 to -hw, and the top one has its underside at
  // kTopWall. A change of thickness has to move the centre by half as much.
  const float hw = Layout::kBoardHalfWidth;
  AddWall(scene, "Wall Left", {-hw - 1.f, 0.f}, {2.f, 30.f});
  AddWall(scene, "Wall Right", {hw + 1.f, 0.f}, {2.f, 30.f});
  AddWall(scene, "Wall Top", {0.f, Layout::kTopWall + 1.f}, {12.f, 2.f});
  // The physics gives every box a skin of 0.01: the floor sits that much lower, so a ball resting
  // on the launch line touches it without overlapping (an overlap is pushed out and lifts the ball).
  AddWall(scene, "Floor", {0.f, Layout::kFloorTop - 1.f - 0.01f}, {12.f, 2.f}, "Floor");
  // The centre is the mean of top wall and floor and the height their difference, so the picture
  // fills the field exactly.
  AddPicture(scene, "Board", art.plain, {0.f, (Layout::kTopWall + Layout::kFloorTop) * 0.5f},
             {2.f * hw, Layout::kTopWall - Layout::kFloorTop}, Color{0.1f, 0.115f, 0.21f, 1.f}, DrawOrder::kBackground);
  // Centred 0.02 under the floor's top with a height of 0.04, so its upper edge is flush with
  // kFloorTop.
  AddPicture(scene, "Launch Line", art.plain, {0.f, Layout::kFloorTop - 0.02f}, {2.f * hw, 0.04f}, palette::LaunchLine,
             DrawOrder::kLines);
  AddPicture(scene, "Bottom Line", art.plain, {0.f, Layout::kBottomY - 0.5f * Layout::kCell}, {2.f * hw, 0.015f},
             palette::LaunchLine.WithAlpha(0.35f), DrawOrder::kLines);
}

void BuildSound(Scene& scene) {
  // Three sources on one object, so the music can loop at its own volume while effects and the
  // streak sound each have a source to themselves.
  GameObject& sound = scene.CreateObject("SFX_Handler");
  auto& effects = sound.AddComponent<AudioSource>();
  auto& music = sound.AddComponent<AudioSource>();
  auto& streak = sound.AddComponent<AudioSource>();
  music.SetClip(SoundBank::Music());
  music.loop = true;
  music.SetVolume(0.45f);
  auto& desk = sound.AddComponent<SFX_Handler>();
  desk.masterGroup = &AudioMixer::Main().masterGroup();
  desk.audioSource = &effects;
  desk.musicSource = &music;
  desk.SFX_ShootBubble = SoundBank::ShootBubble();
  desk.SFX_Collision = SoundBank::Collision();
  desk.SFX_ChallengeWin = SoundBank::Win();
  desk.SFX_LevelFailed = SoundBank::Fail();
  desk.SFX_Checkpoint = SoundBank::Checkpoint();
  desk.SFX_Mine = SoundBank::Mine();
  desk.SFX_Cheer = SoundBank::Cheer();
  desk.SFX_Laser = SoundBank::Laser();
  desk.SFX_Bounce = SoundBank::Bounce();
  desk.SFX_Split = SoundBank::Split();
  desk.SFX_Spring = SoundBank::Spring();
  desk.SFX_StarPicked = SoundBank::Star();
  desk.SFX_StarBonus = SoundBank::StarBonus();
  desk.SFX_Click = SoundBank::Click();
  desk.SFX_Streak = SoundBank::Streak();
  desk.SFX_NewBest = SoundBank::NewBest();
  desk.SFX_Capsule = SoundBank::Capsule();
  desk.streakSource = &streak;
  sound.AddComponent<PlayEffects>();
}

// The gameplay core: the state machine, the board and its squares, the ball pools and the launch
// ball, the mascot, and the danger glow over the lower board.
struct CoreObjects {
  // References, not owners: both components belong to the scene, and the pair must not outlive it.
  GameHandler& handler;
  LevelBuilder& builder;
};

CoreObjects BuildCore(Scene& scene, const GameArt& art) {
  // The handler is created first, but its pointers to the ball pool, the split balls and the alert
  // are filled further down, once those exist.
  GameObject& game = scene.CreateObject("GameHandler");
  auto& handler = game.AddComponent<GameHandler>();
  AdsHandler::Init();  // the advert seams of this scene's run
  game.AddComponent<PlayStatsRecorder>();

  GameObject& board = scene.CreateObject("LevelBuilder");
  auto& squares = board.AddComponent<SquarePool>();
  squares.SetPrefab(MakeSquare);
  auto& builder = board.AddComponent<LevelBuilder>();
  // The board's place and spacing come from Layout, as do the walls, so squares and walls stay
  // matched when the layout changes.
  builder.originPosition = Layout::kOrigin;
  builder.squareOffset = Layout::kCell;

  GameObject& balls = scene.CreateObject("BallPool");
  auto& bubbles = balls.AddComponent<BubblePool>();
  bubbles.SetPrefab(MakeBall);
  auto& ballPool = balls.AddComponent<BallPool>();

  // The launch ball is made as an object of its own, not through the prefab given to the
  // BubblePool, and the ball pool is told of it here.
  GameObject& main = MakeMainBall(scene);
  ballPool.mainBall = main.GetComponent<MainBall>();

  GameObject& splits = scene.CreateObject("SplitBallsHandler");
  auto& splitPool = splits.AddComponent<SplitBallPool>();
  splitPool.SetPrefab(MakeSplitBall);
  // Prepare has to follow SetPrefab, which tells the pool what to make.
  splitPool.Prepare(kPreparedSplitBalls);
  auto& splitHandler = splits.AddComponent<SplitBallsHandler>();

  handler.ballPool = &ballPool;
  handler.splitballHandler = &splitHandler;

  MakeMascot(scene);

  // The danger indicator: a red glow over the lower board.
  GameObject& alert = scene.CreateObject("GameOverAlert");
  // With a height of 2.6 round y = -2.3 the glow reaches from -3.6 up to -1.0.
  alert.transform().SetPosition({0.f, -2.3f, 0.f});
  auto& glow = alert.AddComponent<SpriteRenderer>(art.dangerGlow, glm::vec2(2.f * Layout::kBoardHalfWidth, 2.6f));
  // Starts fully transparent; the alert gets the renderer below so that it can bring the glow up.
  glow.SetColor(palette::Danger.WithAlpha(0.f));
  glow.sortingOrder = DrawOrder::kDangerGlow;
  auto& gameOverAlert = alert.AddComponent<GameOverAlert>();
  gameOverAlert.spriteRenderer = &glow;
  handler.gameOverAlert = &gameOverAlert;
  return {handler, builder};
}

// A message that pops up over the board (a checkpoint, a challenge completed).
TextRenderer& AddMessage(Scene& scene, const char* name) {
  GameObject& o = scene.CreateObject(name);
  o.transform().SetPosition({0.f, 0.6f, 0.f});
  // A scale of zero hides the message until it is raised, which is why the callers hand over the
  // transform along with the label.
  o.transform().SetLocalScale(glm::vec3(0.f));
  auto& text = o.AddComponent<TextRenderer>("", 0.62f);
  text.bold = true;
  text.boxWidth = 5.4f;
  text.sortingOrder = DrawOrder::kMessage;
  return text;
}

ParticleBurst& AddConfetti(Scene& scene, const char* name) {
  GameObject& o = scene.CreateObject(name);
  o.transform().SetPosition({0.f, 1.2f, 0.f});
  auto& burst = o.AddComponent<ParticleBurst>();
  burst.count = 90;
  burst.lifetime = 2.2f;
  burst.speedMin = 3.f;
  burst.speedMax = 7.5f;
  burst.angleMin = 0.35f;
  burst.angleMax = 2.8f;
  burst.gravity = 6.f;
  burst.drag = 0.9f;
  // Equal sizes at start and end: a piece does not shrink or grow while it falls.
  burst.sizeStart = burst.sizeEnd = 0.16f;
  burst.spawnExtent = {4.f, 0.4f};
  burst.spin = true;
  burst.sortingOrder = DrawOrder::kConfetti;
  burst.palette = {palette::Gold, palette::Bonus, palette::Danger, Color{0.4f, 1.f, 0.5f, 1.f},
                   Color{0.9f, 0.5f, 1.f, 1.f}};
  return burst;
}

TextRenderer& AddStreakLine(Scene& scene, const char* name, float y, float size, Color colour) {
  GameObject& o = scene.CreateObject(name);
  o.transform().SetPosition({0.f, y, 0.f});
  auto& text = o.AddComponent<TextRenderer>("", size);
  text.bold = true;
  // Hidden through its alpha, unlike the messages, which are hidden through their scale. The
  // colour is already in place, so showing the line takes only a change of alpha.
  text.SetColor(colour.WithAlpha(0.f));
  text.sortingOrder = DrawOrder::kMessage;
  return text;
}

// The streak, high on the board, well clear of the launch point and of the checkpoint message.
void BuildStreak(Scene& scene) {
  // The static sprite below is made on the first call and shared by later builds of the scene.
  GameObject& streakObject = scene.CreateObject("StreakHandler");
  auto& streaks = streakObject.AddComponent<StreakHandler>();
  streaks.lbl_word = &AddStreakLine(scene, "StreakWord", 2.5f, 0.56f, palette::Gold);
  streaks.lbl_count = &AddStreakLine(scene, "StreakCount", 1.92f, 0.5f, Color::White());
  // A dark pill behind the texts keeps them readable over the bricks.
  static const SpritePtr pill = MakeSprite({Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.3f)}, "streakPill");
  GameObject& back = scene.CreateObject("StreakBack");
  back.transform().SetPosition({0.f, 2.2f, 0.f});
  // The pill is 1.35 high round y = 2.2, so it spans about 1.53 to 2.88 and lies behind both
  // lines, at 2.5 and 1.92. Moving a line means checking this span.
  auto& backing = back.AddComponent<SpriteRenderer>(pill, glm::vec2(3.1f, 1.35f));
  backing.SetColor(Color{0.05f, 0.05f, 0.12f, 0.f});
  // One step under the texts, or the pill, created after them, would be drawn over them.
  backing.sortingOrder = DrawOrder::kMessage - 1;
  streaks.img_back = &backing;
}

// The checkpoint message and the challenge completion message, each with its confetti, and the
// streak between them (among equal sorting orders, the order of creation is the order of drawing).
void BuildMessages(Scene& scene, LevelBuilder& builder) {
  TextRenderer& checkpointText = AddMessage(scene, "CheckpointMessage");
  builder.checkpointMsgLabel = &checkpointText;
  builder.checkpointMsgTransform = &checkpointText.transform();
  builder.confetti = &AddConfetti(scene, "Confetti");
  BuildStreak(scene);
  TextRenderer& challengeText = AddMessage(scene, "ChallengeMessage");
  builder.challengeMsgLabel = &challengeText;
  builder.challengeMsgTransform = &challengeText.transform();
  builder.challengeConfetti = &AddConfetti(scene, "ChallengeConfetti");
}

// The outside services: the persistent ones come from the loading scene unless this scene runs alone.
void BuildServices(Scene& scene) {
  // The Instance tests keep a second handler from being made when the loading scene has already
  // brought one.
  if (!AnalyticsHandler::Instance) scene.CreateObject("AnalyticsHandler").AddComponent<AnalyticsHandler>();
  if (!InternetChecker::Instance) scene.CreateObject("InternetChecker").AddComponent<InternetChecker>();
  Engine* engine = Engine::Current();
  // The pump is looked for through the engine's scenes; with no engine to ask, one is created.
  if (!engine || !engine->scenes().FindObjectOfType<ServicePump>(true))
    scene.CreateObject("Service Pump").AddComponent<ServicePump>();
  // Created without a test, so each build of the game scene gets its own.
  scene.CreateObject("ServerTimeHandler").AddComponent<ServerTimeHandler>();
}

}  // namespace

void BuildGameScene(Scene& scene) {
  const GameArt& art = GameArt::Get();
  // The icons go into the shared atlas before any text or screen is built.
  SpriteAtlas::main().Set(14, art.triesIcon);
  SpriteAtlas::main().Set(15, art.starIcon);
  // Naming the same layer twice switches off contacts within it: balls pass through one another
  // and still meet the walls.
  Physics2D::IgnoreLayerCollision(Layout::kBallLayer, Layout::kBallLayer);

  BuildCamera(scene);
  BuildPopParticles(scene);
  BuildPlayfield(scene, art);
  BuildSound(scene);
  // Must come before the messages, which store their labels and confetti in the builder returned
  // here.
  const CoreObjects core = BuildCore(scene, art);
  BuildMessages(scene, core.builder);
  BuildServices(scene);
  BuildSeasonalLights(scene);

  BuildScreens(scene);
  // After the screens, which hear of a new level first.
  scene.CreateObject("PlayAnalytics").AddComponent<PlayAnalytics>();
  views::BuildTutorials(scene);
  // The focus ring that plays the menus with keys, which steps aside while the keys aim and shoot.
  scene.CreateObject("Focus Ring").AddComponent<UIFocus>().keysForPlay = &KeyboardShortcuts::KeysAim;
  // The links are gathered at this point so that the walk also finds the components added by the
  // screens and tutorials. The save checker does not exist yet and is not part of the check.
  Wiring::Check(GameSceneLinks());
  // Last, so that every manager has woken and started when it picks the first view.
  scene.CreateObject("SaveChecker").AddComponent<SaveChecker>();
}

}  // namespace zuno::app
