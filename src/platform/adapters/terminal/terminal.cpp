// The terminal adapter: asks the terminal what it can show, draws each frame in the alternate
// screen (only what changed, never more than the terminal has taken), at the run's pace
// (GLOBE_PACE), reads keys in raw mode, and puts the terminal back on every way out. The encoders
// (kitty.h, sixel.h, braille.h) and the key decoder (keys.h) are free of any I/O; the three
// ways of drawing are objects of drawing.h.
#include "platform/adapters/terminal/terminal.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/adapters/terminal/answers.h"
#include "platform/adapters/terminal/choice.h"
#include "platform/adapters/terminal/drawing.h"
#include "platform/adapters/terminal/keys.h"
#include "platform/adapters/terminal/sequences.h"
#include "platform/adapters/terminal/status.h"
#include "platform/adapters/terminal/tmux.h"
#include "platform/adapters/terminal/tty.h"
#include "platform/core/console.h"
#include "platform/core/console_feed.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/screen_loop.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"

namespace {

// The longest a terminal's answer is waited for: a silent terminal delays the start this long,
// and a slow one (over a slow link, on a busy machine) answers within it, not after the choice
// of text was made for it. Terminals that answer end each wait with their last answer.
constexpr double kAnswerWait = 1.0;
constexpr double kDrainWait = 0.5;        // the longest the way out waits for a frame to finish
constexpr int kSixelDefaultLimit = 1000;  // xterm's maxGraphicSize, each side, by default

constexpr Word<TerminalAsked> kForcedWords[] = {{"auto", TerminalAsked::Auto},
                                                {"kitty", TerminalAsked::Kitty},
                                                {"sixel", TerminalAsked::Sixel},
                                                {"text", TerminalAsked::Text}};
struct TerminalValues {
    Given<TerminalAsked> forced;
};
const std::string kForcedValue = WordsOf(kForcedWords);
const Setting kForced{"GLOBE_TERMINAL",
                      "--terminal",
                      false,
                      kForcedValue.c_str(),
                      "how GLOBE_VIDEO=terminal draws (auto: ask the terminal)",
                      [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                          return ParseWord(v, kForcedWords, OwnSettings<TerminalValues>(s).forced,
                                           e);
                      }};

// The terminal's text area in cells and pixels: as it says now, else as it answered at start
// (cells of 0 pixels when neither says).
CellGrid GridOf(const TtySize& size, int askedWidth, int askedHeight) {
    CellGrid grid;
    grid.cols = size.cols > 0 ? size.cols : 80;
    grid.rows = size.rows > 0 ? size.rows : 24;
    const int pixelW = size.width > 0 ? size.width : askedWidth;
    const int pixelH = size.height > 0 ? size.height : askedHeight;
    // Whatever the answer said: no cell is larger than kMaxCellSide.
    grid.cellW = pixelW > 0 ? std::min(pixelW / grid.cols, kMaxCellSide) : 0;
    grid.cellH = pixelH > 0 ? std::min(pixelH / grid.rows, kMaxCellSide) : 0;
    return grid;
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

// Asks `questions` and reads the answers into `answers` until the device attributes (the last)
// arrive.
TerminalAnswers Round(const std::string& questions, TerminalAnswers answers) {
    answers.attributes = false;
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

// Whether the program's pane is the active one of the active window, where tmux hands the
// answers of the terminal outside.
bool OurPaneActive() {
    return TtyAskTmux("#{window_active}#{pane_active}", kAnswerWait) == "11";
}

// Who the terminal is first, then what it can show (choice.h decides what is asked). Inside
// tmux the terminal outside is asked through passthrough, where the pane allows it: then its
// answers are the ones that count (for sixel; kitty images are not drawn through tmux).
TerminalAnswers Ask(bool kitty, bool pixels, bool graphics) {
    TerminalAnswers answers = Round(TerminalIdentityQuestions(), TerminalAnswers{});
    if (!answers.attributes) return answers;  // a terminal that answers nothing: no more waits
    const bool inTmuxEnvironment = HostEnvironment("TMUX") != nullptr;
    if (AskOutsideTmux(answers, inTmuxEnvironment, graphics) && OurPaneActive()) {
        TerminalAnswers outside = Round(TmuxPassthrough(TerminalIdentityQuestions()), {});
        if (outside.attributes) {
            outside =
                Round(TmuxPassthrough(QuestionsAfter(outside, false, false, false, true)), outside);
            return OutsideAnswers(outside, answers);
        }
        answers.passthroughOff = true;
        answers.rest += outside.rest;
    }
    return Round(QuestionsAfter(answers, inTmuxEnvironment, kitty, pixels, graphics), answers);
}

// Where the pane is on the terminal outside tmux; false if tmux does not say.
bool AskPaneOrigin(PaneOrigin& origin) {
    return ReadPaneOrigin(TtyAskTmux(kPaneFormat, kAnswerWait), origin);
}

class Terminal final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        const ColourDepth depth = ColourDepthOf(HostEnvironment("COLORTERM"));
        TtyWatchSignals(seq::kAlternateOff);
        TtyRaw();
        EnterAlternate();
        const TtySize size = TtyGetSize();
        const TerminalAsked asked = OwnSettings<TerminalValues>(settings).forced.value;
        const bool automatic = asked == TerminalAsked::Auto;
        const TerminalAnswers answers = Ask(automatic, size.width == 0 || size.height == 0,
                                            automatic || asked == TerminalAsked::Sixel);
        // Through tmux, the picture is placed where the pane is on the terminal outside: asked
        // only where sixel would be drawn there.
        PaneOrigin origin;
        tmux_ = answers.throughTmux && ChooseWay(asked, answers, true) == TerminalWay::Sixel &&
                AskPaneOrigin(origin);
        const TerminalWay way = ChooseWay(asked, answers, tmux_);
        const bool kitty = way == TerminalWay::Kitty, sixel = way == TerminalWay::Sixel;
        // A sixel terminal that does not say stays within xterm's default, the common one.
        if (kitty) {
            drawing_ = std::make_unique<KittyDrawing>();
        } else if (sixel) {
            const bool said = answers.graphicsWidth > 0 && answers.graphicsHeight > 0;
            auto drawing = std::make_unique<SixelDrawing>(
                said ? answers.graphicsWidth : kSixelDefaultLimit,
                said ? answers.graphicsHeight : kSixelDefaultLimit, said);
            if (tmux_) drawing->ThroughTmux(origin);
            sixel_ = drawing.get();
            drawing_ = std::move(drawing);
        } else {
            drawing_ = std::make_unique<TextDrawing>(depth);
        }
        // Braille where pixels are one setting or flag away: the status line says which.
        if (!kitty && !sixel) hint_ = WayToPixels(answers);
        askedWidth_ = answers.width;
        askedHeight_ = answers.height;
        synchronized_ = answers.synchronized;
        keyboard_ = answers.keyboard;
        TtyWatchSignals(LeaveBytes());
        Enter();
        // Keys typed while the terminal answered are the first keys.
        Deliver(answers.rest, HostNow());
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    void FrameBoundary() override { HandleEvents(); }

    // Sends what changed since the frame the terminal was last given, unless the terminal has
    // not yet taken that one: then this frame is passed over, and the next is compared with it.
    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        if (!on_) return false;
        Flush();
        if (!out_.empty() || TtyGone()) return false;
        // A resize or a continue is followed once the frame on its way is all sent: asking or
        // clearing in the middle of it would cut a sequence, which swallows what follows (a slow
        // terminal on a busy machine can take longer than any wait worth making).
        if (reenter_) {
            reenter_ = refit_ = false;
            Reask();
            Enter();
        } else if (refit_) {
            refit_ = false;
            Reask();
            Layout();
        }
        // All of it at first and after a layout (the screen was cleared).
        const bool whole = change.Whole() || layoutPending_;
        const PixelRect changed =
            whole ? PixelRect{0, 0, screen.width - 1, screen.height - 1} : change.rect;
        if (changed.Empty()) return true;
        // Shown whole where the terminal can hold a frame back until it has all of it.
        if (synchronized_) out_ += seq::kBeginFrame;
        out_ += layout_;
        layout_.clear();
        layoutPending_ = false;
        drawing_->Encode(screen, whole, changed, out_);
        // The cursor back at the top left: xterm shrunk while the alternate screen's cursor is
        // low blanks the main screen's rows above the shell's prompt.
        out_ += seq::kHome;
        if (synchronized_) out_ += seq::kEndFrame;
        Flush();
        return true;
    }

    // Sent unless the terminal is still taking an earlier frame; the way out waits for it. No
    // question is asked on the way out: an answer after it would land on the shell's line.
    bool ShowLast(const Framebuffer& screen, const FrameChange& change) override {
        refit_ = reenter_ = false;
        return Show(screen, change);
    }

    // Holds the next frame until `deadline`, reading keys and sending the rest of the frame as
    // the terminal takes it.
    void Wait(double deadline) override {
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

    void PumpInput() override {
        // A terminal that went away without a hang-up signal ends the run as the hang-up would.
        if (TtyGone()) NoteBreak();
        HandleEvents();
        Flush();
        Deliver(TtyRead(0), HostNow());
    }

    // The status line says so while Pause holds the run (the frame on the screen stays).
    void Holding(bool on) override {
        status_.held = on;
        if (!on_ || layoutPending_) return;  // the next layout writes it
        out_ += drawing_->Background() + StatusBytes();
        Flush();
    }

    void Restore() override { Leave(); }

    void Close() override {
        Leave();
        TtyClose();
    }

  private:
    // The alternate screen, where the questions are asked too: what a terminal prints of a
    // question it does not know (urxvt, the kitty query) lands there, and the first frame's
    // layout clears it. Entered once, as a second entry would save the cursor over the first.
    void EnterAlternate() {
        if (!alternate_) WriteWithin(seq::kAlternateOn, kDrainWait);
        alternate_ = true;
    }

    // The alternate screen, cursor hidden, no line wrap, black everywhere, keys reported by
    // kitty's protocol where the terminal knows it (Pause among them); then the layout.
    void Enter() {
        EnterAlternate();
        std::string modes = std::string(seq::kCursorHide) + seq::kWrapOff;
        if (keyboard_ && !keysPushed_) modes += seq::kKeysPush;
        keysPushed_ = keyboard_;
        WriteWithin(modes, kDrainWait);
        on_ = true;
        Layout();
    }

    // What undoes Enter: also written by the crash handler, so it is computed ahead. The
    // alternate screen is cleared before it is left: tmux 3.3 lets what is on it into the
    // shell's screen when the pane grew meanwhile (seen with any program that draws there).
    std::string LeaveBytes() const {
        return (keyboard_ ? seq::kKeysPop : "") + drawing_->LeaveBytes() + seq::kColoursOff +
               seq::kClear + seq::kWrapOn + seq::kCursorShow + seq::kAlternateOff;
    }

    // Back to the terminal as it was: the frame being sent is finished first (a sequence cut in
    // the middle would swallow what follows), then the screen, cursor and modes.
    void Leave() {
        if (!on_) return;
        on_ = false;
        Drain();
        layout_.clear();
        WriteWithin(LeaveBytes(), kDrainWait);
        alternate_ = keysPushed_ = false;
        drawing_->Left();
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

    // Fits the picture to the terminal's size now; the screen is cleared and the status line
    // written with the next frame, drawn whole (one synchronized update, where the terminal
    // knows them, so nothing shows between). The last row is the status line: how it draws and
    // how to leave (grey: the default may be black). Only with no frame on its way.
    void Layout() {
        const CellGrid grid = GridOf(TtyGetSize(), askedWidth_, askedHeight_);
        const bool held = status_.held;
        status_ = drawing_->Fit(grid, std::max(1, grid.rows - 1), *mode_);
        status_.held = held;
        if (!hint_.empty()) status_.hint = hint_;
        rows_ = grid.rows;
        columns_ = grid.cols;
        layout_ = drawing_->Background() + drawing_->Clear(grid.rows) + StatusBytes();
        layoutPending_ = true;
    }

    // The status line written over the last row (grey: the default may be black).
    std::string StatusBytes() const {
        return seq::CursorTo(rows_ - 1, 0) + seq::kGrey + seq::kEraseLine +
               StatusLine(status_, columns_ - 1) + seq::kHome;
    }

    // Writes what the terminal takes now of the bytes waiting.
    void Flush() {
        if (out_.empty()) return;
        const std::size_t n = TtyWriteSome(out_);
        out_.erase(0, n);
        if (TtyGone()) out_.clear();
    }

    // Keys from the bytes read, and an Esc whose wait is over.
    void Deliver(std::string_view bytes, double now) {
        keys_.clear();
        decoder_.Feed(bytes, now, keys_);
        decoder_.Expire(now, keys_);
        for (const TerminalKey& key : keys_) {
            switch (key.action) {
                case TerminalKey::Action::Key: QueueKey(key.key); break;
                case TerminalKey::Action::Hold: NoteHold(); break;
                case TerminalKey::Action::Break: NoteBreak(); break;
                case TerminalKey::Action::Suspend: TtyNoteSuspend(); break;
            }
        }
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
            // Stopped by some other means: the shell may have changed the modes meanwhile, set
            // again at once; the screen is set up again with the next frame that goes out.
            TtyWatchSignals(LeaveBytes());
            TtyRaw();
            reenter_ = true;
        } else if (events & kTtyResized) {
            refit_ = true;  // with the next frame that goes out (Show)
        }
    }

    // What the terminal can show now, asked anew after a resize or a resume, as both change
    // with it: its size in pixels where the kernel does not know it, and the largest image (and,
    // through tmux, where the pane is).
    void Reask() {
        // A pane can move on the terminal outside tmux when it changes size. The terminal outside
        // answers through tmux to the active pane: asked only while that is ours (after a split
        // the new pane is), else what it said before stands.
        PaneOrigin origin;
        if (tmux_ && AskPaneOrigin(origin)) sixel_->ThroughTmux(origin);
        if (tmux_ && !OurPaneActive()) return;
        const TtySize size = TtyGetSize();
        const bool pixels = size.width == 0 || size.height == 0;
        if (!pixels && !drawing_->Limited()) return;
        // Who the terminal is was asked at start; only what can change is asked again (of the
        // terminal outside tmux, when the picture goes there).
        const std::string questions = TerminalQuestions(false, pixels, drawing_->Limited());
        const TerminalAnswers answers =
            Round(tmux_ ? TmuxPassthrough(questions) : questions, TerminalAnswers{});
        if (answers.width > 0 && answers.height > 0) {
            askedWidth_ = answers.width;
            askedHeight_ = answers.height;
        }
        if (answers.graphicsWidth > 0 && answers.graphicsHeight > 0)
            drawing_->Limit(answers.graphicsWidth, answers.graphicsHeight);
        Deliver(answers.rest, HostNow());
    }

    void Reenter() {
        refit_ = reenter_ = false;  // done here
        TtyWatchSignals(LeaveBytes());
        TtyRaw();
        EnterAlternate();
        Reask();
        Enter();
        TheScreenLoop().RestartPace();
    }

    const ScreenMode* mode_ = nullptr;
    bool on_ = false;
    bool alternate_ = false;                    // the alternate screen is entered
    std::unique_ptr<TerminalDrawing> drawing_;  // kitty, sixel or text
    SixelDrawing* sixel_ = nullptr;             // the drawing, when it is sixel
    bool tmux_ = false;                         // pictures through tmux to the terminal outside
    std::string hint_;                          // for the status line: how to get more
    bool synchronized_ = false;   // frames are sent inside a synchronized update (mode 2026)
    bool keyboard_ = false;       // keys by kitty's protocol, which reports Pause
    bool keysPushed_ = false;     // and its level is pushed on the alternate screen
    StatusState status_;          // what the status line says
    int rows_ = 0, columns_ = 0;  // the grid the layout was made for
    bool refit_ = false;          // resized: asked again and laid out with the next frame
    bool reenter_ = false;        // resumed: the screen set up again with the next frame
    std::string layout_;          // the clearing and status line the next frame goes out with
    bool layoutPending_ = false;  // laid out since the last frame sent: the next goes whole
    int askedWidth_ = 0, askedHeight_ = 0;  // the text area in pixels, as answered at start
    std::string out_;                       // bytes encoded and not yet taken by the terminal
    KeyDecoder decoder_;
    std::vector<TerminalKey> keys_;
};

}  // namespace

std::string DescribeTerminal(const RunSettings&) {
    std::string error;
    if (!TtyOpen(error)) return "cannot start: no terminal to draw on (" + error + ")";
    TtyWatchSignals(seq::kAlternateOff);
    TtyRaw();
    // Asked on the alternate screen, cleared before it is left: nothing of the questions is left
    // on the shell's screen nor among the list's lines.
    WriteWithin(seq::kAlternateOn, kDrainWait);
    const TtySize size = TtyGetSize();
    const TerminalAnswers answers = Ask(true, size.width == 0 || size.height == 0, true);
    WriteWithin(std::string(seq::kClear) + seq::kAlternateOff, kDrainWait);
    TtyCooked();
    TtyStopWatching();
    TtyClose();
    return DescribeAnswers(answers);
}

Adapter* ProbeTerminal(const RunSettings&) {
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
