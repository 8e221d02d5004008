// Where there is no X11 (the Windows build): the X11 guards and questions do nothing. Windows
// composes every window (DWM).
#include "platform/x11/connection.h"
#include "platform/x11/queries.h"

void WatchX11Connection() {}
void SizeX11RequestBuffer() {}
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
