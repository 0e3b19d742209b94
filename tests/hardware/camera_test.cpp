// The simulated camera: the scene it draws, the box the user drags or lets move, CAMERA
// CHANGE measuring that movement, JPEG files, and the Camera window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/clock.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "core/board_commands.h"
#include "hardware/camera.h"
#include "hardware/hardware.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "platform/image/jpeg_decode.h"
#include "platform/image/pictures.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "support/events.h"
#include "support/statement.h"

using namespace tav;
namespace fs = std::filesystem;

namespace {

int64_t FakeNow = 50000;

class Camera : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ResetEventDispatch();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    SetClockSourceForTests([] { return FakeNow; });
    CameraState = CameraRecord();
    ResetVariables(false);
    savedRp2350 = IsRp2350Board;
  }
  void TearDown() override {
    test::StatementMessage(u"CAMERA CLOSE");
    CameraState = CameraRecord();
    IsRp2350Board = savedRp2350;
    SetClockSourceForTests(nullptr);
    HeadlessResetUi();
    ResetEventDispatch();
  }
  static Text Exec(const Text& statement) { return test::StatementMessage(statement); }
  static double Global(const char16_t* name) {
    const Variable* v = FindVariableAt(0, name);
    return v ? v->number : -999;
  }
  static Image Frame(int w, int h) {
    Image image = MakeImage(w, h);
    DrawCameraScene(image, w, h);
    return image;
  }
  static void CanvasEvent(EventType type, int x, int y) {
    WindowEvent e = test::GadgetEvent(GadgetCameraCanvas, type);
    e.X = x;
    e.Y = y;
    HandleEvent(e);
  }
  static void Click(int gadget) { HandleEvent(test::GadgetEvent(gadget)); }
  int savedRp2350 = 0;
};

} // namespace

TEST_F(Camera, SceneAndColourBars) {
  const Image scene = Frame(160, 120);
  EXPECT_EQ(ImagePixel(scene, 0, 0), 0x5A96EBu);    // sky, top row
  EXPECT_EQ(ImagePixel(scene, 0, 71), 0x95C5EBu);   // sky, last row
  EXPECT_EQ(ImagePixel(scene, 0, 72), 0x468C3Cu);   // ground
  EXPECT_EQ(ImagePixel(scene, 128, 24), 0xFFDC50u); // the sun's centre
  EXPECT_EQ(ImagePixel(scene, 20, 50), 0xC8BEAFu);  // the wall
  // The box, 26 x 24, at 0.3 and 0.55 of the free room: (40, 52).
  EXPECT_EQ(ImagePixel(scene, 40, 52), 0xDC1E1Eu);
  EXPECT_EQ(ImagePixel(scene, 65, 75), 0xDC1E1Eu);
  EXPECT_NE(ImagePixel(scene, 66, 52), 0xDC1E1Eu);
  EXPECT_NE(ImagePixel(scene, 39, 52), 0xDC1E1Eu);

  CameraState.TestPattern = 2;
  const Image bars = Frame(160, 120);
  const uint32_t expected[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ImagePixel(bars, i * 20 + 10, 60), expected[i]) << i;
}

TEST_F(Camera, TheBoxMovesByItselfAndBounces) {
  CameraState.MoveBoxByItself = 1;
  CameraState.BoxX = 0.9;
  MoveCameraBox(); // the first call counts no time
  EXPECT_DOUBLE_EQ(CameraState.BoxX, 0.9);
  FakeNow += 200;
  MoveCameraBox();
  EXPECT_NEAR(CameraState.BoxX, 0.97, 1e-9);
  EXPECT_NEAR(CameraState.BoxY, 0.55 + 0.044, 1e-9);
  FakeNow += 10000; // a long gap counts half a second
  MoveCameraBox();
  EXPECT_EQ(CameraState.BoxX, 1.0);
  EXPECT_LT(CameraState.BoxVelocityX, 0);
  // While it is dragged it stays where the mouse puts it.
  CameraState.Dragging = 1;
  FakeNow += 200;
  MoveCameraBox();
  EXPECT_EQ(CameraState.BoxX, 1.0);
}

TEST_F(Camera, ChangeMeasuresTheDraggedBox) {
  ASSERT_EQ(Exec(u"CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP8"), u"");
  ASSERT_TRUE(IsWindowVisible(WindowCamera));
  EXPECT_EQ(GetGadgetText(GadgetCameraStatus),
            u"OV7670 open, 160 x 120. Drag the red box to make movement.");
  ASSERT_EQ(Exec(u"DIM img%(160*120/8-1)"), u"");
  ASSERT_EQ(Exec(u"CAMERA CHANGE img%(), c!"), u"");
  ASSERT_EQ(Exec(u"CAMERA CHANGE img%(), c!"), u"");
  EXPECT_EQ(Global(u"C!"), 0);

  // Dragged to the centre: the box sits in the middle of the free room.
  CanvasEvent(EventType::LeftButtonDown, 160, 120);
  EXPECT_DOUBLE_EQ(CameraState.BoxX, 0.5);
  EXPECT_DOUBLE_EQ(CameraState.BoxY, 0.5);
  CanvasEvent(EventType::MouseMove, 320, 240); // clamped at the far corner
  EXPECT_EQ(CameraState.BoxX, 1.0);
  EXPECT_EQ(CameraState.BoxY, 1.0);
  CanvasEvent(EventType::LeftButtonUp, 320, 240);
  EXPECT_EQ(CameraState.Dragging, 0);
  CanvasEvent(EventType::MouseMove, 0, 0); // not dragging: nothing moves
  EXPECT_EQ(CameraState.BoxX, 1.0);

  ASSERT_EQ(Exec(u"CAMERA CHANGE img%(), c!"), u"");
  // The box left its place and covers a new one: at most twice its 26 x 24 pixels.
  EXPECT_GT(Global(u"C!"), 2.0);
  EXPECT_LE(Global(u"C!"), 2 * 26 * 24 * 100.0 / (160 * 120));
  ASSERT_EQ(Exec(u"CAMERA CHANGE img%(), c!"), u"");
  EXPECT_EQ(Global(u"C!"), 0);

  ASSERT_EQ(Exec(u"CAMERA TEST 2"), u"");
  EXPECT_EQ(GetGadgetText(GadgetCameraStatus), u"OV7670 open, 160 x 120, colour bars (CAMERA TEST "
                                               u"2). Drag the red box to make movement.");
  ASSERT_EQ(Exec(u"CAMERA CLOSE"), u"");
  EXPECT_EQ(GetGadgetText(GadgetCameraStatus),
            u"Camera closed (CAMERA OPEN starts it). Drag the red box to make movement.");
}

TEST_F(Camera, WindowPictureChoice) {
  ShowCameraWindow(1);
  EXPECT_EQ(GetGadgetState(GadgetCameraTestScene), 1);
  // No picture yet: the option falls back to the scene and says why.
  SetGadgetState(GadgetCameraPicture, 1);
  Click(GadgetCameraPicture);
  EXPECT_EQ(CameraState.PictureMode, 0);
  EXPECT_EQ(GetGadgetState(GadgetCameraTestScene), 1);
  EXPECT_EQ(GetGadgetText(GadgetCameraStatus), u"No picture yet: click Choose Picture... first.");

  const fs::path folder = fs::temp_directory_path() / "tavrino_camera_picture";
  fs::create_directories(folder);
  Image blue = MakeImage(4, 2, 0x0000FF);
  ASSERT_TRUE(WriteBmpFile((folder / "blue.bmp").string(), blue));
  {
    std::ofstream((folder / "bad.png").string()) << "not a picture";
  }
  SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
  QueueRequesterAnswer({RequesterKind::OpenFile, false, Utf8ToText((folder / "bad.png").string())});
  Click(GadgetCameraChoose);
  EXPECT_EQ(CameraState.PictureMode, 0);
  QueueRequesterAnswer({RequesterKind::OpenFile, false, Utf8ToText((folder / "blue.bmp").string())});
  Click(GadgetCameraChoose);
  SetMessageDialogPolicy({});
  EXPECT_EQ(CameraState.PictureMode, 1);
  EXPECT_EQ(GetGadgetState(GadgetCameraPicture), 1);
  // The picture fills the frame; the red box stays on top.
  const Image frame = Frame(160, 120);
  EXPECT_EQ(ImagePixel(frame, 0, 0), 0x0000FFu);
  EXPECT_EQ(ImagePixel(frame, 159, 119), 0x0000FFu);
  EXPECT_EQ(ImagePixel(frame, 40, 52), 0xDC1E1Eu);
  EXPECT_EQ(ImagePixel(GetGadgetImage(GadgetCameraCanvas), 0, 0), 0x0000FFu);
  Click(GadgetCameraTestScene);
  EXPECT_EQ(CameraState.PictureMode, 0);
  fs::remove_all(folder);
}

TEST_F(Camera, JpegFileOfTheChosenSize) {
  const fs::path folder = fs::temp_directory_path() / "tavrino_camera_jpeg";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const Text savedRoot = DriveARoot;
  DriveARoot = Utf8ToText(folder.string() + "/");
  IsRp2350Board = 1;
  ASSERT_EQ(Exec(u"CAMERA OPEN OV2640, GP0, GP1, GP2, GP3, GP4, GP8"), u"");
  EXPECT_EQ(Exec(u"CAMERA CAPTURE JPEG \"shot\", XGA, HIGH"), u"");
  std::ifstream in((folder / "shot.jpg").string(), std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image picture;
  ASSERT_TRUE(DecodeJpeg(reinterpret_cast<const unsigned char*>(data.data()), data.size(), picture));
  EXPECT_EQ(picture.Width, 1024);
  EXPECT_EQ(picture.Height, 768);
  // The sky's top left, near its colour after compression.
  const uint32_t sky = ImagePixel(picture, 2, 2);
  EXPECT_NEAR(int(sky >> 16), 0x5A, 6);
  EXPECT_NEAR(int(sky & 255), 0xEB, 6);
  // A name climbing out of the drive stays at its root.
  EXPECT_EQ(Exec(u"CAMERA CAPTURE JPEG \"../../x\""), u"");
  EXPECT_TRUE(fs::exists(folder / "x.jpg"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "x.jpg"));
  DriveARoot = savedRoot;
  fs::remove_all(folder);
}
