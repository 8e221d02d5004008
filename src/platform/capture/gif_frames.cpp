#include "platform/capture/gif_frames.h"

#include <gif_lib.h>

#include <array>
#include <cstring>

#include "platform/framebuffer.h"

namespace {

// giflib writes through this into a byte vector.
int ToVector(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// The file's colour table holds the first 8 default colours, so that frames in those (the demo's
// use 0 to 5) are coded in 3 bits a pixel; a frame that needs more brings all 16 as a table of
// its own.
constexpr int kGlobalColours = 8;

ColorMapObject* DefaultColours(int count) {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
    return GifMakeMapObject(count, colours);
}

struct Writer {
    std::vector<std::uint8_t> bytes;
    GifFileType* gif = nullptr;
    std::size_t headerEnd = 0;

    // A giflib writer with the screen descriptor and the 16 default colours; `keepHeader` false
    // forgets those bytes, for a frame's bytes alone.
    bool Open(int width, int height, bool keepHeader, std::string& error) {
        int code = 0;
        gif = EGifOpen(&bytes, ToVector, &code);
        if (gif == nullptr) {
            error = GifErrorString(code);
            return false;
        }
        EGifSetGifVersion(gif, true);
        ColorMapObject* map = DefaultColours(kGlobalColours);
        const bool ok =
            map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok) return Failed(error);
        headerEnd = keepHeader ? 0 : bytes.size();
        return true;
    }
    bool Failed(std::string& error) {
        error = GifErrorString(gif->Error);
        return false;
    }
    // Closes giflib's writer and gives the bytes written since Open, without its trailer.
    void Close(std::vector<std::uint8_t>& out) {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        gif = nullptr;
        bytes.pop_back();  // the trailer EGifCloseFile wrote
        out.assign(bytes.begin() + static_cast<long>(headerEnd), bytes.end());
    }
    ~Writer() {
        if (gif != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif, &ignored);
        }
    }
};

// An image's pixels as LZW codes in GIF sub-blocks, coded as giflib codes them (its code table,
// code sizes and clears), except that a pixel with a second value (`either`, else kNoChoice)
// takes whichever value makes the longest string from where it is: strings run on through the
// pixels that may show either way. giflib has no such choice; with none, the bytes are its own
// (and come quicker: the table is looked up directly, not hashed), so every image is coded here
// and giflib writes what is around the codes.
class Lzw {
  public:
    void Encode(const std::uint8_t* values, const std::uint8_t* either, std::size_t count,
                int minCodeSize, std::vector<std::uint8_t>& blocks) {
        values_ = values;
        either_ = either;
        count_ = count;
        bits_.clear();
        accumulator_ = 0;
        filled_ = 0;
        clear_ = 1 << minCodeSize;
        minCodeSize_ = minCodeSize;
        Reset();
        Put(clear_);
        int previous = -1;  // the code put last, which the next string's first value extends
        for (std::size_t i = 0; i < count;) {
            if (previous >= 0 && next_ >= kMaxCode) {
                Put(clear_);
                Reset();
                previous = -1;
            }
            // The first value that makes the longest string, with the entry it makes counted.
            Match best;
            // On a tie an unchanged dot goes transparent and unchanged black stays black: so
            // strings through both kinds come to be in the table.
            const bool dot = values[i] != 0;
            for (const int first : {dot ? either[i] : values[i], dot ? values[i] : either[i]}) {
                if (first == kNoChoice) continue;
                std::uint16_t* entry =
                    previous >= 0 ? &table_[static_cast<std::size_t>(previous) * 16 + first]
                                  : nullptr;
                if (entry != nullptr) *entry = static_cast<std::uint16_t>(next_);
                budget_ = kBudget;
                const Match m = Longest(first, i + 1, 1);
                if (entry != nullptr) *entry = 0;
                if (m.length > best.length) {
                    best = m;
                    best.first = first;
                }
            }
            if (previous >= 0)
                table_[static_cast<std::size_t>(previous) * 16 + best.first] =
                    static_cast<std::uint16_t>(next_++);
            Put(best.code);
            previous = best.code;
            i += best.length;
        }
        Put(clear_ + 1);  // the end of the image
        if (filled_ > 0) bits_.push_back(static_cast<std::uint8_t>(accumulator_));
        blocks.clear();
        for (std::size_t at = 0; at < bits_.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, bits_.size() - at);
            blocks.push_back(static_cast<std::uint8_t>(n));
            blocks.insert(blocks.end(), bits_.begin() + static_cast<long>(at),
                          bits_.begin() + static_cast<long>(at + n));
        }
    }

  private:
    static constexpr int kMaxCode = 4095;
    static constexpr int kBudget = 64;  // the most strings a search looks into at a fork

    struct Match {
        int code = 0;
        std::size_t length = 0;
        int first = 0;
    };

    // The longest string in the table from `code` (the string of pixels before `at`, `length`
    // long) through the pixels from `at`; where both values of a pixel go on, each is looked
    // into, as far as the budget goes.
    Match Longest(int code, std::size_t at, std::size_t length) {
        while (at < count_) {
            const int a = values_[at], b = either_[at];
            const int viaA = table_[static_cast<std::size_t>(code) * 16 + a];
            const int viaB = b != kNoChoice ? table_[static_cast<std::size_t>(code) * 16 + b] : 0;
            if (viaA != 0 && viaB != 0 && budget_ > 0) {
                --budget_;
                const Match ma = Longest(viaA, at + 1, length + 1);
                const Match mb = Longest(viaB, at + 1, length + 1);
                return mb.length > ma.length ? mb : ma;
            }
            const int via = viaA != 0 ? viaA : viaB;
            if (via == 0) break;
            code = via;
            ++at;
            ++length;
        }
        return Match{code, length, 0};
    }

    void Reset() {
        std::memset(table_.data(), 0, sizeof table_);
        next_ = clear_ + 2;
        codeBits_ = minCodeSize_ + 1;
    }
    // As giflib: the code in the current width, which grows once the next code would not fit.
    void Put(int code) {
        accumulator_ |= static_cast<std::uint32_t>(code) << filled_;
        filled_ += codeBits_;
        while (filled_ >= 8) {
            bits_.push_back(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            filled_ -= 8;
        }
        if (next_ >= 1 << codeBits_ && code <= kMaxCode) ++codeBits_;
    }

    std::array<std::uint16_t, 4096 * 16> table_{};  // string code and pixel: its code, or 0
    const std::uint8_t* values_ = nullptr;
    const std::uint8_t* either_ = nullptr;
    std::size_t count_ = 0;
    int budget_ = 0;
    std::vector<std::uint8_t> bits_;
    std::uint32_t accumulator_ = 0;
    int filled_ = 0, clear_ = 0, next_ = 0, codeBits_ = 0, minCodeSize_ = 0;
};

// The rectangle `part` of `frame` as one GIF image: unchanged pixels (against `previous`) as
// `transparent` when that is 0..15 — or, with `either`, as transparent or as they are, whichever
// codes shorter — else every pixel as it is; with all 16 colours as its own table when
// `allColours`.
bool Image(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
           const PixelRect& part, int transparent, bool allColours, bool either,
           std::vector<std::uint8_t>& out, std::string& error) {
    Writer w;
    if (!w.Open(width, height, false, error)) return false;
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, kGifFrameDelay,
                             transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&gcb, extension);
    const int w0 = part.right - part.left + 1, h0 = part.bottom - part.top + 1;
    ColorMapObject* own = allColours ? DefaultColours(16) : nullptr;
    const bool ok = EGifPutExtension(w.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                     extension) == GIF_OK &&
                    EGifPutImageDesc(w.gif, part.left, part.top, w0, h0, false, own) == GIF_OK;
    GifFreeMapObject(own);
    if (!ok) return w.Failed(error);
    const std::size_t count = static_cast<std::size_t>(w0) * h0;
    std::vector<std::uint8_t> values(count), choices(count, kNoChoice), blocks;
    std::size_t i = 0;
    for (int y = part.top; y <= part.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int x = part.left; x <= part.right; ++x, ++i) {
            values[i] = frame[row + x] & 0x0F;
            if (transparent < 0 || (previous[row + x] & 0x0F) != values[i]) continue;
            // Unchanged: transparent, or (with `either`) as it is where the table has its colour
            // and that is another value.
            if (either && (allColours || values[i] < kGlobalColours) && values[i] != transparent)
                choices[i] = static_cast<std::uint8_t>(transparent);
            else
                values[i] = static_cast<std::uint8_t>(transparent);
        }
    }
    // giflib has written the code size; the codes follow in its sub-blocks, then the end.
    GifLzw(values.data(), choices.data(), count, allColours ? 4 : 3, blocks);
    for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u)
        if (EGifPutCodeNext(w.gif, &blocks[at]) != GIF_OK) return w.Failed(error);
    if (EGifPutCodeNext(w.gif, nullptr) != GIF_OK) return w.Failed(error);
    w.Close(out);
    return true;
}

}  // namespace

void GifLzw(const std::uint8_t* values, const std::uint8_t* either, std::size_t count,
            int minCodeSize, std::vector<std::uint8_t>& blocks) {
    thread_local Lzw lzw;  // its table is large: one a thread, kept
    lzw.Encode(values, either, count, minCodeSize, blocks);
}

bool GifFileStart(int width, int height, std::vector<std::uint8_t>& out, std::string& error) {
    Writer w;
    if (!w.Open(width, height, true, error)) return false;
    static const GifByteType kLoop[3] = {1, 0, 0};  // repeat forever
    if (EGifPutExtensionLeader(w.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(w.gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(w.gif, 3, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(w.gif) != GIF_OK)
        return w.Failed(error);
    w.Close(out);
    return true;
}

bool GifFrame(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
              std::vector<std::uint8_t>& out, std::string& error) {
    PixelRect part{0, 0, width - 1, height - 1};
    if (previous != nullptr) {
        part = ChangedRect(previous, frame, width, height, width);
        if (part.Empty()) part = {0, 0, 0, 0};
    }
    // Which colours the rectangle shows, and which of them its changed pixels take; and how often
    // the pixels along its rows change from one value to another, stored whole and with the
    // unchanged ones as one transparent value: LZW codes runs, so the one with far fewer changes
    // is the one worth trying against the whole.
    std::array<bool, 16> shown{}, changedTo{};
    long changesWhole = 0, changesTransparent = 0;
    long changed = 0, staysLit = 0;  // pixels that changed; lit pixels that did not
    for (int y = part.top; y <= part.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        int lastWhole = -1, lastTransparent = -1;
        for (int x = part.left; x <= part.right; ++x) {
            const std::uint8_t now = frame[row + x] & 0x0F;
            const bool same = previous != nullptr && (previous[row + x] & 0x0F) == now;
            shown[now] = true;
            if (!same) changedTo[now] = true;
            changed += !same;
            staysLit += same && now != 0;
            const int t = same ? 16 : now;
            changesWhole += now != lastWhole;
            changesTransparent += t != lastTransparent;
            lastWhole = now;
            lastTransparent = t;
        }
    }
    auto highest = [](const std::array<bool, 16>& used) {
        int top = -1;
        for (int i = 0; i < 16; ++i)
            if (used[static_cast<std::size_t>(i)]) top = i;
        return top;
    };
    // Stored whole.
    if (!Image(previous, frame, width, height, part, -1, highest(shown) >= kGlobalColours, false,
               out, error))
        return false;
    if (previous == nullptr) return true;
    // With its unchanged pixels transparent: a colour none of the changed pixels takes stands
    // for "as before", within the file's table where it can.
    const bool allColours = highest(changedTo) >= kGlobalColours - 1;
    int transparent = -1;
    for (int i = allColours ? 15 : kGlobalColours - 1; i >= 0 && transparent < 0; --i)
        if (!changedTo[static_cast<std::size_t>(i)]) transparent = i;
    if (transparent < 0) return true;
    std::vector<std::uint8_t> other;
    if (changesTransparent < changesWhole) {
        if (!Image(previous, frame, width, height, part, transparent, allColours, false, other,
                   error))
            return false;
        if (other.size() < out.size()) out.swap(other);
    }
    // And with each unchanged pixel transparent or as it is, whichever makes the longer string:
    // what that wins comes from dots that stay where they were, so it is tried only where many
    // do (in a turn of the demo, one frame in ten), not to code most frames twice for nothing.
    if (staysLit * 16 < changed) return true;
    if (!Image(previous, frame, width, height, part, transparent, allColours, true, other, error))
        return false;
    if (other.size() < out.size()) out.swap(other);
    return true;
}
