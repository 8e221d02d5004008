// Writes the man page, globe(6), from the desktop binary's settings and adapter tables, so the
// page never drifts from what the program reads. Run at build time: globe_manpage > globe.6
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"

namespace {

// Text for troff: backslashes and dashes escaped, no line starting with a dot or quote.
std::string Roff(std::string_view text) {
    std::string out;
    // Escaping in a single pass keeps the backslashes added for dashes from being escaped again:
    // "--help" becomes "\-\-help".
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The zero-width \& stops troff from taking a leading dot or quote as the start of a request.
    // Escaped characters begin with a backslash, so testing the output is the same as testing the
    // input here.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// A troff request must start its line, so whatever was printed before has to end with a newline.
// The name is printed without escaping.
void Section(const char* name) {
    std::printf(".SH %s\n", name);
}

}  // namespace

// Prints the page to standard output in reading order, so moving a block moves its section.
// Strings from the tables pass through Roff, while the fixed text already carries its own troff
// markup and must not.
int main() {
    std::printf(".TH GLOBE 6 \"\" \"globe %s\" \"Games Manual\"\n", GLOBE_VERSION);
    Section("NAME");
    std::printf("globe \\- a globe of 3,600 coloured dots, turned one degree more every frame\n");
    Section("SYNOPSIS");
    std::printf(".B globe\n.RI [ OPTION ]...\n");
    Section("DESCRIPTION");
    // This text is itself the printf format, so a literal percent sign in it would have to be
    // doubled.
    std::printf(
        "A rebuild of a classic full-screen PC graphics demo: ten meridian and ten parallel rings "
        "of 180 dots each, radius 200 pixels, on a 640x480 16-colour screen, redrawn frame after "
        "frame and turned one degree further about the horizontal axis each time, until Esc.\n"
        ".PP\nOn a desktop it opens a window, scaled by the largest whole factor that fits; "
        "without a display it writes the original's two-line report on the text screen and ends "
        "with status 0.\n.PP\nEvery option stands for an environment variable, named below; an "
        "option wins over its variable.\n");
    // The table holds pointers, and both the OPTIONS and the ENVIRONMENT loops walk it, which
    // keeps the two sections in the same order.
    const std::vector<const Setting*> table = AllSettings(Adapters(), FrameSinks());
    Section("OPTIONS");
    for (const Setting* s : table) {
        std::printf(".TP\n.B %s", Roff(s->option).c_str());
        // A flag takes no argument, so its value text is left out here; the ENVIRONMENT loop
        // prints it for flags too.
        if (!s->flag) std::printf(" \\fI%s\\fR", Roff(s->value).c_str());
        // The strings Roff returns live until the end of the whole printf statement, so their
        // c_str() pointers stay valid for the call.
        std::printf("\n%s (\\fB%s\\fR).\n", Roff(s->meaning).c_str(), Roff(s->name).c_str());
        // The alias gets an entry of its own with a fixed N as its argument. The null test has to
        // come first, since Roff would build a string_view from the pointer.
        if (s->alias != nullptr)
            std::printf(".TP\n.B %s \\fIN\\fR\nThe same as \\fB%s\\fR \\fIN\\fR.\n",
                        Roff(s->alias).c_str(), Roff(s->option).c_str());
    }
    std::printf(".TP\n.B \\-\\-help\nPrint the options and their variables, and exit.\n");
    std::printf(".TP\n.B \\-\\-version\nPrint the version and the source revision, and exit.\n");
    Section("ENVIRONMENT");
    for (const Setting* s : table)
        std::printf(".TP\n.B %s=\\fI%s\\fR\n%s; the same as \\fB%s\\fR.\n", Roff(s->name).c_str(),
                    Roff(s->value).c_str(), Roff(s->meaning).c_str(), Roff(s->option).c_str());
    // The sentence is left open here; each adapter adds its name with a leading space, and the
    // full stop after the loop closes it.
    std::printf(".PP\nAdapters for \\fBGLOBE_VIDEO\\fR:");
    for (const AdapterEntry& a : Adapters())
        std::printf(" \\fB%s\\fR%s", Roff(a.name).c_str(), a.detectable ? "" : " (never detected)");
    std::printf(".\n");
    // From here on the text is written by hand and not drawn from the tables, so a change to the
    // keys, exit codes or file names has to be repeated here.
    Section("KEYS");
    std::printf(
        ".TP\n.B Esc\nEnds the demo after the frame that reads it; status 0.\n"
        ".TP\n.B any other key\nRead, one per frame, and ignored; extended keys arrive as 0 and "
        "the PC scan code.\n"
        ".TP\n.B Ctrl+Pause, Ctrl+ScrollLock, the close button, SIGINT, SIGTERM, SIGHUP, SIGQUIT\n"
        "The break key: the frame is finished, ^C is written and the process ends with status "
        "255. Not ended 3 seconds after the signal, or given a second one, it ends at once.\n"
        ".TP\n.B Alt+Enter\nToggles fullscreen.\n"
        ".TP\n.B PrtSc\nSaves the screen as globe\\-NNNN.png in the current folder.\n"
        ".TP\n.B Shift+PrtSc\nStarts and stops recording into globe\\-NNNN.gif in the current "
        "folder.\n");
    Section("EXIT STATUS");
    std::printf(
        ".TP\n.B 0\nEsc, or graphics could not start and the report was written.\n"
        ".TP\n.B 1\nDrawing with graphics off (never done by the demo).\n"
        ".TP\n.B 2\nA bad command line or setting, or a file or folder that cannot be written.\n"
        ".TP\n.B 3\nA snapshot, recording or the key log could not be written while running.\n"
        ".TP\n.B 4\nThe display went away.\n"
        ".TP\n.B 255\nThe break key.\n");
    Section("FILES");
    std::printf(
        ".TP\n.I globe\\-NNNN.png, globe\\-NNNN.gif\nScreen saves and recordings made in the "
        "window, in the current folder, never overwriting a file.\n"
        ".TP\n.I DIR/frame\\-NNNNNN.png\nSnapshots, with \\fB\\-\\-snapshots\\fR.\n");
    return 0;
}
