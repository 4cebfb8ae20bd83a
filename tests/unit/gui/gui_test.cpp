// The bar's building blocks: the element's hit rectangle, the image button's event table, the
// manager's dispatch, and the game GUI's layout and teardown.
#include <fstream>
#include <string>
#include <vector>

#include "gui/uGUI.h"
#include "gui/uGUIManager.h"
#include "gui/uVorlGUI.h"
#include "media/png_decoder.h"
#include "platform/window/client_size.h"
#include "support/build_paths.h"
#include "unit/game/game_fixture.h"

using platform::TGLHUDSprite;

namespace {

// Which of the three pictures shows, as 'n', 'p', 'r'; '?' unless exactly one does.
char Shown(const TGUIButton& b) {
  const int count = (b.fNormal->Visible ? 1 : 0) + (b.fPress->Visible ? 1 : 0) +
                    (b.fRollover->Visible ? 1 : 0);
  if (count != 1) return '?';
  return b.fNormal->Visible ? 'n' : b.fPress->Visible ? 'p' : 'r';
}

}  // namespace

TEST(GUIElement, RectangleTable) {
  // The rectangle reaches half the size, by integer division, to each side of the centre: 33 gives
  // 100 - 16 = 84 and 100 + 16 = 116, so it is 32 wide. Left and top are inside, right and bottom
  // are not. A size of 0 is empty, and -4 puts left at 102 beyond right at 98, so no point can
  // hit.
  struct Case {
    int cx, cy, w, h;
    TRect rect;
    std::vector<std::pair<int, int>> inside, outside;
  } cases[] = {
      {656,
       430,
       32,
       32,
       {640, 414, 672, 446},
       {{640, 414}, {671, 445}, {656, 430}},
       {{639, 430}, {672, 430}, {656, 413}, {656, 446}}},
      {100, 100, 33, 33, {84, 84, 116, 116}, {{84, 84}, {115, 115}}, {{116, 100}, {100, 116}, {83, 100}}},
      {100, 100, 0, 0, {100, 100, 100, 100}, {}, {{100, 100}, {99, 99}}},
      {100, 100, -4, -6, {102, 103, 98, 97}, {}, {{100, 100}, {99, 98}, {101, 102}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TGUIBaseElement e(nullptr);
    EXPECT_FALSE(e.HitTest(0, 0));  // a new element's rectangle is empty
    // The position is set before the size, as SetSize lays out the rectangle around the centre it
    // finds.
    e.SetPosition(c.cx, c.cy, 0);
    e.SetSize(c.w, c.h);
    EXPECT_EQ(e.fRect.left, c.rect.left);
    EXPECT_EQ(e.fRect.top, c.rect.top);
    EXPECT_EQ(e.fRect.right, c.rect.right);
    EXPECT_EQ(e.fRect.bottom, c.rect.bottom);
    for (auto [x, y] : c.inside) EXPECT_TRUE(e.HitTest(x, y)) << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_FALSE(e.HitTest(x, y)) << x << "," << y;
  }
}

TEST(GUIElement, PositionRoundsHalvesToEvenAndKeepsTheRectangleUntilTheNextMove) {
  platform::TGLDummyCube parent;
  auto* b = parent.AddNewChild<TGUIButton>();
  b->SetPosition(10.5, 11.5, 0.25);
  // 10.5 and 11.5 both lie halfway and go to the even neighbour, 10 and 12; the sprites below keep
  // the unrounded values.
  EXPECT_EQ(b->fX, 10);
  EXPECT_EQ(b->fY, 12);
  for (TGLHUDSprite* s : {b->fNormal, b->fPress, b->fRollover}) {
    EXPECT_EQ(s->Position.x, 10.5f);
    EXPECT_EQ(s->Position.y, 11.5f);
    EXPECT_EQ(s->Position.z, 0.25f);
    EXPECT_EQ(s->Width, 16.0f);  // the sprite default until a size is applied
  }
  // The element's own z is independent of the depth passed to SetPosition, which goes to the
  // sprites.
  EXPECT_EQ(b->Position.z, 0.1f);

  int clicks = 0;
  b->fOnClick = [&] { ++clicks; };
  // Writing the fields directly does not lay out the rectangle, unlike SetSize.
  b->fWidth = b->fHeight = 32;
  b->SetPosition(100, 100, 0);
  b->MouseDown(100, 100);  // before any move the rectangle is empty
  b->MouseUp(100, 100);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Shown(*b), 'n');

  b->MouseMove(0, 0);  // sizes the rectangle around (100, 100) and the sprites to 32
  EXPECT_EQ(b->fNormal->Width, 32.0f);
  EXPECT_EQ(b->fRollover->Height, 32.0f);
  // The rectangle stays at (84, 84, 116, 116) although the centre is now (300, 300), so the old
  // place still takes the click and the new one does not.
  b->SetPosition(300, 300, 0);
  b->MouseUp(300, 300);  // the old rectangle still holds
  EXPECT_EQ(clicks, 0);
  b->MouseUp(100, 100);
  EXPECT_EQ(clicks, 1);
  // The rectangle becomes (284, 284, 316, 316).
  b->MouseMove(300, 300);  // now it moves, then tests
  EXPECT_EQ(Shown(*b), 'r');
  b->MouseUp(300, 300);
  EXPECT_EQ(clicks, 2);
}

TEST(GUIButton, EventTable) {
  // Rectangle (84, 84, 116, 116) once moved; "I" is inside, "O" outside.
  enum Ev { MoveI, MoveO, DownI, DownO, UpI, UpO, Enter, OtherKey, Hide, Show };
  // A mouse-up inside a visible button clicks by itself, with no memory of where the mouse went
  // down. Enter depends on fMouseOver instead and ignores Visible. The rows start with a move
  // because the rectangle is empty until then.
  struct Case {
    const char* name;
    std::vector<Ev> events;
    char picture;
    int clicks;
    bool mouseOver;
  } cases[] = {
      {"move inside lights", {MoveI}, 'r', 0, true},
      {"move outside is normal", {MoveI, MoveO}, 'n', 0, false},
      {"down inside presses", {MoveI, DownI}, 'p', 0, true},
      {"down outside changes nothing", {MoveI, DownO}, 'r', 0, true},
      {"click", {MoveO, DownI, UpI}, 'r', 1, true},
      {"down inside, up outside: no click", {MoveO, DownI, UpO}, 'n', 0, false},
      {"down outside, up inside: click", {MoveO, DownO, UpI}, 'r', 1, true},
      {"moving while held shows roll-over", {MoveO, DownI, MoveI}, 'r', 0, true},
      {"up inside hidden: normal, no click", {MoveO, Hide, DownI, UpI}, 'n', 0, true},
      {"hidden pictures still change", {MoveO, Hide, MoveI}, 'r', 0, true},
      {"shown again clicks", {MoveO, Hide, Show, UpI}, 'r', 1, true},
      {"Enter with the pointer over it", {MoveI, Enter}, 'r', 1, true},
      {"Enter while hidden still clicks", {MoveI, Hide, Enter}, 'r', 1, true},
      {"Enter without the pointer over it", {MoveO, Enter}, 'n', 0, false},
      {"another key", {MoveI, OtherKey}, 'r', 0, true},
      {"up outside after a click clears the pointer", {MoveO, UpI, UpO, Enter}, 'n', 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::TGLDummyCube parent;
    auto* b = parent.AddNewChild<TGUIButton>();
    b->fWidth = b->fHeight = 32;
    b->SetPosition(100, 100, 1);
    int clicks = 0;
    char shownAtClick = 0;
    // Records the picture from inside the handler, since after the event it would be too late to
    // tell which change came first.
    b->fOnClick = [&] {
      ++clicks;
      shownAtClick = Shown(*b);
    };
    for (Ev e : c.events) {
      // The down and up points sit on the edges: (84, 84) is the first pixel inside, 115 the last,
      // and 116 the first outside.
      switch (e) {
        case MoveI: b->MouseMove(100, 100); break;
        case MoveO: b->MouseMove(10, 10); break;
        case DownI: b->MouseDown(84, 84); break;
        case DownO: b->MouseDown(116, 100); break;
        case UpI: b->MouseUp(115, 115); break;
        case UpO: b->MouseUp(100, 116); break;
        case Enter: b->KeyDown(13); break;
        case OtherKey: b->KeyDown(32); break;
        case Hide: b->Visible = false; break;
        case Show: b->Visible = true; break;
      }
      // Checked after each event, so a moment with two pictures or none is caught even if a later
      // event would repair it.
      ASSERT_NE(Shown(*b), '?');
    }
    EXPECT_EQ(Shown(*b), c.picture);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(b->fMouseOver, c.mouseOver);
    if (clicks > 0 && c.events.back() != Enter) {
      EXPECT_EQ(shownAtClick, 'r');  // the picture changes first
    }
  }
  platform::TGLDummyCube parent;
  // With fOnClick unset, both ways to click, mouse-up and Enter, have to skip the call.
  auto* quiet = parent.AddNewChild<TGUIButton>();  // no handler set: a click is harmless
  quiet->fWidth = quiet->fHeight = 32;
  quiet->SetPosition(100, 100, 1);
  quiet->MouseMove(100, 100);
  quiet->MouseUp(100, 100);
  quiet->KeyDown(13);
  EXPECT_EQ(Shown(*quiet), 'r');
}

TEST(GUIButton, ColourKeyMaterial) {
  platform::TGLDummyCube parent;
  auto* b = parent.AddNewChild<TGUIButton>();
  b->SetupMaterial();
  for (TGLHUDSprite* s : {b->fNormal, b->fPress, b->fRollover}) {
    // The colour of the top-left pixel becomes transparent, and the alpha test then discards those
    // pixels when drawing; one setting without the other would leave the background visible.
    EXPECT_FALSE(s->Material.Texture.Disabled);
    EXPECT_EQ(s->Material.Texture.ImageAlpha,
              platform::TGLTextureImageAlpha::tiaTopLeftPointColorTransparent);
    EXPECT_EQ(s->Material.Texture.TextureMode, platform::TGLTextureMode::tmReplace);
    EXPECT_EQ(s->Material.BlendingMode, platform::TBlendingMode::bmAlphaTest100);
  }
}

namespace {

// Logs every event it gets, tagged with its name; optionally reacts like a button.
struct LogElement : TGUIBaseElement {
  // The log is borrowed and shared between elements, so it has to outlive them; the shared order
  // is what the tests compare.
  LogElement(platform::TGLBaseSceneObject* owner, std::string name, std::vector<std::string>* log)
      : TGUIBaseElement(owner), name_(std::move(name)), log_(log) {}
  // No hit test here: points outside the rectangle are logged too.
  void MouseDown(std::int32_t x, std::int32_t y) override { record("down", x, y); }
  void MouseMove(std::int32_t x, std::int32_t y) override {
    // The base lays out the rectangle and sets fMouseOver, which MouseUp and the tests rely on.
    TGUIBaseElement::MouseMove(x, y);
    record("move", x, y);
  }
  void MouseUp(std::int32_t x, std::int32_t y) override {
    // The base updates fMouseOver first, so the tag tells whether this very point was inside.
    TGUIBaseElement::MouseUp(x, y);
    record(fMouseOver ? "up-in" : "up", x, y);
  }
  void record(const char* what, int x, int y) {
    log_->push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::string name_;
  std::vector<std::string>* log_;
};

}  // namespace

TEST(GUIManager, EmptyManagerAndEveryElementInOrder) {
  std::vector<std::string> log;
  {
    // Events before any element go nowhere; an element added later gets only what follows.
    TGUIManager m;
    m.MouseDown(1, 2);
    m.MouseMove(1, 2);
    m.MouseUp(1, 2);
    m.Add(std::make_unique<LogElement>(nullptr, "late", &log));
    m.MouseDown(3, 4);
  }
  // The three earlier events were dropped, not queued for the newcomer.
  EXPECT_EQ(log, std::vector<std::string>{"late down 3,4"});
  log.clear();

  {
    TGUIManager m;
    auto* a = m.Add(std::make_unique<LogElement>(nullptr, "a", &log));
    auto* b = m.Add(std::make_unique<LogElement>(nullptr, "b", &log));
    for (TGUIBaseElement* e : {a, b}) {  // overlapping rectangles
      e->fWidth = 20;
      e->fHeight = 20;
    }
    // a covers 40 to 60 and b 45 to 65 both ways, so (52, 52) lies in both.
    a->SetPosition(50, 50, 0);
    b->SetPosition(55, 55, 0);
    m.MouseMove(52, 52);
    // Lies outside both rectangles but still reaches both: the manager passes events on without
    // filtering, and hit tests are left to the elements.
    m.MouseDown(-3, 7);
    m.MouseUp(52, 52);
    EXPECT_TRUE(a->fMouseOver);
    EXPECT_TRUE(b->fMouseOver);
  }
  const std::vector<std::string> want = {"a move 52,52", "b move 52,52",  "a down -3,7",
                                         "b down -3,7",  "a up-in 52,52", "b up-in 52,52"};
  EXPECT_EQ(log, want);
}

TEST(GUIManager, ClickHandlerRunsBeforeLaterButtonsGetTheSameMouseUp) {
  std::vector<std::string> log;
  // Declared before the manager, so it is destroyed after it and still exists when the manager
  // frees its button.
  platform::TGLDummyCube parent;
  TGUIManager m;
  auto first = std::make_unique<TGUIButton>(&parent);
  TGUIButton* button = first.get();
  m.Add(std::move(first));
  auto* later = static_cast<LogElement*>(m.Add(std::make_unique<LogElement>(nullptr, "later", &log)));
  button->fWidth = button->fHeight = later->fWidth = later->fHeight = 32;
  button->SetPosition(16, 16, 0);
  later->SetPosition(200, 200, 0);
  button->fOnClick = [&] { log.push_back("click"); };
  // Lays out both rectangles; the log entry it leaves is cleared so that just the mouse-up is
  // compared.
  m.MouseMove(16, 16);
  log.clear();
  m.MouseUp(16, 16);
  // The tag is plain up, as (16, 16) is outside the later element's 184 to 216.
  const std::vector<std::string> want = {"click", "later up 16,16"};
  EXPECT_EQ(log, want);
}

TEST_F(GameTest, GameGUILayout) {
  TVorlGUI& g = *GameManager->fGUI;
  // The GUI's own list, the scene nodes and the named pointers have to agree on the same three
  // buttons: exit, next, restart.
  ASSERT_EQ(g.fElements.size(), 3u);
  EXPECT_EQ(g.fElements[0].get(), g.fExit_btn);
  EXPECT_EQ(g.fElements[1].get(), g.fNext_lvl_btn);
  EXPECT_EQ(g.fElements[2].get(), g.fRestart_lvl_btn);
  ASSERT_EQ(mainForm->buttons->Count(), 3);
  EXPECT_EQ(mainForm->buttons->Children(0), g.fExit_btn);
  EXPECT_EQ(mainForm->buttons->Children(2), g.fRestart_lvl_btn);
  ASSERT_EQ(mainForm->panel->Count(), 1);
  EXPECT_EQ(mainForm->panel->Children(0), g.fpanel.get());
  ASSERT_EQ(mainForm->gui->Count(), 3);  // panel, buttons, then the text last
  EXPECT_EQ(mainForm->gui->Children(2), g.fscoreTxt.get());

  // The sprite is centred on its position: 688 wide around 344 runs from 0 to 688.
  EXPECT_EQ(g.fpanel->Position.x, 344.0f);
  EXPECT_EQ(g.fpanel->Position.y, 430.0f);
  EXPECT_EQ(g.fpanel->Position.z, 0.01f);
  EXPECT_EQ(g.fpanel->Width, 688.0f);
  EXPECT_EQ(g.fpanel->Height, 35.0f);
  ASSERT_NE(g.fpanel->Material.Texture.Image(), nullptr);                        // "Image\GUI\panel.png"
  EXPECT_EQ(g.fpanel->Material.Texture.Image()->width, platform::kClientWidth);  // drawn across the field

  struct Btn {
    TGUIButton* b;
    int x;
    TRect rect;
  } buttons[] = {{g.fExit_btn, 656, {640, 414, 672, 446}},
                 {g.fNext_lvl_btn, 32, {16, 414, 48, 446}},
                 {g.fRestart_lvl_btn, 80, {64, 414, 96, 446}}};
  for (const Btn& c : buttons) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.b->fX, c.x);
    EXPECT_EQ(c.b->fY, 430);
    EXPECT_EQ(c.b->fWidth, 32);
    EXPECT_EQ(c.b->fNormal->Position.z, 1.0f);
    EXPECT_EQ(c.b->fNormal->Width, 16.0f);  // sizes follow the first mouse move
    // The button is visible and placed, yet cannot be hit before the first mouse move lays out its
    // rectangle.
    EXPECT_FALSE(c.b->HitTest(c.x, 430));
    EXPECT_TRUE(c.b->Visible);
    EXPECT_EQ(Shown(*c.b), 'n');
    for (TGLHUDSprite* s : {c.b->fNormal, c.b->fPress, c.b->fRollover}) {
      ASSERT_NE(s->Material.Texture.Image(), nullptr);  // "image\GUI\..." found all the same
      EXPECT_EQ(s->Material.Texture.Image()->width, 32);
    }
  }
  // One move lays out the three buttons although (0, 0) hits none; centre (656, 430) with size 32
  // gives 640 to 672 and 414 to 446.
  g.MouseMove(0, 0);
  for (const Btn& c : buttons) {
    EXPECT_EQ(c.b->fRect.left, c.rect.left);
    EXPECT_EQ(c.b->fRect.top, c.rect.top);
    EXPECT_EQ(c.b->fRect.right, c.rect.right);
    EXPECT_EQ(c.b->fRect.bottom, c.rect.bottom);
    EXPECT_EQ(c.b->fPress->Height, 32.0f);
  }

  EXPECT_EQ(g.fscoreTxt->BitmapFont, mainForm->font.get());
  // The initial text starts with a capital, 0xD8; UpdateScore later writes the lower-case 0xF8.
  EXPECT_EQ(g.fscoreTxt->Text, "\xD8\xE0\xF0\xE8\xEA\xE8");  // "Шарики" in code page 1251
  EXPECT_EQ(g.fscoreTxt->Position.x, 175.0f);
  EXPECT_EQ(g.fscoreTxt->Position.y, 415.5f);
  EXPECT_EQ(g.fscoreTxt->Position.z, 0.0f);
}

// Each state of each button shows the picture of its own file: a swapped press and roll-over,
// one picture loaded for all three, or another button's pictures would all be 32 px wide too.
TEST_F(GameTest, EveryButtonStateShowsItsOwnFile) {
  const TVorlGUI& g = *GameManager->fGUI;
  struct State {
    const platform::TGLHUDSprite* sprite;
    std::string file;
  } states[] = {
      {g.fExit_btn->fNormal, "exit_btn_normal"},
      {g.fExit_btn->fPress, "exit_btn_press"},
      {g.fExit_btn->fRollover, "exit_btn_rollover"},
      {g.fNext_lvl_btn->fNormal, "next_btn_normal"},
      {g.fNext_lvl_btn->fPress, "next_btn_press"},
      {g.fNext_lvl_btn->fRollover, "next_btn_rollover"},
      {g.fRestart_lvl_btn->fNormal, "restart_btn_normal"},
      {g.fRestart_lvl_btn->fPress, "restart_btn_press"},
      {g.fRestart_lvl_btn->fRollover, "restart_btn_rollover"},
  };
  std::vector<platform::TGLImage> decoded;
  for (const State& s : states) {
    // The expected picture comes straight from the named file rather than through the GUI.
    std::ifstream in(std::string(build_paths::kDataDir) + "/Image/GUI/" + s.file + ".png", std::ios::binary);
    ASSERT_TRUE(in) << s.file;
    decoded.push_back(media::DecodePng(in));
  }
  // The nine pictures differ from one another, or a mix-up could not show.
  for (std::size_t i = 0; i < decoded.size(); ++i)
    for (std::size_t j = i + 1; j < decoded.size(); ++j)
      ASSERT_NE(decoded[i].pixels, decoded[j].pixels) << states[i].file << " and " << states[j].file;

  // decoded has the order of states, so one index names sprite, file and picture.
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    SCOPED_TRACE(states[i].file);
    const platform::TGLImage* shown = states[i].sprite->Material.Texture.Image();
    ASSERT_NE(shown, nullptr);
    // The sizes matter beside the pixels: equal buffers could still be laid out as 16 x 64 instead
    // of 32 x 32.
    EXPECT_EQ(shown->width, decoded[i].width);
    EXPECT_EQ(shown->height, decoded[i].height);
    EXPECT_EQ(shown->channels, decoded[i].channels);
    EXPECT_EQ(shown->bitDepth, decoded[i].bitDepth);
    // Plain == keeps a failure from printing both pixel buffers.
    EXPECT_TRUE(shown->pixels == decoded[i].pixels) << "the sprite holds another picture";
  }
}

TEST_F(GameTest, DestroyingTheGUILeavesNothingInTheScene) {
  // panel and buttons belong to the form and stay; what the GUI put into them, and the score text
  // as the third child, has to go with it.
  GameManager->fGUI.reset();
  EXPECT_EQ(mainForm->panel->Count(), 0);
  EXPECT_EQ(mainForm->buttons->Count(), 0);
  ASSERT_EQ(mainForm->gui->Count(), 2);
  EXPECT_EQ(mainForm->gui->Children(0), mainForm->panel);
  EXPECT_EQ(mainForm->gui->Children(1), mainForm->buttons);
  GameManager->fGUI = std::make_unique<TVorlGUI>();  // the manager's teardown needs one
}
