// The program's entry point and frame loop: start the platform, start graphics, then generate,
// tilt, clear, draw and poll one key per frame until Esc. Nothing calls it but the C++ run-time.
#include <cstdint>

#include "globe.h"
#include "platform/core/console.h"
#include "platform/core/graphics.h"
#include "renderer.h"
#include "startup.h"
#include "tilt.h"

// Tilt angle of the next frame; counts up by one per frame and wraps at 65536, never mod 360.
std::uint16_t FrameAngle;
// The last character read; keeps its value through frames that read nothing.
unsigned char LastKey;

namespace {
constexpr unsigned char Esc = 27;
}

int main() {
    StartConsole();
    StartGraphics();
    InitGraphics();
    ComputeCenter();
    FrameAngle = 0;
    GenerateGlobe();  // only advances the counters: frame 0 shows the generator's second call
    do {
        GenerateGlobe();
        TiltGlobe(FrameAngle);
        FrameAngle = static_cast<std::uint16_t>(FrameAngle + 1);
        ClearDevice();
        DrawGlobe();
        if (KeyWaiting()) LastKey = NextKey();
    } while (LastKey != Esc);
    CloseGraph();
    Halt(0);
}
