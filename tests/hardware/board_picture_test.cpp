// The board picture on the headless toolkit: where the labels are, what the mouse does on
// them, the LED colours, the fallback without a picture, and the redraw rule.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "display/display.h"
#include "display/images.h"
#include "hardware/board_picture_data.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/variables.h"
#include "platform/image/jpeg_decode.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

int64_t FakeNow = 500000;

void Exec(const char16_t* statement) {
  ClearError();
  ExecuteStatement(statement);
  ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
}

const PinClickBox* ClickBoxOf(int gp) {
  for (const PinClickBox& b : BoardPicture.ClickBoxes)
    if (b.Gp == gp) return &b;
  return nullptr;
}

const PinHoverBox* HoverBoxOf(int id) {
  for (const PinHoverBox& b : BoardPicture.HoverBoxes)
    if (b.Id == id) return &b;
  return nullptr;
}

// A mouse event on canvas 15, through the shell's dispatcher as the user's would come.
void Mouse(EventType type, int x, int y) {
  WindowEvent e;
  e.Kind = EventKind::Gadget;
  e.Window = WindowPicoPicture;
  e.Gadget = GadgetBoardPicture;
  e.Type = type;
  e.X = x;
  e.Y = y;
  HandleEvent(e);
}

void ClickPin(int gp, EventType type = EventType::LeftButtonDown) {
  const PinClickBox* b = ClickBoxOf(gp);
  ASSERT_NE(b, nullptr) << "no label for GP" << gp;
  Mouse(type, (b->Left + b->Right) / 2, (b->Top + b->Bottom) / 2);
}

class BoardPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    SetClockSourceForTests([] { return FakeNow; });
    BuildFontGlyphs();
    LoadBoardPictures();
    ASSERT_EQ(OpenWindow(WindowPicoPicture, 0, 0, 528, 572, u"Tavrino - Pico", 0),
              WindowPicoPicture);
    CreateGadget(GadgetKind::Container, GadgetPicturePanel, GadgetParent(WindowPicoPicture), 0,
                 0, 528, 572);
    CreateGadget(GadgetKind::Canvas, GadgetBoardPicture,
                 GadgetParent(WindowPicoPicture, GadgetPicturePanel), 0, 28, 528, 544);
    Settings.Board.PinHoverTipsOption = false;
    Settings.Board.ShowUnusedPinNames = true;
    Settings.Board.PinLedColourTable.fill(-1);
    IsWebMiteBoard = 0;
    RunState = kStopped;
    ResetBoardPictureState();
    ResetVariables(false);
    ClearPinVoltages();
    ResetPinModel();
  }
  void TearDown() override {
    RunState = kStopped;
    ResetPinModel();
    SetClockSourceForTests(nullptr);
    HeadlessResetUi();
    LoadBoardPictures();
  }
};

} // namespace

// A digital input's label toggles the level; the interrupt follows its type and the run
// state; other labels and empty places do nothing.
TEST_F(BoardPictureTest, ClickingAnInputTogglesItAndRaisesItsInterrupt) {
  struct Case {
    int64_t intType; // 0 DIN, 1 INTH, 2 INTL, 3 INTB
    int running;
    int64_t pendingAfterFirst, pendingAfterSecond; // 0 -> 1, then 1 -> 0
  } cases[] = {
      {1, 1, 1, 0}, {2, 1, 0, 1}, {3, 1, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.intType << " running " << c.running);
    ResetPinModel();
    Exec(u"SETPIN GP2, DIN");
    PinTable[2].PinIntType = c.intType;
    PinTable[2].PinIntRoutine = c.intType ? u"HIT" : u"";
    RunState = c.running ? kRunning : kStopped;
    ClickPin(2);
    EXPECT_EQ(PinTable[2].PinLevel, 1);
    EXPECT_EQ(PinTable[2].PinIntPending, c.pendingAfterFirst);
    PinTable[2].PinIntPending = 0;
    ClickPin(2, EventType::LeftDoubleClick); // a quick second press comes as a double click
    EXPECT_EQ(PinTable[2].PinLevel, 0);
    EXPECT_EQ(PinTable[2].PinIntPending, c.pendingAfterSecond);
  }
  RunState = kStopped;

  // An output's label and the bare board take no clicks.
  ResetPinModel();
  Exec(u"SETPIN GP3, DOUT");
  ClickPin(3);
  EXPECT_EQ(PinTable[3].PinLevel, 0);
  Mouse(EventType::LeftButtonDown, 264, 300);
  EXPECT_EQ(PinTable[3].PinLevel, 0);
}

// Labels sit beside their pins: left of the left edge, right of the right edge, centred
// on the pin; the Pins list and the label agree after a click.
TEST_F(BoardPictureTest, LabelsSitBesideTheirPins) {
  Exec(u"SETPIN GP2, DIN");   // physical 4, left edge
  Exec(u"SETPIN GP16, DOUT"); // physical 21, right edge, bottom row
  DrawPicoPicture();
  double u = 0, v = 0;
  const double s = 528 / 463.0;
  const int left = (528 - int(193 * s + 0.5)) / 2, top = (544 - int(459 * s + 0.5)) / 2;
  for (int gp : {2, 16}) {
    SCOPED_TRACE(gp);
    ASSERT_TRUE(PinPicturePosition(gp, u, v));
    const PinClickBox* b = ClickBoxOf(gp);
    ASSERT_NE(b, nullptr);
    const double x = left + u * s, y = top + v * s;
    EXPECT_LE(b->Top, y);
    EXPECT_GE(b->Bottom, y);
    if (gp == 2)
      EXPECT_LT(b->Right, x);
    else
      EXPECT_GT(b->Left, x);
    EXPECT_GE(b->Left, 0);
    EXPECT_LE(b->Right, 528);
  }
  // Power pins have hover boxes (100 + pin) but no click boxes.
  EXPECT_NE(HoverBoxOf(138), nullptr);
  for (const PinClickBox& c : BoardPicture.ClickBoxes) EXPECT_TRUE(c.Gp == 2 || c.Gp == 16);
  // Unused pins are found by their pads too; GP23 and GP24 have none.
  EXPECT_NE(HoverBoxOf(5), nullptr);
  EXPECT_EQ(HoverBoxOf(23), nullptr);
}

// The slider sets the voltage in steps of 0.01 V and follows a drag while the button is
// held; a counting input works the same way.
TEST_F(BoardPictureTest, SliderSetsTheInputVoltage) {
  Exec(u"SETPIN GP27, AIN");
  Exec(u"SETPIN GP7, FIN");
  DrawPicoPicture();
  const PinClickBox* b = ClickBoxOf(27);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->HasSlider);
  const int y = (b->Top + b->Bottom) / 2;
  const double x37 = b->SliderLeft + 0.37 * (b->SliderRight - b->SliderLeft);
  SetPinVoltageFromSlider(27, x37);
  EXPECT_DOUBLE_EQ(PinTable[27].PinVolts, 1.22);

  Mouse(EventType::LeftButtonDown, b->SliderLeft, y);
  EXPECT_EQ(DraggedPin, 27);
  EXPECT_DOUBLE_EQ(PinTable[27].PinVolts, 0);
  HeadlessSetMouse(0, 0, true);
  b = ClickBoxOf(27);
  Mouse(EventType::MouseMove, b->SliderRight + 40, y); // past the end: full scale
  EXPECT_DOUBLE_EQ(PinTable[27].PinVolts, 3.3);
  Mouse(EventType::LeftButtonUp, b->SliderRight, y);
  EXPECT_EQ(DraggedPin, -1);
  HeadlessSetMouse(0, 0, false);
  Mouse(EventType::MouseMove, b->SliderLeft, y);
  EXPECT_DOUBLE_EQ(PinTable[27].PinVolts, 3.3);

  // A press on the label's text of a counting input starts a drag without a jump.
  const double before = PinTable[7].PinVolts;
  b = ClickBoxOf(7);
  ASSERT_NE(b, nullptr);
  Mouse(EventType::LeftButtonDown, b->Left + 2, (b->Top + b->Bottom) / 2);
  EXPECT_EQ(DraggedPin, 7);
  EXPECT_DOUBLE_EQ(PinTable[7].PinVolts, before);
  HeadlessSetMouse(0, 0, true);
  b = ClickBoxOf(7);
  Mouse(EventType::MouseMove, b->SliderLeft - 5, (b->Top + b->Bottom) / 2);
  EXPECT_DOUBLE_EQ(PinTable[7].PinVolts, 0);
  HeadlessSetMouse(0, 0, false);
  Mouse(EventType::LeftButtonUp, 0, 0);
}

TEST_F(BoardPictureTest, LedColours) {
  EXPECT_EQ(ScaleColour(0xFF1E1E, 0.28), 0x470808u);
  EXPECT_EQ(ScaleColour(0x123456, 2.0), 0x123456u);
  EXPECT_EQ(ScaleColour(0x123456, -1.0), 0u);
  EXPECT_EQ(PinLedColour(3, 0xFF1E1E, 0), 0x470808u);
  EXPECT_EQ(PinLedColour(3, 0xFF1E1E, 1), 0xFF1E1Eu);

  // The LED of an output at level 0 is drawn in 28 % of the standard red.
  Exec(u"SETPIN GP3, DOUT");
  DrawPicoPicture();
  const PinClickBox* b = ClickBoxOf(3);
  ASSERT_NE(b, nullptr);
  const Image image = GetGadgetImage(GadgetBoardPicture);
  // The LED is the first thing in the label, past a 3-pixel margin and its outline.
  EXPECT_EQ(ImagePixel(image, b->Left + 6, (b->Top + b->Bottom) / 2), 0x470808u);

  // A right-click on an output asks for its colour and keeps the answer.
  QueueRequesterAnswer({RequesterKind::Color, false, u"", 0x0000FF});
  ClickPin(3, EventType::RightButtonDown);
  EXPECT_EQ(Settings.Board.PinLedColourTable[3], 0x0000FF);
  EXPECT_EQ(StatusText(), u"GP3 LED colour changed (Options > Reset Pin Colours to undo)");
  EXPECT_EQ(ImagePixel(GetGadgetImage(GadgetBoardPicture), b->Left + 6, (b->Top + b->Bottom) / 2),
            ScaleColour(0x0000FF, 0.28));

  // An analogue input has no LED: no requester opens.
  Exec(u"SETPIN GP26, AIN");
  DrawPicoPicture();
  const size_t asked = HeadlessRequesterLog().size();
  ClickPin(26, EventType::RightButtonDown);
  EXPECT_EQ(HeadlessRequesterLog().size(), asked);
}

// Without a picture a green box stands in, and the labels still work.
TEST_F(BoardPictureTest, MissingPictureDrawsTheGreenBox) {
  ASSERT_TRUE(ImageExists(0));
  ASSERT_TRUE(ImageExists(1));
  FreeImage(0);
  FreeImage(1);
  Exec(u"SETPIN GP2, DIN");
  DrawPicoPicture();
  const Image image = GetGadgetImage(GadgetBoardPicture);
  EXPECT_EQ(ImagePixel(image, 264, 120), 0x008C46u);
  // Some white text in the box's middle row.
  int white = 0;
  for (int x = 174; x < 354; ++x)
    for (int y = 258; y < 290; ++y) white += ImagePixel(image, x, y) == 0xFFFFFF;
  EXPECT_GT(white, 20);
  ClickPin(2);
  EXPECT_EQ(PinTable[2].PinLevel, 1);
}

// The picture is drawn again only when what it shows changed.
TEST_F(BoardPictureTest, RedrawsOnlyOnChange) {
  Exec(u"SETPIN GP3, DOUT");
  DrawPicoPicture();
  const int64_t drawn = BoardPicture.Drawings;
  DrawPicoPicture();
  RefreshPinViews();
  EXPECT_EQ(BoardPicture.Drawings, drawn);
  Exec(u"PIN(GP3) = 1");
  EXPECT_EQ(BoardPicture.Drawings, drawn + 1);
  Exec(u"PIN(GP3) = 1");
  EXPECT_EQ(BoardPicture.Drawings, drawn + 1);

  // While a program runs, many changes make one drawing, on timer 1.
  RunState = kRunning;
  for (int i = 0; i <= 100; ++i) Exec(i % 2 ? u"PIN(GP3) = 1" : u"PIN(GP3) = 0");
  EXPECT_EQ(BoardPicture.Drawings, drawn + 1);
  BoardPictureTimerTick();
  EXPECT_EQ(BoardPicture.Drawings, drawn + 2);
  BoardPictureTimerTick();
  EXPECT_EQ(BoardPicture.Drawings, drawn + 2);
  RunState = kStopped;
}

// A drawing skipped because nothing it draws from changed must match a fresh one: after
// each change below, the boxes and pixels equal those of a drawing made from scratch.
TEST_F(BoardPictureTest, EachChangeShowsAsAFreshDrawingWould) {
  Exec(u"SETPIN GP2, DIN");
  Exec(u"SETPIN GP3, DOUT");
  Exec(u"SETPIN GP26, AIN");
  auto boxes = [] {
    std::vector<int> all;
    for (const PinHoverBox& b : BoardPicture.HoverBoxes)
      all.insert(all.end(), {b.Id, b.Left, b.Right, b.Top, b.Bottom});
    for (const PinClickBox& b : BoardPicture.ClickBoxes)
      all.insert(all.end(), {b.Gp, b.HasSlider, b.SliderLeft, b.SliderRight, b.Left, b.Right,
                             b.Top, b.Bottom});
    return all;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"input level", [] { PinTable[2].PinLevel = 1; }},
      {"analogue voltage", [] { PinTable[26].PinVolts = 1.5; }},
      {"LED colour", [] { Settings.Board.PinLedColourTable[3] = 0x0000FF; }},
      {"pin name", [] { PinTable[3].PinName = u"LAMP"; }},
      {"unused names hidden", [] { Settings.Board.ShowUnusedPinNames = false; }},
      {"canvas size", [] { ResizeGadget(GadgetBoardPicture, 0, 28, 500, 520); }},
      {"interrupt", [] { PinTable[2].PinIntType = 1; }},
      {"reserved", [] { PinTable[3].PinMode = kPinOwned; }},
      {"counting input", [] { Exec(u"SETPIN GP9, CIN"); }},
      {"counting voltage", [] { PinTable[9].PinVolts = 2.2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawPicoPicture();
    const int64_t drawn = BoardPicture.Drawings;
    c.change();
    DrawPicoPicture();
    EXPECT_EQ(BoardPicture.Drawings, drawn + 1);
    BoardPicture.HoverBoxes.clear(); // a drawing of the same restores them
    DrawPicoPicture();
    EXPECT_EQ(BoardPicture.Drawings, drawn + 1);
    const std::vector<int> shownBoxes = boxes();
    const Image shown = GetGadgetImage(GadgetBoardPicture);
    ResetBoardPictureState();
    DrawPicoPicture();
    EXPECT_EQ(boxes(), shownBoxes);
    EXPECT_EQ(GetGadgetImage(GadgetBoardPicture).Pixels, shown.Pixels);
  }
}

// The picture on a WebMite board is the Pico W's.
TEST_F(BoardPictureTest, WebMiteShowsThePicoW) {
  DrawPicoPicture();
  const Image pico = GetGadgetImage(GadgetBoardPicture);
  IsWebMiteBoard = 1;
  DrawPicoPicture();
  const Image picoW = GetGadgetImage(GadgetBoardPicture);
  IsWebMiteBoard = 0;
  EXPECT_NE(pico.Pixels, picoW.Pixels);
}

// A drawing nothing looks at decodes no picture and paints nothing; the first look gets
// exactly the picture of the moment it was drawn (the LED lit then, dark since).
TEST_F(BoardPictureTest, PixelsWaitForTheFirstLookAndShowTheMomentOfTheDrawing) {
  Exec(u"SETPIN GP25, DOUT");
  Exec(u"PIN(GP25) = 1");
  DrawPicoPicture();
  const Image eager = GetGadgetImage(GadgetBoardPicture);
  FreeImage(0);
  FreeImage(1);
  DeferBoardPictures();
  ResetBoardPictureState();
  DrawPicoPicture();
  EXPECT_FALSE(ImageExists(0));
  PinTable[25].PinLevel = 0; // changed behind the picture's back: no new drawing
  EXPECT_EQ(GetGadgetImage(GadgetBoardPicture).Pixels, eager.Pixels);
  EXPECT_TRUE(ImageExists(0));
  EXPECT_FALSE(ImageExists(1)); // the Pico W's picture still waits for a WebMite board
}

// Labels that stick out of the canvas widen window 25 until they fit.
TEST_F(BoardPictureTest, WideLabelsWidenTheWindow) {
  HeadlessSetMonitors({{0, 0, 1920, 1080}});
  Exec(u"SETPIN GP7, CIN"); // left edge, with a slider
  DrawPicoPicture();
  EXPECT_GT(WindowWidth(WindowPicoPicture), 528);
  const int width = GadgetWidth(GadgetBoardPicture);
  EXPECT_EQ(width, WindowWidth(WindowPicoPicture));
  for (const PinHoverBox& b : BoardPicture.HoverBoxes) {
    EXPECT_GE(b.Left, 0) << b.Id;
    EXPECT_LE(b.Right, width) << b.Id;
  }
}

// The tip comes after a second's rest on a pin (by the mouse or by timer 1) and goes when
// the mouse leaves.
TEST_F(BoardPictureTest, TipAppearsAfterASecondAndGoesOnLeave) {
  Settings.Board.PinHoverTipsOption = true;
  DrawPicoPicture();
  const PinHoverBox* b = HoverBoxOf(2);
  ASSERT_NE(b, nullptr);
  const int x = (b->Left + b->Right) / 2, y = (b->Top + b->Bottom) / 2;
  Mouse(EventType::MouseMove, x, y);
  EXPECT_EQ(BoardPicture.HoveredPin, 2);
  EXPECT_EQ(BoardPicture.TipShown, 0);
  FakeNow += 999;
  BoardPictureTimerTick();
  EXPECT_EQ(BoardPicture.TipShown, 0);
  const Image before = GetGadgetImage(GadgetBoardPicture);
  FakeNow += 1;
  WindowEvent timer;
  timer.Kind = EventKind::Timer;
  timer.Window = WindowMain;
  timer.Timer = TimerFast;
  HandleEvent(timer);
  EXPECT_EQ(BoardPicture.TipShown, 1);
  // The tip's pale yellow lies right of and below the mouse.
  const Image withTip = GetGadgetImage(GadgetBoardPicture);
  EXPECT_NE(before.Pixels, withTip.Pixels);
  EXPECT_EQ(ImagePixel(withTip, x + 16 + 3, y + 18 + 2), 0xFFFFE1u);

  Mouse(EventType::MouseLeave, 0, 0);
  EXPECT_EQ(BoardPicture.TipShown, 0);
  EXPECT_EQ(GetGadgetImage(GadgetBoardPicture).Pixels, before.Pixels);

  // With tips off nothing is shown however long the mouse rests.
  Settings.Board.PinHoverTipsOption = false;
  Mouse(EventType::MouseMove, x, y);
  FakeNow += 5000;
  BoardPictureTimerTick();
  Mouse(EventType::MouseMove, x, y);
  EXPECT_EQ(BoardPicture.TipShown, 0);
}

// The built-in pictures decode to the size the labels are placed for; other bytes are
// refused with a reason, not a crash.
TEST(BoardPictureData, DecodesAndRefusesGarbage) {
  Image image;
  ASSERT_TRUE(DecodeJpeg(PicoBoardJpeg, PicoBoardJpegSize, image));
  EXPECT_EQ(image.Width, 193);
  EXPECT_EQ(image.Height, 459);
  ASSERT_TRUE(DecodeJpeg(PicoWBoardJpeg, PicoWBoardJpegSize, image));
  EXPECT_EQ(image.Width, 193);
  EXPECT_EQ(image.Height, 459);
  const unsigned char garbage[] = "this is not a picture at all";
  std::string why;
  EXPECT_FALSE(DecodeJpeg(garbage, sizeof garbage, image, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(image.Width, 0);
  EXPECT_FALSE(DecodeJpeg(PicoBoardJpeg, 3, image));
}
