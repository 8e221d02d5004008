// Drawing straight on an X11 window through Xlib: points and rectangles of one colour, and
// whole pictures as an image in the window's pixel format.
#include "platform/x11/drawing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/x11/connection.h"

static_assert(sizeof(WindowPoint) == sizeof(XPoint) && alignof(WindowPoint) == alignof(XPoint));
static_assert(sizeof(WindowRect) == sizeof(XRectangle) &&
              alignof(WindowRect) == alignof(XRectangle));

bool X11Drawing::OpenOn(Display* display, unsigned long window) {
    Close();
    // Pixel values made from the visual's channel masks (a DirectColor visual, as Xvfb's 30-bit
    // one, is taken with its default ramp).
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return false;
    display_ = display;
    window_ = window;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    return gc_ != nullptr;
}

namespace {

// An 8-bit channel placed in `mask` (a run of bits), rounded to its width.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

}  // namespace

std::uint32_t X11Drawing::Pixel(Rgb c) const {
    const auto* visual = static_cast<const Visual*>(visual_);
    if (visual == nullptr) return 0;
    return static_cast<std::uint32_t>(Channel(c.r, visual->red_mask) |
                                      Channel(c.g, visual->green_mask) |
                                      Channel(c.b, visual->blue_mask));
}

void X11Drawing::PutWhole(const Area& area, const std::vector<std::uint32_t>& picture, int x, int y,
                          int width, int height) {
    if (gc_ == nullptr || X11DisplayLost()) return;
    XSetForeground(display_, gc_, Pixel(Rgb{0, 0, 0}));
    XFillRectangle(display_, window_, gc_, area.x, area.y, static_cast<unsigned>(area.w),
                   static_cast<unsigned>(area.h));
    if (width <= 0 || height <= 0) return;
    XImage* image = XCreateImage(
        display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return;
    // Xlib frees the data with the image.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(height)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return;
    }
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* from = picture.data() + static_cast<std::size_t>(row) * width;
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
            std::memcpy(image->data + static_cast<std::size_t>(row) * image->bytes_per_line, from,
                        static_cast<std::size_t>(width) * 4);
        } else {
            for (int col = 0; col < width; ++col) XPutPixel(image, col, row, from[col]);
        }
    }
    XPutImage(display_, window_, gc_, image, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XDestroyImage(image);
}

void X11Drawing::Draw(std::uint32_t pixel, const WindowPoint* points, int pointCount,
                      const WindowRect* rects, int rectCount) {
    if (gc_ == nullptr || X11DisplayLost() || pointCount + rectCount == 0) return;
    XSetForeground(display_, gc_, pixel);
    // Xlib splits a long list into requests the server takes.
    if (pointCount > 0)
        XDrawPoints(display_, window_, gc_,
                    const_cast<XPoint*>(reinterpret_cast<const XPoint*>(points)), pointCount,
                    CoordModeOrigin);
    if (rectCount > 0)
        XFillRectangles(display_, window_, gc_,
                        const_cast<XRectangle*>(reinterpret_cast<const XRectangle*>(rects)),
                        rectCount);
}

void X11Drawing::Flush() {
    if (gc_ != nullptr && !X11DisplayLost()) XFlush(display_);
}

void X11Drawing::Close() {
    if (gc_ != nullptr && !X11DisplayLost()) XFreeGC(display_, gc_);
    gc_ = nullptr;
    display_ = nullptr;
    window_ = 0;
    visual_ = nullptr;
}
