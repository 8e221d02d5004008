// Where there is no X11 (the Windows build): the X11 guards and questions do nothing, and nothing
// is drawn. Windows composes every window (DWM).
#include "platform/adapters/x11/connection.h"
#include "platform/adapters/x11/drawing.h"
#include "platform/adapters/x11/queries.h"

void WatchX11Connection() {}
void GuardX11Creation() {}
void EndX11CreationGuard() {}
int X11ProtocolErrors(_XDisplay*) {
    return 0;
}
bool X11RendersDirectly(const char*) {
    return true;
}
int X11ColourMapDepth(const char*) {
    return 0;
}
bool X11Composited(const char*) {
    return true;
}
std::vector<Area> X11Monitors(_XDisplay*) {
    return {};
}
bool X11DisplayLost() {
    return false;
}
bool X11Drawing::OpenOn(_XDisplay*, unsigned long) {
    return false;
}
void X11Drawing::Close() {}
void X11Drawing::Draw(std::uint32_t, const WindowPoint*, int, const WindowRect*, int) {}
std::uint32_t X11Drawing::Pixel(Rgb) const {
    return 0;
}
void X11Drawing::PutWhole(const Area&, const std::vector<std::uint32_t>&, int, int, int, int) {}
void X11Drawing::Flush() {}
