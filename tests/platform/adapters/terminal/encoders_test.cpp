// Unit tests of what the terminal adapter writes, each checked by reading it back: sixel through
// libsixel's decoder, the kitty commands parsed and their PNG decoded, braille cells of small
// fixtures; and where the picture goes on a terminal of a given size.
#include <gtest/gtest.h>
#include <sixel/sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/adapters/terminal/braille.h"
#include "platform/adapters/terminal/drawing.h"
#include "platform/adapters/terminal/kitty.h"
#include "platform/adapters/terminal/picture.h"
#include "platform/adapters/terminal/sixel.h"
#include "platform/capture/png_writer.h"
#include "platform/core/modes.h"
#include "platform/core/pixels.h"
#include "support/png_read.h"
#include "support/reference_frame.h"

namespace {

const ScreenMode& Vga() {
    return kScreenModes[0];
}
const ScreenMode& Ega() {
    return kScreenModes[1];
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;  // three bytes a colour
};

Decoded DecodeSixel(const std::string& bytes) {
    Decoded d;
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0;
    std::string copy = bytes;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                                static_cast<int>(copy.size()), &pixels, &d.width,
                                                &d.height, &palette, &colours, nullptr);
    EXPECT_TRUE(SIXEL_SUCCEEDED(status));
    if (pixels != nullptr) d.pixels.assign(pixels, pixels + d.width * d.height);
    if (palette != nullptr) d.palette.assign(palette, palette + 3 * colours);
    std::free(pixels);
    std::free(palette);
    return d;
}

TEST(Sixel, DecodesBackToTheFrameWithTheDefaultColours) {
    std::vector<std::uint8_t> frame = ReferenceFrame(30, 640, 480);
    frame[0] = 15;  // every colour somewhere, at the edges too
    for (int c = 1; c < 16; ++c) frame[static_cast<std::size_t>(479) * 640 + 600 + c] = c;
    SixelEncoder encoder;
    std::string out;
    encoder.Encode(frame.data(), 640, 0, 479, out);
    EXPECT_LT(out.size(), 40'000u) << "a frame fits the budget of a slow link";
    const Decoded d = DecodeSixel(out);
    ASSERT_EQ(d.width, 640);
    ASSERT_EQ(d.height, 480);
    EXPECT_EQ(d.pixels, frame);
    ASSERT_GE(d.palette.size(), 48u);
    for (int c = 0; c < 16; ++c) {
        // Registers take whole percent: each channel within one step of 255/100.
        EXPECT_NEAR(d.palette[3 * c], kDefaultPalette[c].r, 2) << "colour " << c;
        EXPECT_NEAR(d.palette[3 * c + 1], kDefaultPalette[c].g, 2) << "colour " << c;
        EXPECT_NEAR(d.palette[3 * c + 2], kDefaultPalette[c].b, 2) << "colour " << c;
    }
}

TEST(Sixel, RowsOfAnImageAreAnImageOfTheirOwn) {
    // Heights that end mid-band, and one row.
    const std::vector<std::uint8_t> frame = ReferenceFrame(7, 640, 480);
    for (auto [first, last] : {std::pair{100, 112}, std::pair{0, 0}, std::pair{473, 479}}) {
        SixelEncoder encoder;
        std::string out;
        encoder.Encode(frame.data(), 640, first, last, out);
        const Decoded d = DecodeSixel(out);
        ASSERT_EQ(d.height, last - first + 1);
        EXPECT_EQ(d.pixels, std::vector<std::uint8_t>(frame.begin() + first * 640,
                                                      frame.begin() + (last + 1) * 640))
            << first << "-" << last;
    }
}

TEST(Sixel, ColoursPaintedOverBlackInSharedPassesDecodeExactly) {
    // Dense noise (every colour overlapping every other in each band), colours side by side that
    // share a pass, and a screen of one colour.
    std::vector<std::uint8_t> noise(64 * 40), sideBySide(64 * 40, 0), white(64 * 40, 15);
    unsigned seed = 1;
    for (auto& p : noise) p = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 28);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) sideBySide[static_cast<std::size_t>(y) * 64 + x] = x / 4;
    for (const auto* image : {&noise, &sideBySide, &white}) {
        SixelEncoder encoder;
        std::string out;
        encoder.Encode(image->data(), 64, 0, 39, out);
        EXPECT_EQ(DecodeSixel(out).pixels, *image);
    }
}

TEST(Sixel, PercentOfEachChannel) {
    EXPECT_EQ(SixelPercent(0), 0);
    EXPECT_EQ(SixelPercent(85), 33);
    EXPECT_EQ(SixelPercent(170), 67);
    EXPECT_EQ(SixelPercent(255), 100);
}

std::string Base64Decode(const std::string& text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        buffer = buffer << 6 | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The commands of a kitty transmission: control keys and payload of each.
struct Command {
    std::string control, payload;
};
std::vector<Command> ParseKitty(const std::string& bytes) {
    std::vector<Command> commands;
    std::size_t pos = 0;
    while ((pos = bytes.find("\033_G", pos)) != std::string::npos) {
        const std::size_t end = bytes.find("\033\\", pos);
        const std::string body = bytes.substr(pos + 3, end - pos - 3);
        const std::size_t semi = body.find(';');
        commands.push_back(
            {body.substr(0, semi), semi == std::string::npos ? "" : body.substr(semi + 1)});
        pos = end + 2;
    }
    return commands;
}

TEST(Kitty, ChunksCarryAPngOfTheFrameUnderOneId) {
    std::vector<std::uint8_t> frame = ReferenceFrame(12, 640, 480);
    std::vector<std::uint8_t> scaled;
    const Framebuffer screen{640, 480, 640, frame.data()};
    ScalePicture(screen, 480, 2, 1280, 960, scaled);
    const Framebuffer view{1280, 960, 1280, scaled.data()};
    std::string png;
    ASSERT_TRUE(EncodePalettePng(view, png));
    std::string out;
    KittyImage(png, 7, out);
    const std::vector<Command> commands = ParseKitty(out);
    ASSERT_GT(commands.size(), 1u) << "a frame this size takes several chunks";
    EXPECT_EQ(commands[0].control, "a=T,f=100,t=d,i=7,p=1,q=2,C=1,m=1");
    std::string payload;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(commands[i].control, i + 1 == commands.size() ? "m=0" : "m=1");
        }
        EXPECT_LE(commands[i].payload.size(), 4096u);
        if (i + 1 < commands.size()) {
            EXPECT_EQ(commands[i].payload.size() % 4, 0u);
        }
        payload += commands[i].payload;
    }
    EXPECT_LT(payload.size(), 40'000u) << "a 2x frame fits the budget of a slow link";
    const IndexedImage image = ReadPalettePngBytes(Base64Decode(payload));
    ASSERT_TRUE(image.ok) << image.error;
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 960);
    for (int y = 0; y < 960; y += 7)
        for (int x = 0; x < 1280; x += 3)
            ASSERT_EQ(image.At(x, y), frame[static_cast<std::size_t>(y / 2) * 640 + x / 2])
                << x << "," << y;
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(image.paletteRgb[3 * c + 1], kDefaultPalette[c].g) << "colours are exact";
}

TEST(Kitty, AnEditReplacesTheRectangleAtItsPlaceInTheImageShown) {
    // Noise, so that the PNG takes several chunks: each carries the keys (kitty reads them from
    // the last).
    std::vector<std::uint8_t> rect(160 * 120);
    unsigned seed = 5;
    for (auto& p : rect) p = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 28);
    std::string png, out;
    ASSERT_TRUE(EncodePalettePng(Framebuffer{160, 120, 160, rect.data()}, png));
    KittyEdit(png, 2, 100, 40, out);
    const std::vector<Command> commands = ParseKitty(out);
    ASSERT_GT(commands.size(), 1u);
    std::string payload;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Frame 1 (the image itself; the PNG is opaque, so it overwrites), no answer.
        EXPECT_EQ(commands[i].control, std::string("a=f,r=1,f=100,i=2,x=100,y=40,q=2,m=") +
                                           (i + 1 == commands.size() ? "0" : "1"));
        payload += commands[i].payload;
    }
    const IndexedImage image = ReadPalettePngBytes(Base64Decode(payload));
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.width, 160);
    EXPECT_EQ(image.pixels, rect);
}

// What kitty shows of what the drawing sends, as a 640x480 image: a new image (a=T) replaces
// it, an edit (a=f) overwrites its rectangle at x,y.
void ApplyKitty(const std::string& bytes, std::vector<std::uint8_t>& shown) {
    std::string payload, keys;
    for (const Command& c : ParseKitty(bytes)) {
        if (c.control.find("a=") != std::string::npos) keys = c.control;
        payload += c.payload;
        if (c.control.find("m=1") != std::string::npos) continue;
        const IndexedImage part = ReadPalettePngBytes(Base64Decode(payload));
        payload.clear();
        if (!part.ok) continue;  // a deletion
        int x = 0, y = 0;
        if (keys.find("a=f") != std::string::npos) {
            x = std::atoi(keys.c_str() + keys.find("x=") + 2);
            y = std::atoi(keys.c_str() + keys.find("y=") + 2);
        }
        for (int r = 0; r < part.height; ++r)
            for (int col = 0; col < part.width; ++col)
                shown[static_cast<std::size_t>(y + r) * 640 + x + col] = part.At(col, r);
    }
}

// What the drawing sends for `frame` after `before` (nothing yet: the whole of it), as the
// terminal adapter asks for it; `before` becomes the frame.
std::string EncodeNext(KittyDrawing& drawing, std::vector<std::uint8_t>& frame,
                       std::vector<std::uint8_t>& before) {
    const Framebuffer screen{640, 480, 640, frame.data()};
    const bool whole = before.empty();
    std::string out;
    drawing.Encode(
        screen, whole,
        whole ? PixelRect{0, 0, 639, 479} : ChangedRect(before.data(), frame.data(), 640, 480, 640),
        out);
    before = frame;
    return out;
}

// Frames after the first are edits of the image shown; one that kitty loses (as kitty 0.26 does
// on a busy machine) is made good by the next, never leaving its dots behind.
// Frames 0 to 6 turn the globe's top dot away from the top row: a lost edit there is what
// the next one's own rectangle would not cover.
TEST(KittyDrawing, EachEditShowsTheFrameAndALostOneIsMadeGoodByTheNext) {
    for (long lost = 0; lost <= 5; ++lost) {  // 0: none lost (frame 0 is the whole image)
        KittyDrawing drawing;
        drawing.Fit(CellGrid{}, 24, Vga());  // no cell size: 1x at the top left
        std::vector<std::uint8_t> shown(640 * 480, 0), before;
        for (long k = 0; k <= 6; ++k) {
            std::vector<std::uint8_t> frame =
                ReferenceFrame(static_cast<std::uint64_t>(k), 640, 480);
            const std::string out = EncodeNext(drawing, frame, before);
            if (k == lost && k > 0) continue;
            ApplyKitty(out, shown);
            EXPECT_EQ(shown, frame) << "frame " << k << ", the edit of frame " << lost << " lost";
        }
    }
}

// In a terminal smaller than the picture (kitty's default window), the image and every edit
// of it show the picture's centre rows, where the globe is.
TEST(KittyDrawing, ACroppedPictureShowsTheCentreFrameAfterFrame) {
    KittyDrawing drawing;
    drawing.Fit(CellGrid{80, 25, 8, 16}, 24, Vga());  // 640x384 of 640x480: rows 48 to 431
    std::vector<std::uint8_t> shown(640 * 480, 0), before;
    for (std::uint64_t k = 0; k <= 4; ++k) {
        std::vector<std::uint8_t> frame = ReferenceFrame(k, 640, 480);
        ApplyKitty(EncodeNext(drawing, frame, before), shown);
        EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 640 * 384, frame.begin() + 640 * 48))
            << "frame " << k;
    }
}

// Held below what the text area fits by a limit the terminal said, or by a guess of it (a
// terminal that answers the question "not supported", as mlterm does): the status line tells
// them apart.
TEST(SixelDrawing, AGuessedLimitIsSaidToBeOne) {
    const CellGrid large{240, 80, 8, 16};  // 1920x1264 of text area: 2x fits it
    EXPECT_EQ(SixelDrawing(1000, 1000, true).Fit(large, 79, Vga()).hint,
              "held by the terminal's largest image");
    EXPECT_EQ(SixelDrawing(1000, 1000, false).Fit(large, 79, Vga()).hint,
              "held at 1000×1000: the terminal's largest image is unknown");
    SixelDrawing told(1000, 1000, false);
    told.Limit(1000, 1000);  // asked again, and answered
    EXPECT_EQ(told.Fit(large, 79, Vga()).hint, "held by the terminal's largest image");
}

// The same in sixel: the image is the picture's centre rows, and a change above them sends
// nothing.
TEST(SixelDrawing, ACroppedPictureShowsTheCentre) {
    SixelDrawing drawing(1000, 1000);
    drawing.Fit(CellGrid{80, 25, 8, 16}, 24, Vga());
    const std::vector<std::uint8_t> frame = ReferenceFrame(3, 640, 480);
    const Framebuffer screen{640, 480, 640, const_cast<std::uint8_t*>(frame.data())};
    std::string out;
    drawing.Encode(screen, true, PixelRect{0, 0, 639, 479}, out);
    const Decoded d = DecodeSixel(out.substr(out.find("\x1bP")));
    ASSERT_EQ(d.width, 640);
    ASSERT_EQ(d.height, 384);
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), frame.begin() + 640 * 48));
    out.clear();
    drawing.Encode(screen, false, PixelRect{0, 10, 639, 20}, out);
    EXPECT_EQ(out, "") << "rows 10 to 20 are above the part shown";
}

TEST(Kitty, TheQueryAndTheDeletionAreSingleCommands) {
    EXPECT_EQ(ParseKitty(KittyQuery()).at(0).control, "i=31,s=1,v=1,a=q,t=d,f=24");
    EXPECT_EQ(ParseKitty(KittyDelete(1)).at(0).control, "a=d,d=I,q=2,i=1");
}

TEST(PlacePicture, LargestWholeFactorCentredOnCellsOrTheCentrePart) {
    struct Case {
        CellGrid grid;
        int usable;
        const ScreenMode* mode;
        Placement want;
        int maxWidth = 0, maxHeight = 0;  // the largest image the terminal shows
    } const cases[] = {
        // 1x in a 100x40 terminal of 8x16 cells: 800x624 pixels usable.
        {{100, 40, 8, 16}, 39, &Vga(), {1, 10, 4, 640, 480, false}},
        // 2x needs 1280x960.
        {{170, 62, 8, 16}, 61, &Vga(), {2, 5, 0, 1280, 960, false}},
        // EGA is shown 4:3 as well.
        {{170, 62, 8, 16}, 61, &Ega(), {2, 5, 0, 1280, 960, false}},
        // Too small even for 1x: the centre part (the globe), at the corner.
        {{80, 24, 8, 16}, 23, &Vga(), {1, 0, 0, 640, 368, true, false, false, 0, 56}},
        {{60, 40, 8, 16}, 39, &Vga(), {1, 0, 4, 480, 480, true, false, false, 80, 0}},
        // kitty's default window, 640x400 in cells of 8x16 less the status line.
        {{80, 25, 8, 16}, 24, &Vga(), {1, 0, 0, 640, 384, true, false, false, 0, 48}},
        // xterm at 240x80 cells of 6x13 (1440x1027 usable) drops sixel images over 1000x1000:
        // 1x, centred in the whole text area; with a 2000x2000 limit, 2x.
        {{240, 80, 6, 13}, 79, &Vga(), {1, 66, 21, 640, 480, false, false, true}, 1000, 1000},
        {{240, 80, 6, 13}, 79, &Vga(), {2, 13, 2, 1280, 960, false}, 2000, 2000},
        // A limit under 1x: the centre part that the terminal shows.
        {{100, 40, 8, 16}, 39, &Vga(), {1, 12, 7, 600, 400, true, false, false, 20, 40}, 600, 400},
        // Cells as large as the adapter lets an answer make them, in the largest grid a kernel
        // reports: held at the ceiling, 12x (7680x5760), still centred on cells.
        {{65535, 65535, kMaxCellSide, kMaxCellSide},
         65534,
         &Vga(),
         {12, 32760, 32761, 7680, 5760, false, true}},
    };
    for (const Case& c : cases) {
        const Placement p = PlacePicture(c.grid, c.usable, *c.mode, c.maxWidth, c.maxHeight);
        EXPECT_EQ(
            (std::tuple{p.factor, p.col, p.row, p.width, p.height, p.cropped, p.held, p.limited,
                        p.left, p.top}),
            (std::tuple{c.want.factor, c.want.col, c.want.row, c.want.width, c.want.height,
                        c.want.cropped, c.want.held, c.want.limited, c.want.left, c.want.top}))
            << c.grid.cols << "x" << c.grid.rows;
    }
}

TEST(ScalePicture, EgaRowsAreRepeatedIntoTheSquarePicture) {
    std::vector<std::uint8_t> ega(640 * 350);
    for (int y = 0; y < 350; ++y) ega[static_cast<std::size_t>(y) * 640] = y % 16;
    const Framebuffer screen{640, 350, 640, ega.data()};
    std::vector<std::uint8_t> out;
    ScalePicture(screen, 480, 1, 640, 480, out);
    for (int t = 0; t < 480; ++t)
        EXPECT_EQ(out[static_cast<std::size_t>(t) * 640], (t * 350 / 480) % 16);
    // Cropped: only what fits, nothing beyond.
    ScalePicture(screen, 480, 2, 100, 3, out);
    EXPECT_EQ(out.size(), 300u);
}

// A kitty edit scales only the rectangle it sends: the same pixels as that part of the whole,
// at factors 1 to 3, on an EGA screen, at an odd offset and past the picture's right edge.
TEST(ScalePicture, APartIsThatPartOfTheWhole) {
    std::vector<std::uint8_t> ega(40 * 35);
    for (std::size_t i = 0; i < ega.size(); ++i) ega[i] = static_cast<std::uint8_t>((i * 7) % 16);
    const Framebuffer screen{40, 35, 40, ega.data()};
    for (int factor : {1, 2, 3}) {
        const int w = 40 * factor, h = 48 * factor;
        std::vector<std::uint8_t> whole, part;
        ScalePicture(screen, 48, factor, w + 5, h, whole);
        const struct {
            int left, top, width, height;
        } parts[] = {{0, 0, w, h}, {3, 5, 7, 11}, {w - 4, h - 2, 9, 2}, {1, 1, 1, 1}};
        for (const auto& p : parts) {
            ScalePicturePart(screen, 48, factor, p.left, p.top, p.width, p.height, part);
            ASSERT_EQ(part.size(), static_cast<std::size_t>(p.width) * p.height);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    ASSERT_EQ(part[static_cast<std::size_t>(y) * p.width + x],
                              whole[static_cast<std::size_t>(p.top + y) * (w + 5) + p.left + x])
                        << factor << "x at " << p.left + x << "," << p.top + y;
        }
    }
}

TEST(Braille, DotsWhereAnyPixelIsLitInTheColourOfMost) {
    // An 8x8 screen on 2x2 cells: each cell 4x4 pixels, each dot 2x1 pixels.
    std::uint8_t pixels[64] = {};
    const auto set = [&](int x, int y, std::uint8_t c) { pixels[y * 8 + x] = c; };
    set(0, 0, 4);  // cell (0,0): dot (0,0)
    set(1, 0, 4);  // same dot again: still one dot, two red pixels
    set(3, 3, 2);  // dot (1,3)
    set(4, 0, 9);  // cell (1,0): a tie between 9 and 3 goes to 9
    set(7, 3, 3);
    set(0, 4, 1);  // cell (0,1): blue wins 2 to 1
    set(1, 5, 1);
    set(3, 7, 14);
    const Framebuffer screen{8, 8, 8, pixels};
    BrailleFolder folder;
    std::vector<BrailleCell> cells;
    folder.Fold(screen, 2, 2, cells);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (BrailleCell{0x01 | 0x80, 4}));
    EXPECT_EQ(cells[1], (BrailleCell{0x01 | 0x80, 9}));
    EXPECT_EQ(cells[2], (BrailleCell{0x01 | 0x02 | 0x80, 1}));
    EXPECT_EQ(cells[3], BrailleCell{});
    folder.Fold(screen, 2, 2, cells);  // again: counts start from nothing each time
    EXPECT_EQ(cells[1], (BrailleCell{0x01 | 0x80, 9}));
}

TEST(Braille, RowsCarryOnlyTheCellsThatChanged) {
    const BrailleCell before[4] = {{0, 0}, {0x01, 4}, {0x01, 4}, {0, 0}};
    const BrailleCell now[4] = {{0, 0}, {0xFF, 4}, {0x01, 9}, {0, 0}};
    std::string out;
    EncodeBrailleRow(now, before, 4, 2, 10, ColourDepth::Ansi16, out);
    EXPECT_EQ(out, "\033[3;12H\033[31m\xE2\xA3\xBF\033[94m\xE2\xA0\x81");
    out.clear();
    EncodeBrailleRow(now, now, 4, 2, 10, ColourDepth::Ansi16, out);
    EXPECT_EQ(out, "") << "nothing changed";
    out.clear();
    EncodeBrailleRow(now, nullptr, 4, 0, 0, ColourDepth::Rgb24, out);
    EXPECT_EQ(out, "\033[1;1H \033[38;2;170;0;0m\xE2\xA3\xBF\033[38;2;85;85;255m\xE2\xA0\x81 ");
}

TEST(Braille, TheFitKeepsFourToThree) {
    struct Case {
        CellGrid grid;
        int usable;
        BrailleFit want;
    } const cases[] = {
        {{80, 24, 0, 0}, 23, {61, 23, 9, 0}},              // cells twice as tall as wide, assumed
        {{200, 24, 10, 20}, 23, {61, 23, 69, 0}},          // wide: the height decides
        {{40, 50, 10, 20}, 49, {40, 15, 0, 17}},           // narrow: the width decides
        {{1000, 500, 10, 20}, 499, {320, 120, 340, 189}},  // never finer than a pixel a dot
    };
    for (const Case& c : cases) {
        const BrailleFit f = FitBraille(c.grid, c.usable, 640, 480);
        EXPECT_EQ((std::tuple{f.cols, f.rows, f.col, f.row}),
                  (std::tuple{c.want.cols, c.want.rows, c.want.col, c.want.row}))
            << c.grid.cols << "x" << c.grid.rows;
    }
}

}  // namespace
