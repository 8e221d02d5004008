// The terminal adapter: asks the terminal what it can show, draws each frame in the alternate
// screen (only what changed, never more than the terminal has taken), paces at 60 frames a
// second, reads keys in raw mode, and puts the terminal back on every way out. The encoders
// (kitty.h, sixel.h, braille.h) and the key decoder (keys.h) are free of any I/O.
#include "platform/adapters/terminal/terminal.h"

#include <string>
#include <vector>

#include "platform/adapters/terminal/answers.h"
#include "platform/adapters/terminal/braille.h"
#include "platform/adapters/terminal/keys.h"
#include "platform/adapters/terminal/kitty.h"
#include "platform/adapters/terminal/picture.h"
#include "platform/adapters/terminal/sixel.h"
#include "platform/adapters/terminal/status.h"
#include "platform/adapters/terminal/tty.h"
#include "platform/capture/png_writer.h"
#include "platform/console.h"
#include "platform/console_feed.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/pacing.h"
#include "platform/setting_table.h"

namespace {

constexpr double kAnswerWait = 0.25;      // the longest a silent terminal delays the start
constexpr double kDrainWait = 0.5;        // the longest the way out waits for a frame to finish
constexpr int kSixelDefaultLimit = 1000;  // xterm's maxGraphicSize, each side, by default
// kitty's whole frames alternate between two image ids (see EncodeKitty).
constexpr int kImageIds[2] = {1, 2};

enum class Kind { Kitty, Sixel, Text };

// GLOBE_TERMINAL's words, in the row's order.
enum class Forced { Auto, Kitty, Sixel, Text };
const Setting kForced{"GLOBE_TERMINAL",
                      "--terminal",
                      false,
                      "auto|kitty|sixel|text",
                      "how GLOBE_VIDEO=terminal draws (auto: ask the terminal)",
                      ParseOwnWord};

std::string CursorTo(int row, int col) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

class Terminal final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const GraphicsSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        pace_.paced = settings.pace == PaceChoice::Display;
        const char* colourTerm = HostSetting("COLORTERM");
        const std::string_view ct = colourTerm != nullptr ? colourTerm : "";
        depth_ = ct == "truecolor" || ct == "24bit" ? ColourDepth::Rgb24 : ColourDepth::Ansi16;
        TtyRaw();
        const TtySize size = TtyGetSize();
        const Forced forced = OwnWord<Forced>(settings, kForced);
        const bool automatic = forced == Forced::Auto;
        const TerminalAnswers answers = Ask(automatic, size.width == 0 || size.height == 0,
                                            automatic || forced == Forced::Sixel);
        switch (forced) {
            case Forced::Kitty: kind_ = Kind::Kitty; break;
            case Forced::Sixel: kind_ = Kind::Sixel; break;
            case Forced::Text: kind_ = Kind::Text; break;
            case Forced::Auto:
                kind_ = answers.kitty ? Kind::Kitty : answers.sixel ? Kind::Sixel : Kind::Text;
                break;
        }
        askedWidth_ = answers.width;
        askedHeight_ = answers.height;
        // A sixel terminal that does not say stays within xterm's default, the common one.
        graphicsWidth_ = answers.graphicsWidth > 0 ? answers.graphicsWidth : kSixelDefaultLimit;
        graphicsHeight_ = answers.graphicsHeight > 0 ? answers.graphicsHeight : kSixelDefaultLimit;
        TtyWatchSignals(LeaveBytes());
        Enter();
        // Keys typed while the terminal answered are the first keys.
        Deliver(answers.rest, HostNow());
        width = mode.width;
        height = mode.height;
        StartPace(pace_, HostNow());
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        HandleEvents();
        ShowAtPace(
            pace_, HostNow, [&] { Show(screen); }, [&](double deadline) { WaitUntil(deadline); });
    }

    // Sent unless the terminal is still taking an earlier frame; the way out waits for it.
    void ShowLast(const Framebuffer& screen) override { Show(screen); }

    void PumpInput() override {
        // A terminal that went away without a hang-up signal ends the run as the hang-up would.
        if (TtyGone()) NoteBreak();
        HandleEvents();
        Flush();
        Deliver(TtyRead(0), HostNow());
    }

    void Restore() override { Leave(); }

    void Close() override {
        Leave();
        TtyClose();
    }

  private:
    // Asks the questions and reads the answers until the device attributes (the last) arrive.
    TerminalAnswers Ask(bool kitty, bool pixels, bool graphics) {
        TerminalAnswers answers;
        const std::string questions = TerminalQuestions(kitty, pixels, graphics);
        if (!WriteWithin(questions, kAnswerWait)) return answers;
        std::string pending;
        const double end = HostNow() + kAnswerWait;
        while (!answers.attributes) {
            const double left = end - HostNow();
            if (left <= 0) break;
            ReadAnswers(TtyRead(left), pending, answers);
        }
        answers.rest += pending;
        return answers;
    }

    // The alternate screen, cursor hidden, no line wrap, black everywhere; then the layout.
    void Enter() {
        std::string bytes = "\033[?1049h\033[?25l\033[?7l";
        WriteWithin(bytes, kDrainWait);
        on_ = true;
        Layout();
    }

    std::string Background() const {
        return depth_ == ColourDepth::Rgb24 && kind_ == Kind::Text ? "\033[0;48;2;0;0;0m"
                                                                   : "\033[0;40m";
    }

    // What undoes Enter: also written by the crash handler, so it is computed ahead.
    std::string LeaveBytes() const {
        std::string bytes =
            kind_ == Kind::Kitty ? KittyDelete(kImageIds[0]) + KittyDelete(kImageIds[1]) : "";
        bytes += "\033[0m\033[?7h\033[?25h\033[?1049l";
        return bytes;
    }

    // Back to the terminal as it was: the frame being sent is finished first (a sequence cut in
    // the middle would swallow what follows), then the screen, cursor and modes.
    void Leave() {
        if (!on_) return;
        on_ = false;
        Drain();
        WriteWithin(LeaveBytes(), kDrainWait);
        kittyShown_ = 0;
        TtyCooked();
        TtyStopWatching();
    }

    // Finishes sending the frame on its way (a sequence cut in the middle would swallow what
    // follows), waiting a little at most.
    void Drain() {
        const double end = HostNow() + kDrainWait;
        while (!out_.empty() && !TtyGone() && HostNow() < end) {
            TtyWaitWritable(end - HostNow());
            Flush();
        }
        out_.clear();
    }

    // Fits the picture to the terminal's size now and clears the screen; the next frame is
    // drawn whole.
    void Layout() {
        Drain();
        const TtySize size = TtyGetSize();
        grid_.cols = size.cols > 0 ? size.cols : 80;
        grid_.rows = size.rows > 0 ? size.rows : 24;
        const int pixelW = size.width > 0 ? size.width : askedWidth_;
        const int pixelH = size.height > 0 ? size.height : askedHeight_;
        grid_.cellW = pixelW > 0 ? pixelW / grid_.cols : 0;
        grid_.cellH = pixelH > 0 ? pixelH / grid_.rows : 0;
        const int usable = std::max(1, grid_.rows - 1);  // the last row is the status line
        // Cleared a line at a time: kitty's clear of the whole screen also deletes its images,
        // and the picture on it stays until the next frame, placed anew, takes over.
        std::string bytes = Background();
        if (kind_ == Kind::Kitty)
            for (int r = 0; r < grid_.rows; ++r) bytes += CursorTo(r, 0) + "\033[2K";
        else
            bytes += "\033[H\033[2J";
        if (kind_ == Kind::Text) {
            fit_ = FitBraille(grid_, usable, mode_->width, mode_->height);
        } else if (grid_.cellW > 0 && grid_.cellH > 0) {
            place_ = kind_ == Kind::Sixel
                         ? PlacePicture(grid_, usable, *mode_, graphicsWidth_, graphicsHeight_)
                         : PlacePicture(grid_, usable, *mode_);
        } else {
            // The terminal does not say how large its cells are: 1x at the top left.
            place_ = Placement{1, 0, 0, mode_->width, rows_, false};
        }
        // The status line: how it draws and how to leave (grey: the default may be black).
        StatusState status;
        if (kind_ == Kind::Text) {
            status.how = "text";
        } else {
            status.how = std::string(kind_ == Kind::Kitty ? "kitty " : "sixel ") +
                         std::to_string(place_.factor) + "×";
            if (place_.cropped)
                status.crop = "top left " + std::to_string(place_.width) + "×" +
                              std::to_string(place_.height) + " of " +
                              std::to_string(mode_->width) + "×" + std::to_string(rows_);
        }
        bytes += CursorTo(grid_.rows - 1, 0) + "\033[37m" + StatusLine(status, grid_.cols - 1);
        sent_.clear();
        shown_.clear();
        WriteWithin(bytes, kDrainWait);
    }

    // Sends what changed since the frame the terminal was last given, unless the terminal has
    // not yet taken that one: then this frame is skipped and the next is compared with it.
    void Show(const Framebuffer& screen) {
        if (!on_) return;
        Flush();
        if (!out_.empty() || TtyGone()) return;
        // What changed since the frame sent last, found once for the encoders; all of it at first.
        const bool whole = sent_.size() != screen.Size();
        PixelRect changed{0, 0, screen.width - 1, screen.height - 1};
        if (!whole) {
            changed =
                ChangedRect(sent_.data(), screen.pixels, screen.width, screen.height, screen.pitch);
            if (changed.Empty()) return;
        }
        switch (kind_) {
            case Kind::Kitty: EncodeKitty(screen, whole, changed); break;
            case Kind::Sixel: EncodeSixel(screen, whole, changed); break;
            case Kind::Text: EncodeText(screen); break;
        }
        sent_.assign(screen.pixels, screen.pixels + screen.Size());
        Flush();
    }

    // A whole frame goes under the other id and then the one before is deleted, so there is
    // never a moment without a picture (an image is replaced, and so gone, as soon as a new one
    // of its id starts to arrive). After it, only the rectangle that changed is sent, edited
    // into the image shown, which stays on the screen until the edit has arrived.
    void EncodeKitty(const Framebuffer& screen, bool whole, const PixelRect& changed) {
        int left = 0, top = 0, right = place_.width - 1, bottom = place_.height - 1;
        whole = whole || kittyShown_ == 0;
        if (!whole) {
            ScaledRowsOf(changed.top, changed.bottom, screen.height, rows_, place_.factor, top,
                         bottom);
            bottom = std::min(bottom, place_.height - 1);
            left = changed.left * place_.factor;
            right = std::min((changed.right + 1) * place_.factor - 1, place_.width - 1);
            if (left > right || top > bottom) return;  // the change is outside the part shown
        }
        ScalePicture(screen, rows_, place_.factor, place_.width, place_.height, image_);
        const int width = right - left + 1, height = bottom - top + 1;
        const Framebuffer view{width, height, place_.width,
                               image_.data() + static_cast<std::size_t>(top) * place_.width + left};
        if (!EncodePalettePng(view, png_)) return;
        if (!whole) {
            KittyEdit(png_, kittyShown_, left, top, out_);
            return;
        }
        out_ += CursorTo(place_.row, place_.col);
        const int next = kittyShown_ == kImageIds[0] ? kImageIds[1] : kImageIds[0];
        KittyImage(png_, next, out_);
        if (kittyShown_ != 0) out_ += KittyDelete(kittyShown_);
        kittyShown_ = next;
    }

    void EncodeSixel(const Framebuffer& screen, bool whole, const PixelRect& changed) {
        int first = 0, last = place_.height - 1;
        if (!whole && grid_.cellH > 0) {
            ScaledRowsOf(changed.top, changed.bottom, screen.height, rows_, place_.factor, first,
                         last);
            // Whole cell rows: an image starts at a cell's top, and some terminals (mlterm)
            // replace every cell an image touches whole, blanking the rest of its last row.
            first = first / grid_.cellH * grid_.cellH;
            last = std::min((last / grid_.cellH + 1) * grid_.cellH - 1, place_.height - 1);
        }
        if (first > last) return;
        ScalePicture(screen, rows_, place_.factor, place_.width, place_.height, image_);
        out_ += CursorTo(place_.row + (grid_.cellH > 0 ? first / grid_.cellH : 0), place_.col);
        sixel_.Encode(image_.data(), place_.width, first, last, out_);
    }

    void EncodeText(const Framebuffer& screen) {
        if (fit_.cols < 1 || fit_.rows < 1) return;
        folder_.Fold(screen, fit_.cols, fit_.rows, cells_);
        const bool whole = shown_.size() != cells_.size();
        for (int r = 0; r < fit_.rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * fit_.cols;
            EncodeBrailleRow(&cells_[at], whole ? nullptr : &shown_[at], fit_.cols, fit_.row + r,
                             fit_.col, depth_, out_);
        }
        out_ += Background();
        shown_.swap(cells_);
    }

    // Writes what the terminal takes now of the bytes waiting.
    void Flush() {
        if (out_.empty()) return;
        const std::size_t n = TtyWriteSome(out_);
        out_.erase(0, n);
        if (TtyGone()) out_.clear();
    }

    // Writes `bytes` whole unless the terminal takes none for `seconds`.
    bool WriteWithin(std::string_view bytes, double seconds) {
        const double end = HostNow() + seconds;
        while (!bytes.empty()) {
            bytes.remove_prefix(TtyWriteSome(bytes));
            if (bytes.empty()) break;
            if (TtyGone() || HostNow() >= end || !TtyWaitWritable(end - HostNow())) return false;
        }
        return true;
    }

    // Keys from the bytes read, and an Esc whose wait is over.
    void Deliver(std::string_view bytes, double now) {
        keys_.clear();
        decoder_.Feed(bytes, now, keys_);
        decoder_.Expire(now, keys_);
        for (const PcKey& key : keys_) QueueKey(key);
    }

    // Resizes, suspends and resumes, noted by the signal handlers.
    void HandleEvents() {
        const int events = TtyTakeEvents();
        if (events == 0 || !on_) return;
        if (events & kTtySuspend) {
            Leave();
            TtySuspend();
            Reenter();
        } else if (events & kTtyResumed) {
            // Stopped by some other means: the shell may have changed the modes meanwhile.
            Reenter();
        } else if (events & kTtyResized) {
            Layout();
        }
    }

    void Reenter() {
        TtyRaw();
        TtyWatchSignals(LeaveBytes());
        Enter();
        StartPace(pace_, HostNow());
    }

    // Holds the next frame until `deadline`, reading keys and sending the rest of the frame as
    // the terminal takes it.
    void WaitUntil(double deadline) {
        while (true) {
            const double now = HostNow();
            double left = deadline - now;
            if (left <= 0) break;
            if (TtyGone()) {
                HostSleep(left);  // nothing to read or send any more; the break is noted
                break;
            }
            if (!out_.empty()) left = std::min(left, 0.002);
            if (decoder_.Waiting()) left = std::min(left, std::max(0.0, decoder_.Deadline() - now));
            Deliver(TtyRead(left), HostNow());
            Flush();
            HandleEvents();
        }
    }

    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    bool on_ = false;
    Kind kind_ = Kind::Text;
    ColourDepth depth_ = ColourDepth::Ansi16;
    int askedWidth_ = 0, askedHeight_ = 0;
    CellGrid grid_;
    Placement place_;
    BrailleFit fit_;
    Pace pace_;
    int graphicsWidth_ = 0, graphicsHeight_ = 0;  // the largest sixel image shown
    int kittyShown_ = 0;              // the id of the kitty image on the screen, 0 before the first
    std::string out_;                 // bytes encoded and not yet taken by the terminal
    std::vector<std::uint8_t> sent_;  // the frame last encoded; empty: draw the next whole
    std::vector<std::uint8_t> image_;
    std::string png_;
    SixelEncoder sixel_;
    BrailleFolder folder_;
    std::vector<BrailleCell> cells_, shown_;
    KeyDecoder decoder_;
    std::vector<PcKey> keys_;
};

}  // namespace

Adapter* ProbeTerminal() {
    static Terminal adapter;
    std::string error;
    if (!TtyOpen(error)) {
        HostDiagnostic(SettingAsGiven(kVideoSetting, "terminal") +
                       " needs a terminal to draw on, and there is none (" + error + ")");
        Halt(2);
    }
    return &adapter;
}

SettingRows TerminalSettings() {
    static const Setting* const kRows[] = {&kForced};
    return kRows;
}
