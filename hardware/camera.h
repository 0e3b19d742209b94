// The simulated camera (OV7670, or OV2640 / OV5640 on RP2350 boards): CAMERA captures the
// picture of the Camera window (24) onto the display or into a JPEG file, and CAMERA
// CHANGE measures how much of it moved since the last frame.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/ui/image.h"

namespace tav {

struct WindowEvent;

struct CameraRecord {
  int Open = 0;
  Text Sensor = u"OV7670";
  int Width = 160, Height = 120;
  int TestPattern = 0;                 // CAMERA TEST n; 2 shows colour bars
  std::vector<uint8_t> PreviousFrame;  // grey bytes of the last CAMERA CHANGE
  int HavePrevious = 0;
  std::map<int64_t, int64_t> Registers; // CAMERA REGISTER reg -> last data written
  double BoxX = 0.3, BoxY = 0.55;      // the red box, 0 to 1 of the free room
  double BoxVelocityX = 0.35, BoxVelocityY = 0.22; // units per second
  int MoveBoxByItself = 0;
  int Dragging = 0;
  int PictureMode = 0;                 // 1 the chosen picture, 0 the test scene
  Image Picture;                       // the chosen picture, empty when none
  Text PicturePath;                    // remembered until Tavrino ends
  int64_t LastBoxMoveMs = 0, LastRefreshMs = 0;
};
inline CameraRecord CameraState;

// CAMERA OPEN | CLOSE | CAPTURE | CHANGE | TEST | REGISTER ...
void CmdCamera(std::u16string_view arguments);
// Runtime image 4 made the camera's size with the current scene drawn in it; 0 when it
// cannot be made.
int RenderCameraImage();
// The scene (or colour bars, or the chosen picture) with the red box, at any size.
void DrawCameraScene(Image& image, int w, int h);
void MoveCameraBox();
// The box centred on the mouse at (mx, my) of a canvas cw x ch.
void DragCameraBox(int mx, int my, int cw, int ch);
void RefreshCameraStatus();
// Builds the window when missing, shows it and draws the picture (CAMERA OPEN and the
// Modules entry "Camera").
void ShowCameraWindow(int show = 1);
// The fast timer: repaints at most every 100 ms while the window is visible.
void RefreshCameraWindow();
// The window's gadgets: 1 when the event was one of theirs.
int HandleCameraWindowEvent(const WindowEvent& event);
// Around each run: closed, no test pattern, no previous frame, no registers.
void ResetCamera();

} // namespace tav
