// The Camera window (24): what the simulated camera sees, the scene or a chosen picture,
// and the red box the user drags (or lets move) to make movement for CAMERA CHANGE.
#include <algorithm>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "display/images.h"
#include "hardware/camera.h"
#include "hardware/hardware.h"
#include "platform/image/pictures.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

constexpr int kCanvasWidth = 320, kCanvasHeight = 240;

// The constant exists only so that its initialiser runs at program start, which puts the reset and
// show procedures in place without any call from elsewhere.
const bool kHooksRegistered = [] {
  HardwareHooks.ResetCamera = ResetCamera;
  ModuleShowProcedure[ModuleCamera] = ShowCameraWindow;
  return true;
}();

// Opens the window hidden and fills it with its gadgets; ShowCameraWindow reveals it afterwards.
// False means the window could not be opened and no gadget was made.
bool BuildCameraWindow() {
  const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox | WindowInvisible |
                         WindowParentCentered;
  if (OpenWindow(WindowCamera, 0, 0, 340, 360, u"Tavrino - Camera", flags,
                 WindowExists(WindowMain) ? WindowMain : -1) < 0)
    return false;
  const GadgetParent into(WindowCamera);
  CreateGadget(GadgetKind::Canvas, GadgetCameraCanvas, into, 10, 10, kCanvasWidth, kCanvasHeight);
  SetGadgetToolTip(GadgetCameraCanvas,
                   u"What the camera sees: drag the red box to make movement for CAMERA CHANGE");
  CreateGadget(GadgetKind::Option, GadgetCameraTestScene, into, 10, 258, 100, 22, u"Test scene");
  CreateGadget(GadgetKind::Option, GadgetCameraPicture, into, 112, 258, 80, 22, u"Picture");
  CreateGadget(GadgetKind::Button, GadgetCameraChoose, into, 196, 256, 134, 26,
               u"Choose Picture...");
  CreateGadget(GadgetKind::CheckBox, GadgetCameraMoveBox, into, 10, 286, 320, 22,
               u"Move the box by itself");
  CreateGadget(GadgetKind::Label, GadgetCameraStatus, into, 10, 312, 320, 40);
  // The gadgets start from CameraState, not from fixed defaults, because the record outlives the
  // window and may already hold a chosen mode.
  SetGadgetState(GadgetCameraTestScene, CameraState.PictureMode ? 0 : 1);
  SetGadgetState(GadgetCameraPicture, CameraState.PictureMode ? 1 : 0);
  SetGadgetState(GadgetCameraMoveBox, CameraState.MoveBoxByItself);
  return true;
}

// The current frame stretched over the canvas.
void DrawCameraCanvas() {
  // RenderCameraImage has to succeed first: it draws the current scene into runtime image 4, which
  // is then read back below.
  if (!GadgetExists(GadgetCameraCanvas) || !RenderCameraImage()) return;
  const Image* frame = FindImage(4);
  if (!frame || frame->Width < 1 || frame->Height < 1) return;
  Image shown = MakeImage(kCanvasWidth, kCanvasHeight);
  for (int y = 0; y < kCanvasHeight; ++y) {
    // Nearest-pixel scaling in whole numbers: with a frame 120 high, canvas row 239 reads frame
    // row 239 * 120 / 240 = 119. As y stays below kCanvasHeight, the result stays below the
    // frame's height.
    const int sy = y * frame->Height / kCanvasHeight;
    for (int x = 0; x < kCanvasWidth; ++x)
      shown.Pixels[size_t(y) * kCanvasWidth + size_t(x)] =
          frame->Pixels[size_t(sy) * size_t(frame->Width) + size_t(x * frame->Width / kCanvasWidth)];
  }
  SetGadgetImage(GadgetCameraCanvas, shown);
  // Stamped only after a completed draw, so RefreshCameraWindow counts its 100 ms from the last
  // repaint, including those made by dragging or by a gadget.
  CameraState.LastRefreshMs = NowMs();
}

void SetPictureOptions() {
  SetGadgetState(GadgetCameraTestScene, CameraState.PictureMode ? 0 : 1);
  SetGadgetState(GadgetCameraPicture, CameraState.PictureMode ? 1 : 0);
}

void ChoosePicture() {
  const Text path = OpenFileRequester(
      u"Camera picture", CameraState.PicturePath,
      u"Pictures (*.jpg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|All files (*.*)|*.*");
  // An empty path leaves the picture, its path and the mode as they were.
  if (path.empty()) return;
  // Stored before the file is read, so the next requester is given this path even when reading
  // fails.
  CameraState.PicturePath = path;
  Picture picture;
  if (!ReadPictureFile(TextToUtf8(path), picture)) {
    Host.MessageDialog(u"Camera", u"Tavrino cannot read that picture (use JPG, PNG or BMP).",
                       MessageIconWarning);
    return;
  }
  // Picture and mode change together, and only after a successful read; a failed one keeps the
  // earlier picture in use.
  CameraState.Picture = std::move(picture.image);
  CameraState.PictureMode = 1;
}

} // namespace

// Turns the mouse position into the box's share of the free room. The box counts as 1/6 of the
// width and 1/5 of the height, so half a box (1/12 and 0.1) is taken off and the rest divided by
// the room left (5/6 and 0.8). On a 320 x 240 canvas, mx 160 gives BoxX 0.5 and my 60 gives BoxY
// 0.1875. Clamping holds the box inside the picture near the edges.
void DragCameraBox(int mx, int my, int cw, int ch) {
  if (cw < 1 || ch < 1) return;
  CameraState.BoxX = std::clamp((double(mx) / cw - 1.0 / 12) / (5.0 / 6), 0.0, 1.0);
  CameraState.BoxY = std::clamp((double(my) / ch - 0.1) / 0.8, 0.0, 1.0);
  DrawCameraCanvas();
}

void RefreshCameraStatus() {
  if (!GadgetExists(GadgetCameraStatus)) return;
  const CameraRecord& c = CameraState;
  Text status;
  if (c.Open) {
    status = c.Sensor + u" open, " + DecimalText(c.Width) + u" x " + DecimalText(c.Height);
    if (c.TestPattern == 2) status += u", colour bars (CAMERA TEST 2)";
  } else {
    status = u"Camera closed (CAMERA OPEN starts it)";
  }
  SetGadgetText(GadgetCameraStatus, status + u". Drag the red box to make movement.");
}

void ShowCameraWindow(int show) {
  if (!show) {
    if (WindowExists(WindowCamera)) HideWindow(WindowCamera, true);
    Host.UpdateMenuChecks();
    return;
  }
  // A window that cannot be built ends the call before anything touches its gadgets.
  if (!WindowExists(WindowCamera) && !BuildCameraWindow()) return;
  if (GetWindowState(WindowCamera) == WindowState::Minimized)
    SetWindowState(WindowCamera, WindowState::Normal);
  HideWindow(WindowCamera, false, false);
  RefreshCameraStatus();
  DrawCameraCanvas();
  Host.UpdateMenuChecks();
}

void RefreshCameraWindow() {
  if (!WindowExists(WindowCamera) || !IsWindowVisible(WindowCamera)) return;
  if (NowMs() - CameraState.LastRefreshMs < 100) return;
  DrawCameraCanvas();
}

int HandleCameraWindowEvent(const WindowEvent& event) {
  CameraRecord& c = CameraState;
  // Focus changes reach the same gadgets as clicks do; without this test, merely moving the focus
  // to an option would switch the mode or open the file requester.
  const bool focus = event.Type == EventType::Focus || event.Type == EventType::LostFocus;
  switch (event.Gadget) {
  case GadgetCameraCanvas:
    if (event.Type == EventType::LeftButtonDown) {
      c.Dragging = 1;
      DragCameraBox(event.X, event.Y, kCanvasWidth, kCanvasHeight);
    } else if (event.Type == EventType::MouseMove && c.Dragging) {
      DragCameraBox(event.X, event.Y, kCanvasWidth, kCanvasHeight);
    } else if (event.Type == EventType::LeftButtonUp || event.Type == EventType::MouseLeave) {
      // Leaving the canvas ends the drag like a release, so the box does not follow a mouse that
      // comes back without a new press.
      c.Dragging = 0;
    }
    return 1;
  case GadgetCameraTestScene:
    if (focus) return 1;
    c.PictureMode = 0;
    break;
  case GadgetCameraPicture:
    if (focus) return 1;
    if (c.Picture.Width > 0) {
      c.PictureMode = 1;
    } else {
      // With no picture loaded the choice falls back to the test scene, and the option marks are
      // set back to match.
      c.PictureMode = 0;
      SetPictureOptions();
      SetGadgetText(GadgetCameraStatus, u"No picture yet: click Choose Picture... first.");
      DrawCameraCanvas();
      // Returns here because the shared ending calls RefreshCameraStatus, which would overwrite
      // the hint just shown.
      return 1;
    }
    break;
  case GadgetCameraChoose:
    if (focus) return 1;
    ChoosePicture();
    // Runs whether or not a picture was loaded, so the marks follow PictureMode in either case.
    SetPictureOptions();
    break;
  case GadgetCameraMoveBox:
    if (focus) return 1;
    c.MoveBoxByItself = GetGadgetState(GadgetCameraMoveBox) ? 1 : 0;
    break;
  default:
    return 0;
  }
  RefreshCameraStatus();
  DrawCameraCanvas();
  return 1;
}

} // namespace tav
