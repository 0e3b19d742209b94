// The one list of Tavrino's fixed numbers: windows, gadgets, menus and their item ids,
// toolbars, timers, runtime images and fonts. Every folder that addresses a window or a
// control uses these names; the dispatcher routes by them alone.
//
// Rules the numbers follow:
// - windows are 0 to 32; the message dialog's window number is chosen by the toolkit;
// - gadget numbers are unique across all windows, so a gadget event needs no window;
// - menu items, pop-up menu items, toolbar buttons and keyboard shortcuts share one id
//   space (100 to 239, boards 500 + index, 620 to 662), apart from the gadget numbers:
//   the same number may name a menu id and an unrelated gadget (menu 114 Clear and
//   gadget 114 Run are told apart by the kind of event).
// Numbers are never changed once given; new ones are added.
#pragma once

namespace tav {

// ---------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------
inline constexpr int WindowMain = 0;              // "Tavrino (Ver 1.2a)"
inline constexpr int WindowConsole = 1;           // "Tavrino - Console"
inline constexpr int WindowCode = 2;              // "Tavrino - Code" (built, never shown)
inline constexpr int WindowFindReplace = 3;       // "Find/Replace"
inline constexpr int WindowSerialTerminal = 4;    // "Tavrino - Serial Terminal"
inline constexpr int WindowI2cDevices = 5;        // "Tavrino - I2C Devices"
inline constexpr int WindowServos = 6;            // "Tavrino - Servos"
inline constexpr int WindowWs2812 = 7;            // "Tavrino - WS2812 LEDs"
inline constexpr int WindowKeypad = 8;            // "Tavrino - Keypad"
inline constexpr int WindowPulseDistance = 9;     // "Tavrino - Pulse / Distance"
inline constexpr int WindowPicoDevice = 10;       // "Tavrino - Pico Device"
inline constexpr int WindowAutosave = 11;         // "Tavrino - AUTOSAVE"
inline constexpr int WindowDs18b20 = 12;          // "Tavrino - DS18B20 Temperature"
inline constexpr int WindowIrRemote = 13;         // "Tavrino - IR Remote"
inline constexpr int WindowWifiSim = 14;          // "Tavrino - WiFi Sim"
inline constexpr int WindowDisplay = 15;          // "Tavrino - Display"
inline constexpr int WindowNetworkMessages = 16;  // "Tavrino - Network Messages"
inline constexpr int WindowWebBrowser = 17;       // "Tavrino - Web Browser"
inline constexpr int WindowDeploy = 18;           // "Tavrino - Check and Deploy to Pico"
inline constexpr int WindowWhatWorks = 19;        // "Tavrino - What works"
inline constexpr int WindowCharacterLcd = 20;     // "Tavrino - Character LCD"
inline constexpr int WindowWii = 21;              // "Tavrino - Wii controller"
inline constexpr int WindowI2cMaster = 22;        // "Tavrino - I2C master (for I2C SLAVE)"
inline constexpr int WindowCodeAppearance = 23;   // "Tavrino - Code Appearance"
inline constexpr int WindowCamera = 24;           // "Tavrino - Camera"
inline constexpr int WindowPicoPicture = 25;      // "Tavrino - Pico" (board picture pop-out)
inline constexpr int WindowCommand = 26;          // "Tavrino - Command and Breakpoints"
inline constexpr int WindowGps = 27;              // "Tavrino - GPS"
inline constexpr int WindowGamepad = 28;          // "Tavrino - USB gamepad"
inline constexpr int WindowColourPicker = 29;     // "Tavrino - Colour Picker"
inline constexpr int WindowCharacterMap = 30;     // "Tavrino - Character Map"
inline constexpr int WindowModules = 31;          // "Modules"
inline constexpr int WindowWatch = 32;            // "Tavrino - Watch"
inline constexpr int WindowCount = 33;

// ---------------------------------------------------------------------------------------
// Gadgets of the main window (0)
// ---------------------------------------------------------------------------------------
inline constexpr int GadgetEditorArea = 0;        // container: label 11, button 19, editor 13
inline constexpr int GadgetPinsPanel = 2;         // container: label 16, list 17
inline constexpr int GadgetVariablesPanel = 3;    // container: label 7, list 8
inline constexpr int GadgetCodeSplitter = 4;      // splitter: container 0 above, splitter 6 below
inline constexpr int GadgetPanelSplitter = 6;     // splitter, upright: container 2 | container 3
inline constexpr int GadgetVariablesLabel = 7;    // "Variables"
inline constexpr int GadgetVariablesList = 8;     // Name, Type, Value, Pin, Use, Scope
inline constexpr int GadgetProgramLabel = 11;     // "Program  (double-click a line number ...)"
inline constexpr int GadgetCodeEditor = 13;       // the program (Scintilla)
inline constexpr int GadgetPinsLabel = 16;        // "Pins in use"
inline constexpr int GadgetPinsList = 17;         // GP, Pin, Mode, Value
inline constexpr int GadgetPopOutButton = 19;     // "Pop Out ↗" (hidden)

// Board picture pop-out (25)
inline constexpr int GadgetPicturePanel = 1;      // container 0, 0, 528 x 572
inline constexpr int GadgetHardwareLabel = 9;     // "Hardware:"
inline constexpr int GadgetBoardButton = 10;      // the board name; opens pop-up menu 1
inline constexpr int GadgetPictureHint = 14;      // "(click an input's label to toggle it)"
inline constexpr int GadgetBoardPicture = 15;     // canvas: the board picture

// Console (1)
inline constexpr int GadgetConsoleOutput = 18;    // read-only editor, at most 2000 lines
inline constexpr int GadgetConsoleOnTop = 21;     // "Always On Top"
inline constexpr int GadgetConsoleInputLabel = 22; // "Input:" / "Send:"
inline constexpr int GadgetConsoleInput = 23;     // the input box
inline constexpr int GadgetConsoleMonitor = 24;   // "Monitor real-world device"
inline constexpr int GadgetConsoleWordWrap = 25;  // "Word Wrap"

// Detached code window (2)
inline constexpr int GadgetDockButton = 20;       // "Dock ↙"

// Command and Breakpoints (26); the Break On table has eight rows r = 0 to 7, each
// gadget of a row being its base + r, so the rows use 117 to 180.
inline constexpr int GadgetCommandPanel = 111;    // container 6, 6, 700 x 282
inline constexpr int GadgetCommandLabel = 112;    // "Command:"
inline constexpr int GadgetCommandBox = 113;      // editable combo with the history
inline constexpr int GadgetCommandRun = 114;      // "Run"
inline constexpr int GadgetBreakOnHeading = 115;  // "Set Conditional Breakpoints"
inline constexpr int GadgetBreakOnHeader = 116;   // canvas: the column titles
inline constexpr int BreakOnRowCount = 8;
inline constexpr int GadgetBreakVariableBase = 117;  // combo: the variable
inline constexpr int GadgetBreakValueBase = 125;     // field, read-only: current value
inline constexpr int GadgetBreakConditionBase = 133; // combo: Break On...
inline constexpr int GadgetBreakTargetBase = 141;    // field: the target
inline constexpr int GadgetBreakIndexBase = 149;     // field: an array row's element, empty for any
inline constexpr int GadgetBreakEnableBase = 157;    // check box
inline constexpr int GadgetBreakClearBase = 165;     // button "×"
inline constexpr int GadgetBreakLampBase = 173;      // canvas 18 x 18
inline constexpr int GadgetBreakRowsFirst = 117;
inline constexpr int GadgetBreakRowsLast = 180;

// Find/Replace (3)
inline constexpr int GadgetFindLabel = 26;        // "Search for:"
inline constexpr int GadgetFindText = 27;         // editable combo
inline constexpr int GadgetReplaceText = 29;      // editable combo
inline constexpr int GadgetFindCaseSensitive = 30;
inline constexpr int GadgetFindWholeWords = 31;
inline constexpr int GadgetFindNextButton = 32;   // "Find Next" (default)
inline constexpr int GadgetFindPreviousButton = 33;
inline constexpr int GadgetReplaceButton = 34;
inline constexpr int GadgetReplaceAllButton = 35;
inline constexpr int GadgetFindCloseButton = 36;
inline constexpr int GadgetFindStatus = 37;
inline constexpr int GadgetReplaceWith = 38;      // check box "Replace with:"
inline constexpr int GadgetFindOptionsFrame = 39;
inline constexpr int GadgetFindInSelection = 40;
inline constexpr int GadgetFindSkipComments = 41;
inline constexpr int GadgetFindSkipStrings = 42;
inline constexpr int GadgetFindAutoWrap = 43;

// Serial Terminal (4)
inline constexpr int GadgetSerialLog = 44;        // read-only editor
inline constexpr int GadgetSerialPort = 45;       // combo "COM1", "COM2"
inline constexpr int GadgetSerialSendText = 46;
inline constexpr int GadgetSerialSend = 47;       // "Send" (default)
inline constexpr int GadgetSerialAddCr = 48;      // "Add CR"
inline constexpr int GadgetSerialClear = 49;
inline constexpr int GadgetSerialOnTop = 74;
inline constexpr int GadgetSerialFont = 75;       // "Font..."

// I2C Devices (5)
inline constexpr int GadgetI2cDeviceList = 50;
inline constexpr int GadgetI2cAdd = 51;           // "Add ▾" (pop-up menu 3)
inline constexpr int GadgetI2cRemove = 52;
inline constexpr int GadgetI2cDeviceInfo = 53;
inline constexpr int GadgetI2cTemperatureLabel = 54;
inline constexpr int GadgetI2cTemperature = 55;
inline constexpr int GadgetI2cSetTemperature = 56;
inline constexpr int GadgetI2cClockLabel = 57;
inline constexpr int GadgetI2cSetPcTime = 58;
inline constexpr int GadgetI2cInputBitBase = 59;  // "P0" to "P7": 59 to 66
inline constexpr int GadgetI2cInputsLabel = 67;
inline constexpr int GadgetI2cErase = 68;         // "Erase (all &&HFF)"
inline constexpr int GadgetI2cRegisterList = 69;
inline constexpr int GadgetI2cLogTraffic = 70;    // "Log bus traffic"
inline constexpr int GadgetI2cLogClear = 71;
inline constexpr int GadgetI2cBusLog = 72;
inline constexpr int GadgetI2cOnTop = 76;
inline constexpr int GadgetI2cLogFont = 77;       // "Log Font..."

// Servos (6), WS2812 LEDs (7)
inline constexpr int GadgetServoCanvas = 73;
inline constexpr int GadgetServosOnTop = 78;
inline constexpr int GadgetWs2812Canvas = 80;
inline constexpr int GadgetWs2812OnTop = 81;

// Keypad (8): keys 84 + k, row by row "1 2 3 A / 4 5 6 B / 7 8 9 C / * 0 # D"
inline constexpr int GadgetKeypadOnTop = 82;
inline constexpr int GadgetKeypadStatus = 83;
inline constexpr int GadgetKeypadKeyBase = 84;    // 84 to 99
inline constexpr int KeypadKeyCount = 16;

// Pulse / Distance (9)
inline constexpr int GadgetPulseOnTop = 100;
inline constexpr int GadgetDistanceLabel = 101;
inline constexpr int GadgetDistanceSlider = 102;  // 2 to 400 cm
inline constexpr int GadgetDistanceValue = 103;
inline constexpr int GadgetNoEcho = 104;
inline constexpr int GadgetPulseLabel = 105;
inline constexpr int GadgetPulseSlider = 106;     // 1 to 20000 µs
inline constexpr int GadgetPulseValue = 107;
inline constexpr int GadgetNoPulse = 108;
inline constexpr int GadgetPulseLastRead = 109;

// Pico Device (10)
inline constexpr int GadgetPicoDeviceOnTop = 181;
inline constexpr int GadgetPicoBoardInfo = 182;
inline constexpr int GadgetFlashSlotsLabel = 183;
inline constexpr int GadgetFlashSlotList = 184;
inline constexpr int GadgetSlotSave = 185;        // "Save Program Here"
inline constexpr int GadgetSlotLoad = 186;        // "Load Into Editor"
inline constexpr int GadgetSlotRun = 187;
inline constexpr int GadgetSlotErase = 188;
inline constexpr int GadgetLibraryLabel = 189;    // "Library: empty"
inline constexpr int GadgetLibraryList = 190;     // "List Library"
inline constexpr int GadgetLibraryDelete = 191;
inline constexpr int GadgetDriveALabel = 192;
inline constexpr int GadgetDriveAList = 193;
inline constexpr int GadgetDriveAFromPc = 194;
inline constexpr int GadgetDriveAToPc = 195;
inline constexpr int GadgetDriveADelete = 196;
inline constexpr int GadgetDriveAOpenFolder = 197;
inline constexpr int GadgetDriveARefresh = 198;
inline constexpr int GadgetPicoReset = 199;       // "Reset (power cycle)"
inline constexpr int GadgetPicoUpdateFirmware = 200;
inline constexpr int GadgetActivityLabel = 201;
inline constexpr int GadgetActivityLog = 202;     // at most 300 lines

// AUTOSAVE (11)
inline constexpr int GadgetAutosaveHint = 203;
inline constexpr int GadgetAutosaveText = 204;
inline constexpr int GadgetAutosaveSave = 205;    // "Save (F1)"
inline constexpr int GadgetAutosaveSaveRun = 206; // "Save and Run (F2)"
inline constexpr int GadgetAutosaveCancel = 207;  // "Cancel (Esc)"

// DS18B20 Temperature (12)
inline constexpr int GadgetDs18b20OnTop = 208;
inline constexpr int GadgetDs18b20Label = 209;
inline constexpr int GadgetDs18b20Slider = 210;   // -220 to 500 quarter degrees
inline constexpr int GadgetDs18b20Value = 211;
inline constexpr int GadgetNoDs18b20Sensor = 212;
inline constexpr int GadgetDs18b20LastReading = 213;

// IR Remote (13): keys 217 + k, seven rows of three
inline constexpr int GadgetIrOnTop = 214;
inline constexpr int GadgetIrDeviceLabel = 215;
inline constexpr int GadgetIrDeviceCode = 216;
inline constexpr int GadgetIrKeyBase = 217;       // 217 to 237
inline constexpr int IrKeyCount = 21;
inline constexpr int GadgetIrLoopBack = 238;
inline constexpr int GadgetIrStatus = 239;
inline constexpr int GadgetIrLog = 240;

// WiFi Sim (14)
inline constexpr int GadgetWifiOnTop = 241;
inline constexpr int GadgetWifiNetworksFrame = 242;
inline constexpr int GadgetWifiNetworkList = 243;
inline constexpr int GadgetWifiNameLabel = 244;
inline constexpr int GadgetWifiName = 245;
inline constexpr int GadgetWifiPasswordLabel = 246;
inline constexpr int GadgetWifiPassword = 247;
inline constexpr int GadgetWifiChannelLabel = 248;
inline constexpr int GadgetWifiChannel = 249;
inline constexpr int GadgetWifiSecurity = 250;
inline constexpr int GadgetWifiAddUpdate = 251;
inline constexpr int GadgetWifiRemove = 252;
inline constexpr int GadgetWifiConnectionFrame = 253;
inline constexpr int GadgetWifiStatus = 254;
inline constexpr int GadgetWifiConnect = 255;
inline constexpr int GadgetWifiDrop = 256;
inline constexpr int GadgetWifiIpLabel = 257;
inline constexpr int GadgetWifiIp = 258;
inline constexpr int GadgetWifiGatewayLabel = 259;
inline constexpr int GadgetWifiGateway = 260;
inline constexpr int GadgetWifiSignalLabel = 261;
inline constexpr int GadgetWifiSignal = 262;      // 0 to 65 = -95 to -30 dBm
inline constexpr int GadgetWifiSignalValue = 263;
inline constexpr int GadgetWifiConditionsFrame = 264;
inline constexpr int GadgetWifiLatencyLabel = 265;
inline constexpr int GadgetWifiLatency = 266;     // 0 to 2000 ms
inline constexpr int GadgetWifiLatencyValue = 267;
inline constexpr int GadgetWifiLossLabel = 268;
inline constexpr int GadgetWifiLoss = 269;        // 0 to 100 %
inline constexpr int GadgetWifiLossValue = 270;
inline constexpr int GadgetWifiNtpLabel = 271;
inline constexpr int GadgetWifiNtpTime = 272;
inline constexpr int GadgetWifiNtpHint = 273;
inline constexpr int GadgetWifiActivity = 274;
inline constexpr int GadgetWifiWebBrowser = 275;  // "Web Browser..."
inline constexpr int GadgetWifiMessages = 276;    // "Messages..."

// Display (15)
inline constexpr int GadgetDisplayPanelLabel = 277;
inline constexpr int GadgetDisplayPanel = 278;    // "(none)" and the panel names
inline constexpr int GadgetDisplayOrientation = 279;
inline constexpr int GadgetDisplayInfo = 280;
inline constexpr int GadgetDisplayImage = 281;
inline constexpr int GadgetDisplayCsLabel = 412;  // "Panels' CS pins"
inline constexpr int GadgetDisplayCsPins = 413;
inline constexpr int GadgetDisplayCsSet = 414;

// Network Messages (16)
inline constexpr int GadgetMqttFrame = 282;
inline constexpr int GadgetMqttStatus = 283;
inline constexpr int GadgetMqttTopicLabel = 284;
inline constexpr int GadgetMqttTopic = 285;
inline constexpr int GadgetMqttMessageLabel = 286;
inline constexpr int GadgetMqttMessage = 287;
inline constexpr int GadgetMqttSend = 288;
inline constexpr int GadgetUdpFrame = 289;
inline constexpr int GadgetUdpFromLabel = 290;
inline constexpr int GadgetUdpFrom = 291;
inline constexpr int GadgetUdpPacketLabel = 292;
inline constexpr int GadgetUdpPacket = 293;
inline constexpr int GadgetUdpSend = 294;
inline constexpr int GadgetTcpReplyFrame = 295;
inline constexpr int GadgetTcpReply = 296;
inline constexpr int GadgetNetworkLogLabel = 297;
inline constexpr int GadgetNetworkLog = 298;
inline constexpr int GadgetNetworkSaveLog = 299;
inline constexpr int GadgetNetworkReplay = 300;
inline constexpr int GadgetNetworkStopReplay = 301;

// Web Browser (17)
inline constexpr int GadgetBrowserHost = 302;     // "http://" + WifiIp
inline constexpr int GadgetBrowserAddress = 303;
inline constexpr int GadgetBrowserGo = 304;
inline constexpr int GadgetBrowserHint = 305;
inline constexpr int GadgetBrowserTabs = 306;
inline constexpr int GadgetBrowserView = 307;     // web view
inline constexpr int GadgetBrowserExchange = 308; // "Request and reply"

// Check and Deploy (18)
inline constexpr int GadgetDeployPortLabel = 309;
inline constexpr int GadgetDeployPort = 310;
inline constexpr int GadgetDeployRefresh = 311;
inline constexpr int GadgetDeployMethodLabel = 312;
inline constexpr int GadgetDeployMethod = 313;
inline constexpr int GadgetDeployBoardText = 314;
inline constexpr int GadgetDeployVerify = 315;
inline constexpr int GadgetDeployRun = 316;
inline constexpr int GadgetDeploySaveLabel = 317;
inline constexpr int GadgetDeploySaveTo = 318;
inline constexpr int GadgetDeploySteps = 319;
inline constexpr int GadgetDeployLogLabel = 320;
inline constexpr int GadgetDeployLog = 321;
inline constexpr int GadgetDeployStart = 322;     // "Check and Deploy"
inline constexpr int GadgetDeployCancel = 323;
inline constexpr int GadgetDeployCopyLog = 324;
inline constexpr int GadgetDeployClose = 325;
inline constexpr int GadgetDeployFirmwareText = 326;
inline constexpr int GadgetDeployLibrary = 327;
inline constexpr int GadgetDeployCrunch = 328;
inline constexpr int GadgetDeployOptionList = 329;

// What works (19)
inline constexpr int GadgetWhatWorksText = 79;

// Character LCD (20)
inline constexpr int GadgetLcdCanvas = 330;

// Wii controller (21)
inline constexpr int GadgetWiiHelp = 331;
inline constexpr int GadgetWiiAxisLabelBase = 332;  // 332 to 337
inline constexpr int GadgetWiiAxisSliderBase = 338; // 338 to 343, 0 to 1023
inline constexpr int GadgetWiiButtonFirst = 344;    // toggle buttons 344 to 358
inline constexpr int GadgetWiiButtonLast = 358;

// I2C master (22)
inline constexpr int GadgetI2cMasterLabel = 359;
inline constexpr int GadgetI2cMasterWriteData = 360;
inline constexpr int GadgetI2cMasterWrite = 361;
inline constexpr int GadgetI2cMasterReadCount = 362;
inline constexpr int GadgetI2cMasterRead = 363;
inline constexpr int GadgetI2cMasterList = 364;

// Code Appearance (23)
inline constexpr int GadgetAppearanceKinds = 365;
inline constexpr int GadgetAppearanceKindLabel = 366;
inline constexpr int GadgetAppearanceTextColour = 367;
inline constexpr int GadgetAppearanceTextSwatch = 368;
inline constexpr int GadgetAppearanceBackColour = 369;
inline constexpr int GadgetAppearanceBackSwatch = 370;
inline constexpr int GadgetAppearanceBold = 371;
inline constexpr int GadgetAppearanceItalic = 372;
inline constexpr int GadgetAppearanceCapitalsLabel = 373;
inline constexpr int GadgetAppearanceCapitals = 374;
inline constexpr int GadgetAppearanceFontLabel = 375;
inline constexpr int GadgetAppearanceFontName = 376;
inline constexpr int GadgetAppearanceChooseFont = 377;
inline constexpr int GadgetAppearanceUseCodeFont = 378;
inline constexpr int GadgetAppearanceCodeFont = 379;
inline constexpr int GadgetAppearanceReadyLabel = 380;
inline constexpr int GadgetAppearanceLight = 381;
inline constexpr int GadgetAppearanceDark = 382;
inline constexpr int GadgetAppearancePreview = 383;
inline constexpr int GadgetAppearanceDefaults = 384;
inline constexpr int GadgetAppearanceOk = 385;
inline constexpr int GadgetAppearanceCancel = 386;
inline constexpr int GadgetAppearanceApply = 387;
inline constexpr int GadgetAppearanceHover = 388;
inline constexpr int GadgetAppearanceHoverDelay = 389; // spin 100 to 3000
inline constexpr int GadgetAppearanceHoverLabel = 390;

// Camera (24)
inline constexpr int GadgetCameraCanvas = 391;
inline constexpr int GadgetCameraTestScene = 392;
inline constexpr int GadgetCameraPicture = 393;
inline constexpr int GadgetCameraChoose = 394;
inline constexpr int GadgetCameraMoveBox = 395;
inline constexpr int GadgetCameraStatus = 396;

// GPS (27)
inline constexpr int GadgetGpsLatitude = 397;
inline constexpr int GadgetGpsLongitude = 398;
inline constexpr int GadgetGpsAltitude = 399;
inline constexpr int GadgetGpsSpeed = 400;
inline constexpr int GadgetGpsTrack = 401;
inline constexpr int GadgetGpsSatellites = 402;   // spin 0 to 24
inline constexpr int GadgetGpsFix = 403;
inline constexpr int GadgetGpsMoving = 404;
inline constexpr int GadgetGpsSet = 405;
inline constexpr int GadgetGpsStatus = 406;

// USB gamepad (28)
inline constexpr int GadgetGamepadHelp = 407;
inline constexpr int GadgetGamepadChannel = 408;
inline constexpr int GadgetGamepadType = 409;
inline constexpr int GadgetGamepadTypeLabel = 410;
inline constexpr int GadgetGamepadPlugged = 411;
inline constexpr int GadgetGamepadAxisLabelBase = 436;  // 436 to 441
inline constexpr int GadgetGamepadAxisSliderBase = 442; // 442 to 447, 0 to 255
inline constexpr int GadgetGamepadButtonFirst = 448;    // toggle buttons 448 to 463
inline constexpr int GadgetGamepadButtonLast = 463;

// Colour Picker (29)
inline constexpr int GadgetPickerRed = 415;       // sliders 0 to 255
inline constexpr int GadgetPickerGreen = 416;
inline constexpr int GadgetPickerBlue = 417;
inline constexpr int GadgetPickerRedLabel = 418;
inline constexpr int GadgetPickerGreenLabel = 419;
inline constexpr int GadgetPickerBlueLabel = 420;
inline constexpr int GadgetPickerSwatch = 421;
inline constexpr int GadgetPickerPick = 422;      // "Pick..."
inline constexpr int GadgetPickerFieldBase = 423; // read-only fields 423 to 425
inline constexpr int GadgetPickerCopyBase = 426;  // buttons 426 to 428

// Character Map (30)
inline constexpr int GadgetCharMapFontLabel = 429;
inline constexpr int GadgetCharMapFont = 430;
inline constexpr int GadgetCharMapCanvas = 431;
inline constexpr int GadgetCharMapInfo = 432;
inline constexpr int GadgetCharMapButtonBase = 433; // buttons 433 to 435

// Modules (31): box 464 + module for modules 1 to 12
inline constexpr int GadgetModuleBoxBase = 464;
inline constexpr int GadgetModulesLine = 477;
inline constexpr int GadgetModulesUse = 478;      // "USE SELECTED"

// Watch (32)
inline constexpr int GadgetWatchExpression = 479;
inline constexpr int GadgetWatchAdd = 480;
inline constexpr int GadgetWatchRemove = 481;
inline constexpr int GadgetWatchList = 482;

// ---------------------------------------------------------------------------------------
// Menus, toolbars, timers, images, fonts
// ---------------------------------------------------------------------------------------
inline constexpr int MenuBarMain = 0;             // the menu bar of window 0
inline constexpr int PopupBoardList = 1;          // built by the board list
inline constexpr int PopupEditor = 2;             // the code editor's context menu
inline constexpr int PopupI2cDeviceTypes = 3;     // the I2C Devices window's Add button
inline constexpr int PopupConsoleColours = 4;     // the console's Colours button

inline constexpr int ToolbarMain = 0;             // on window 0
inline constexpr int ToolbarConsole = 1;          // on window 1

inline constexpr int TimerFast = 1;               // on window 0, every 60 ms
inline constexpr int TimerSlow = 2;               // on window 0, every 300 ms
inline constexpr int TimerFastMs = 60;
inline constexpr int TimerSlowMs = 300;

inline constexpr int ImagePicoBoard = 0;          // the Pico's board picture
inline constexpr int ImagePicoWBoard = 1;         // the Pico W's board picture
inline constexpr int ImageDisplayPanel = 2;       // the display panel's picture
inline constexpr int ImageDisplayWindow = 3;      // the Display window's picture

inline constexpr int FontPinLabels = 1;           // the board picture's pin labels
inline constexpr int FontConsole = 2;
inline constexpr int FontSerialTerminal = 3;
inline constexpr int FontI2cBusLog = 4;
inline constexpr int FontCharacterLcd = 5;

// ---------------------------------------------------------------------------------------
// Menu item, toolbar button and shortcut ids (one id space)
// ---------------------------------------------------------------------------------------
inline constexpr int MenuIdNew = 100;             // File > New, Ctrl+N, toolbar
inline constexpr int MenuIdOpen = 101;            // File > Open..., Ctrl+O, toolbar
inline constexpr int MenuIdSave = 102;            // File > Save, Ctrl+S, toolbar
inline constexpr int MenuIdSaveAs = 103;
inline constexpr int MenuIdCloseFile = 104;       // Ctrl+W
inline constexpr int MenuIdExit = 105;
inline constexpr int MenuIdViewConsole = 106;     // Ctrl+K
inline constexpr int MenuIdRun = 107;             // F5, toolbar
inline constexpr int MenuIdPause = 108;           // F6, toolbar
inline constexpr int MenuIdBreak = 109;           // Esc, toolbar ("Continue" while paused)
inline constexpr int MenuIdStep = 110;            // F7, toolbar
inline constexpr int MenuIdStepOver = 111;        // F10, toolbar
inline constexpr int MenuIdStepF11 = 112;         // F11 (steps like F7)
inline constexpr int MenuIdTrace = 113;           // F8, toolbar toggle
inline constexpr int MenuIdConsoleClear = 114;    // console toolbar
inline constexpr int MenuIdConsoleCopyAll = 115;  // console toolbar
inline constexpr int MenuIdConsoleCopySelected = 116; // console toolbar
inline constexpr int MenuIdViewPins = 117;
inline constexpr int MenuIdViewVariables = 118;
inline constexpr int MenuIdCodeFont = 119;
inline constexpr int MenuIdWordWrap = 120;
inline constexpr int MenuIdCapitaliseKeywords = 121;
inline constexpr int MenuIdPinHoverTips = 122;
inline constexpr int MenuIdOpenUsedModules = 123;
inline constexpr int MenuIdMuteSound = 124;
inline constexpr int MenuIdCapitaliseNow = 125;
inline constexpr int MenuIdCodeAppearance = 126;
inline constexpr int MenuIdProjectLater = 127;    // disabled
inline constexpr int MenuIdViewDisplay = 128;
inline constexpr int MenuIdWindowDisplay = 129;
inline constexpr int MenuIdBrowserEnter = 130;    // Enter in window 17
inline constexpr int MenuIdRecentClear = 131;
inline constexpr int MenuIdRecentFirst = 132;     // Recent entries 132 to 141
inline constexpr int MenuIdRecentLast = 141;
inline constexpr int MenuIdBringPopOuts = 142;    // Ctrl+D
inline constexpr int MenuIdStop = 143;            // Shift+F5, toolbar
inline constexpr int MenuIdClearBreakpoint = 144;
inline constexpr int MenuIdClearAllBreakpoints = 145;
inline constexpr int MenuIdCommentSelected = 146;
inline constexpr int MenuIdUncommentSelected = 147;
inline constexpr int MenuIdConsoleEsc = 148;      // Esc in the console
inline constexpr int MenuIdConsoleCtrlC = 149;    // Ctrl+C in the console
inline constexpr int MenuIdCheck = 150;           // Ctrl+F7, toolbar
inline constexpr int MenuIdWindowMain = 151;
inline constexpr int MenuIdWindowConsole = 152;
inline constexpr int MenuIdConsoleEnter = 154;    // Enter in the console
inline constexpr int MenuIdSendCtrlC = 155;       // console toolbar "Ctrl+C"; monitor Ctrl+C
inline constexpr int MenuIdMonitorEsc = 156;
inline constexpr int MenuIdMonitorBackspace = 157;
inline constexpr int MenuIdMonitorUp = 158;
inline constexpr int MenuIdMonitorDown = 159;
inline constexpr int MenuIdMonitorLeft = 160;
inline constexpr int MenuIdMonitorRight = 161;
inline constexpr int MenuIdCut = 162;
inline constexpr int MenuIdCopy = 163;
inline constexpr int MenuIdPaste = 164;
inline constexpr int MenuIdSelectAll = 165;
inline constexpr int MenuIdUndo = 166;
inline constexpr int MenuIdRedo = 167;
inline constexpr int MenuIdFindReplace = 168;     // Ctrl+F
inline constexpr int MenuIdFindNext = 169;        // F3
inline constexpr int MenuIdFindPrevious = 170;    // Shift+F3
inline constexpr int MenuIdFindEnter = 171;       // Enter in window 3
inline constexpr int MenuIdFindEsc = 172;         // Esc in window 3
inline constexpr int MenuIdResetPinColours = 173;
inline constexpr int MenuIdViewSerialTerminal = 174;
inline constexpr int MenuIdWindowSerialTerminal = 175;
inline constexpr int MenuIdSerialEnter = 176;     // Enter in window 4
inline constexpr int MenuIdChooseDriveA = 177;
inline constexpr int MenuIdShowDriveA = 178;
inline constexpr int MenuIdConsoleFont = 179;     // console toolbar
inline constexpr int MenuIdViewI2cDevices = 180;
inline constexpr int MenuIdWindowI2cDevices = 181;
inline constexpr int MenuIdViewServos = 182;
inline constexpr int MenuIdWindowServos = 183;
inline constexpr int MenuIdViewWs2812 = 184;
inline constexpr int MenuIdWindowWs2812 = 185;
inline constexpr int MenuIdViewKeypad = 186;
inline constexpr int MenuIdWindowKeypad = 187;
inline constexpr int MenuIdViewPulseDistance = 188;
inline constexpr int MenuIdWindowPulseDistance = 189;
inline constexpr int MenuIdViewPicoDevice = 190;
inline constexpr int MenuIdWindowPicoDevice = 191;
inline constexpr int MenuIdViewDs18b20 = 192;
inline constexpr int MenuIdWindowDs18b20 = 193;
inline constexpr int MenuIdViewIrRemote = 194;
inline constexpr int MenuIdWindowIrRemote = 195;
inline constexpr int MenuIdViewWifiSim = 196;
inline constexpr int MenuIdWindowWifiSim = 197;
inline constexpr int MenuIdDeploy = 198;          // F2, toolbar
inline constexpr int MenuIdAutosaveSave = 199;    // F1 in window 11
inline constexpr int MenuIdAutosaveSaveRun = 200; // F2 in window 11
inline constexpr int MenuIdAutosaveCancel = 201;  // Esc in window 11
inline constexpr int MenuIdCommandEnter = 202;    // Enter in the command box
inline constexpr int MenuIdCommandUp = 203;
inline constexpr int MenuIdCommandDown = 204;
inline constexpr int MenuIdI2cEnter = 205;        // Enter in window 5
inline constexpr int MenuIdI2cAddDs3231 = 206;    // pop-up menu 3: 206 to 210
inline constexpr int MenuIdI2cAddLm75 = 207;
inline constexpr int MenuIdI2cAddPcf8574 = 208;
inline constexpr int MenuIdI2cAdd24c32 = 209;
inline constexpr int MenuIdI2cAddGeneric = 210;
inline constexpr int MenuIdAbout = 211;
inline constexpr int MenuIdWhatWorks = 212;
inline constexpr int MenuIdResetWindowLayout = 213;
inline constexpr int MenuIdConsoleSave = 214;     // console toolbar
inline constexpr int MenuIdConsoleColours = 215;  // console toolbar
inline constexpr int MenuIdConsoleTextColour = 216; // pop-up menu 4: 216 to 221
inline constexpr int MenuIdConsoleBackColour = 217;
inline constexpr int MenuIdConsoleGreenOnBlack = 218;
inline constexpr int MenuIdConsoleAmberOnBlack = 219;
inline constexpr int MenuIdConsoleBlackOnWhite = 220;
inline constexpr int MenuIdConsoleWhiteOnGrey = 221;
inline constexpr int MenuIdReload = 222;
inline constexpr int MenuIdAutoComplete = 223;
inline constexpr int MenuIdWindowCamera = 224;
inline constexpr int MenuIdWindowGps = 225;
inline constexpr int MenuIdGpsEnter = 226;        // Enter in window 27
inline constexpr int MenuIdWindowPicoPicture = 227;
inline constexpr int MenuIdWindowCommand = 228;
inline constexpr int MenuIdSkipLine = 229;        // Shift+F10
inline constexpr int MenuIdAutoClose = 230;
inline constexpr int MenuIdAutoIndent = 231;
inline constexpr int MenuIdSaveOnRun = 232;
inline constexpr int MenuIdBackups = 233;
inline constexpr int MenuIdVariableCase = 234;
inline constexpr int MenuIdBlockGuides = 235;
inline constexpr int MenuIdWindowWatch = 236;
inline constexpr int MenuIdWatchEnter = 237;      // Enter in window 32
inline constexpr int MenuIdAddWatch = 238;        // editor pop-up
inline constexpr int MenuIdLoadUf2 = 239;
inline constexpr int MenuIdBoardFirst = 500;      // board k is 500 + k
inline constexpr int MenuIdBoardLast = 563;
inline constexpr int MaxBoards = 64;
inline constexpr int MenuIdDriveARecentFirst = 620; // 620 to 627
inline constexpr int MenuIdDriveARecentLast = 627;
inline constexpr int MenuIdDriveANow = 630;       // disabled
inline constexpr int MenuIdDriveADefault = 631;
inline constexpr int MenuIdNewProject = 633;
inline constexpr int MenuIdOpenProject = 634;
inline constexpr int MenuIdCloseProject = 635;
inline constexpr int MenuIdProjectNow = 636;      // disabled
inline constexpr int MenuIdShowUnusedPinNames = 637;
inline constexpr int MenuIdSdCardInserted = 640;
inline constexpr int MenuIdShowDriveB = 641;
inline constexpr int MenuIdColourPicker = 642;
inline constexpr int MenuIdCharacterMap = 643;
inline constexpr int MenuIdFlashNuke = 644;
inline constexpr int MenuIdDriveBNow = 645;       // disabled
inline constexpr int MenuIdChooseDriveB = 646;
inline constexpr int MenuIdDriveBDefault = 647;
inline constexpr int MenuIdDriveBRecentFirst = 650; // 650 to 657
inline constexpr int MenuIdDriveBRecentLast = 657;
inline constexpr int MenuIdModules = 660;
inline constexpr int MenuIdModulesEnter = 661;    // Enter in window 31
inline constexpr int MenuIdModulesEsc = 662;      // Esc in window 31
inline constexpr int MenuIdAppearanceEsc = 663;   // Esc in window 23: as Cancel
inline constexpr int MenuIdWindowCharacterLcd = 664; // Window menu, while the LCD is in use
inline constexpr int MenuIdWindowWii = 665;          // Window menu, while a controller is open

// ---------------------------------------------------------------------------------------
// Tool-window index (1 to 10) and modules (1 to 12)
// ---------------------------------------------------------------------------------------
inline constexpr int ToolWindowCount = 10;
inline constexpr int ToolWindowNumbers[ToolWindowCount + 1] = {
    -1, WindowSerialTerminal, WindowI2cDevices, WindowServos, WindowWs2812, WindowKeypad,
    WindowPulseDistance, WindowPicoDevice, WindowDs18b20, WindowIrRemote, WindowWifiSim};
inline constexpr int ModuleOnTopGadgets[ToolWindowCount + 1] = {
    -1, GadgetSerialOnTop, GadgetI2cOnTop, GadgetServosOnTop, GadgetWs2812OnTop,
    GadgetKeypadOnTop, GadgetPulseOnTop, GadgetPicoDeviceOnTop, GadgetDs18b20OnTop,
    GadgetIrOnTop, GadgetWifiOnTop};

// The window of a tool-window index; 6 for any other index.
constexpr int ToolWindowNumber(int index) {
    return (index >= 1 && index <= ToolWindowCount) ? ToolWindowNumbers[index] : WindowServos;
}
// The Always On Top box of a tool-window index; 78 for any other index.
constexpr int ModuleOnTopGadget(int index) {
    return (index >= 1 && index <= ToolWindowCount) ? ModuleOnTopGadgets[index]
                                                    : GadgetServosOnTop;
}

inline constexpr int ModuleCount = 12;
inline constexpr int ModuleSerialTerminal = 1;
inline constexpr int ModuleI2cDevices = 2;
inline constexpr int ModuleServos = 3;
inline constexpr int ModuleWs2812 = 4;
inline constexpr int ModuleKeypad = 5;
inline constexpr int ModulePulseDistance = 6;
inline constexpr int ModuleDs18b20 = 7;
inline constexpr int ModuleIrRemote = 8;
inline constexpr int ModuleWifiSim = 9;
inline constexpr int ModuleDisplay = 10;
inline constexpr int ModuleCamera = 11;
inline constexpr int ModuleGps = 12;
inline constexpr int ModuleWindows[ModuleCount + 1] = {
    -1, WindowSerialTerminal, WindowI2cDevices, WindowServos, WindowWs2812, WindowKeypad,
    WindowPulseDistance, WindowDs18b20, WindowIrRemote, WindowWifiSim, WindowDisplay,
    WindowCamera, WindowGps};

} // namespace tav
