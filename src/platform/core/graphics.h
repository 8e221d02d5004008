// The pixel graphics service the demo draws with: starting and leaving graphics, the screen's
// extent, clearing, plotting one pixel, status codes and their message texts, under the names the
// demo calls them by. Adapters live behind it.
#pragma once

#include <cstdint>
#include <string_view>

// Status codes returned by GraphResult.
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNoInitGraph = -1;
inline constexpr std::int16_t grNotDetected = -2;
inline constexpr std::int16_t grFileNotFound = -3;
inline constexpr std::int16_t grInvalidDriver = -4;
inline constexpr std::int16_t grNoLoadMem = -5;
inline constexpr std::int16_t grNoScanMem = -6;
inline constexpr std::int16_t grNoFloodMem = -7;
inline constexpr std::int16_t grFontNotFound = -8;
inline constexpr std::int16_t grNoFontMem = -9;
inline constexpr std::int16_t grInvalidMode = -10;
inline constexpr std::int16_t grError = -11;
inline constexpr std::int16_t grIOerror = -12;
inline constexpr std::int16_t grInvalidFont = -13;
inline constexpr std::int16_t grInvalidFontNum = -14;
inline constexpr std::int16_t grInvalidVersion = -18;

// Driver and mode numbers for InitGraph: autodetection, and the two cards that can be found.
inline constexpr std::int16_t Detect = 0;
inline constexpr std::int16_t EGA = 3;
inline constexpr std::int16_t EGAHi = 1;
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;

// Called by the program's entry point once, right after StartConsole and before InitGraph.
// Reads the GLOBE_* settings and prepares the service's state; no graphics mode is set yet.
// A malformed setting is reported on standard error and ends the process with status 2.
void StartGraphics();

// Called by the start-up code once. GraphDriver = Detect finds the card (GLOBE_CARD) and takes
// its high-resolution mode, shown by the first adapter that finds a screen; on return
// GraphDriver and GraphMode hold what was chosen. The driver path is accepted
// for compatibility and not used: no adapter loads files. Success sets status grOk; failure
// leaves the text screen untouched and sets a nonzero status.
void InitGraph(std::int16_t& GraphDriver, std::int16_t& GraphMode, std::string_view PathToDriver);

// Returns the status of the last graphics operation and resets it to grOk.
std::int16_t GraphResult();

// The fixed text for a status code. The view stays valid until the next call.
std::string_view GraphErrorMsg(std::int16_t ErrorCode);

// Largest x and largest y on the running screen.
std::int16_t GetMaxX();
std::int16_t GetMaxY();

// Called once per frame by the frame loop, right before drawing: the whole screen to colour 0.
// This is also where the service sees one frame end and the next begin.
void ClearDevice();

// Called 3,600 times per frame by the renderer. Pixels outside the screen are dropped silently.
void PutPixel(std::int16_t X, std::int16_t Y, std::uint16_t Pixel);

// Called by the frame loop after Esc. Leaves graphics; with graphics off it only sets
// status grNoInitGraph.
void CloseGraph();
