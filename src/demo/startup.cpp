// InitGraphics and ComputeCenter; see startup.h. The report texts are code page 437.
// Called by the driver.
#include "startup.h"

#include "platform/core/console.h"
#include "platform/core/graphics.h"

std::int16_t DisplayDriver;
std::int16_t DisplayMode;
std::int16_t GraphStatus;
std::int16_t CenterX;
std::int16_t CenterY;

namespace {
constexpr const char* ReportPrefix = "Grafikus hiba: ";
constexpr const char* ReportEnd = "program kil\x82p";  // 0x82 is é in code page 437
}  // namespace

void InitGraphics() {
    DisplayDriver = Detect;
    InitGraph(DisplayDriver, DisplayMode, "");
    GraphStatus = GraphResult();
    if (GraphStatus == grOk) return;
    WriteText(ReportPrefix);
    WriteText(GraphErrorMsg(GraphStatus));
    WriteLineEnd();
    WriteText(ReportEnd);
    WriteLineEnd();
    Halt(0);
}

void ComputeCenter() {
    CenterX = static_cast<std::int16_t>(GetMaxX() / 2);
    CenterY = static_cast<std::int16_t>(GetMaxY() / 2);
}
