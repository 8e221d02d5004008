// Unit tests of the GLOBE_* settings: defaults, good values, and a clear message for each bad one.
#include "platform/core/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/setting_table.h"

namespace {

// An adapter and a sink with settings of their own, as the binaries' tables have them: each
// room's struct of typed members, its rows bound to them.
enum class Way { Auto, Fast, Small };
// These words are the ones spelled out in kWay's "auto|fast|small", so a word added to one belongs
// in the other too.
constexpr Word<Way> kWays[] = {{"auto", Way::Auto}, {"fast", Way::Fast}, {"small", Way::Small}};
// The tests read three things from a Given: `set` tells whether a value was supplied, `value`
// holds the parsed result or the default, and `text` keeps the characters as supplied.
struct WindowValues {
    Given<bool> fullscreen;
    Given<Way> way;
};
struct SinkValues {
    Given<std::string> dir;
    Given<std::vector<FrameRange>> frames;
};
// A row ties a variable and its command line option to a function that parses the text. The
// function captures nothing and finds its target through OwnSettings, keyed by the struct type, so
// rows naming the same struct fill the same values.
const Setting kFullscreen{"GLOBE_FULLSCREEN",
                          "--fullscreen",
                          true,
                          "0|1",
                          "fullscreen",
                          [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                              // A false result makes the whole read fail, and what was wrong
                              // travels in `e`; "yes" ends up as "GLOBE_FULLSCREEN=yes is not 0 or
                              // 1".
                              return ParseWord(v, kFlagWords,
                                               OwnSettings<WindowValues>(s).fullscreen, e);
                          }};
const Setting kWay{"GLOBE_WAY",
                   "--way",
                   false,
                   "auto|fast|small",
                   "way",
                   [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                       return ParseWord(v, kWays, OwnSettings<WindowValues>(s).way, e);
                   }};
// Declared ahead of kFrames, which takes its address. The function leaves its error parameter
// unnamed because ParseText is not given one.
const Setting kDir{"GLOBE_SNAPSHOT_DIR",
                   "--snapshots",
                   false,
                   "DIR",
                   "folder",
                   [](const Setting&, std::string_view v, RunSettings& s, SettingError&) {
                       return ParseText(v, OwnSettings<SinkValues>(s).dir);
                   }};
// The last two fields name the setting this one depends on and describe it for the message.
// GLOBE_SNAPSHOT_FRAMES=1 without a folder fails with "needs GLOBE_SNAPSHOT_DIR, the folder to
// write them to".
const Setting kFrames{"GLOBE_SNAPSHOT_FRAMES",
                      "--frames",
                      false,
                      "LIST",
                      "frames",
                      [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                          return ParseFrames(v, OwnSettings<SinkValues>(s).frames, e);
                      },
                      &kDir,
                      "the folder to write them to"};
// The array is static so that the rows outlive the call. Their order shows in the full table,
// where GLOBE_FULLSCREEN is expected before GLOBE_WAY.
SettingRows WindowRows() {
    static const Setting* const kRows[] = {&kFullscreen, &kWay};
    return kRows;
}
SettingRows SnapshotRows() {
    static const Setting* const kRows[] = {&kDir, &kFrames};
    return kRows;
}
// Fills the factory slot of the adapter entries; these tests read settings and need no adapter to
// be made.
Adapter* None(const RunSettings&) {
    return nullptr;
}
// The headless entry gives no rows function and so adds no settings. The message for a bad
// GLOBE_VIDEO lists "headless or window", so the names in it do not follow the order of this
// table.
constexpr AdapterEntry kAdapters[] = {{"window", true, None, WindowRows},
                                      {"headless", false, None}};
constexpr SinkEntry kSinks[] = {{nullptr, SnapshotRows}};

using Env = std::map<std::string, std::string>;

// The returned function keeps a reference to `env` and hands out pointers into its strings, so the
// map must outlive both the lookup and the pointers. A missing name gives null, which differs from
// a variable set to an empty string.
EnvLookup LookupIn(const Env& env) {
    return [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}

// `options`: the settings given on the command line, by variable, and the option named.
std::optional<RunSettings> Read(const Env& env, std::string& error, const Env& options = {}) {
    // The same table serves the read and the error text, so a message can refer to other rows,
    // such as the setting a value depends on.
    const auto table = AllSettings(kAdapters, kSinks);
    SettingError bad;
    auto settings = ReadSettings(LookupIn(env), table, AdapterNames(kAdapters), bad);
    // The second lookup maps a variable to the option that supplied it. With {"GLOBE_PACE",
    // "--pace"} in `options` the message starts with "--pace fast"; a variable missing there is
    // named as GLOBE_PACE=fast. On success the text is cleared, so nothing remains from an earlier
    // call.
    error = settings ? "" : SettingErrorText(bad, table, LookupIn(options));
    return settings;
}

// Nothing set must still read successfully. The check that `rooms` is empty comes before any
// OwnSettings call, so it sees just what reading left behind.
TEST(Settings, DefaultsWithNothingSet) {
    std::string error;
    auto s = Read({}, error);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->video, "");
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
    EXPECT_TRUE(s->keys.empty());
    EXPECT_TRUE(s->rooms.empty()) << "an adapter's or sink's settings unset: none kept";
    const WindowValues& window = OwnSettings<WindowValues>(*s);
    EXPECT_FALSE(window.fullscreen.set);
    EXPECT_FALSE(window.fullscreen.value);
    EXPECT_EQ(window.way.value, Way::Auto) << "unset: the struct's default";
    EXPECT_FALSE(OwnSettings<SinkValues>(*s).frames.set);
    EXPECT_EQ(OwnSettings<SinkValues>(*s).dir.value, "");
    EXPECT_EQ(s->pace, PaceChoice::Paced);
}

TEST(Settings, GoodValues) {
    std::string error;
    auto s = Read({{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_SIZE", "320x200"},
                   {"GLOBE_KEYS", "3:esc"},
                   {"GLOBE_SNAPSHOT_DIR", "/tmp/x"},
                   {"GLOBE_SNAPSHOT_FRAMES", "0-9,90,65535"},
                   {"GLOBE_FULLSCREEN", "1"},
                   {"GLOBE_WAY", "small"},
                   {"GLOBE_PACE", "free"}},
                  error);
    ASSERT_TRUE(s.has_value()) << error;
    EXPECT_EQ(s->video, "headless");
    EXPECT_EQ(s->width, 320);
    EXPECT_EQ(s->height, 200);
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0].frame, 3u);
    const WindowValues& window = OwnSettings<WindowValues>(*s);
    EXPECT_TRUE(window.fullscreen.value);
    EXPECT_EQ(window.way.value, Way::Small) << "the word's value, as the table pairs them";
    const SinkValues& sink = OwnSettings<SinkValues>(*s);
    EXPECT_EQ(sink.frames.text, "0-9,90,65535") << "the text as given, for messages";
    EXPECT_EQ(sink.dir.value, "/tmp/x");
    EXPECT_EQ(s->pace, PaceChoice::Free);
    ASSERT_TRUE(sink.frames.set) << "parsed when read";
    // Ranges include both ends: "0-9" lists 0 and 9, and a lone number such as 90 lists itself.
    for (std::uint64_t f : {0, 5, 9, 90, 65535})
        EXPECT_TRUE(FrameListed(sink.frames.value, f)) << f;
    // The neighbours just outside: 10 follows the range 0-9, 89 and 91 surround 90, and 65536 is
    // one past the last number listed.
    for (std::uint64_t f : {10, 89, 91, 65536})
        EXPECT_FALSE(FrameListed(sink.frames.value, f)) << f;
    // A copy of the settings is a copy of each room's values too.
    RunSettings copy = *s;
    // `sink` still refers to the original settings, so the next check fails if the copy shares its
    // values with them.
    OwnSettings<SinkValues>(copy).dir.value = "elsewhere";
    EXPECT_EQ(sink.dir.value, "/tmp/x");
    // 4096 is accepted here and 4097 is refused in the next test, which fixes the limit on the
    // width from both sides.
    EXPECT_EQ(Read({{"GLOBE_SIZE", "4096x1"}}, error)->width, 4096);
}

TEST(Settings, BadValuesNameTheVariable) {
    // Sizes fail for a missing height, a zero or negative side, a width one past the limit, a
    // number too large for a 32-bit integer, and a third part. Among the frame lists, 5-2 runs
    // backwards and "1,,2" has an empty item, quoted as ''. Those rows also set the folder, so
    // that the missing folder is not what gets reported.
    const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
        {{{"GLOBE_VIDEO", "vga"}}, "GLOBE_VIDEO=vga is not an adapter; use headless or window"},
        {{{"GLOBE_SIZE", "640"}}, "GLOBE_SIZE=640 "},
        {{{"GLOBE_SIZE", "0x480"}}, "GLOBE_SIZE=0x480"},
        {{{"GLOBE_SIZE", "640x-1"}}, "GLOBE_SIZE=640x-1"},
        {{{"GLOBE_SIZE", "4097x4096"}}, "GLOBE_SIZE=4097x4096"},
        {{{"GLOBE_SIZE", "99999999999999x2"}}, "GLOBE_SIZE=99999999999999x2"},
        {{{"GLOBE_SIZE", "640x480x2"}}, "GLOBE_SIZE=640x480x2"},
        {{{"GLOBE_KEYS", "1:nope"}}, "GLOBE_KEYS: unknown key 'nope'"},
        {{{"GLOBE_SNAPSHOT_FRAMES", "1"}}, "needs GLOBE_SNAPSHOT_DIR"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "5-2"}},
         "GLOBE_SNAPSHOT_FRAMES: '5-2'"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "1,,2"}},
         "GLOBE_SNAPSHOT_FRAMES: ''"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "a"}},
         "GLOBE_SNAPSHOT_FRAMES: 'a'"},
        {{{"GLOBE_FULLSCREEN", "yes"}}, "GLOBE_FULLSCREEN=yes is not 0 or 1"},
        {{{"GLOBE_WAY", "slow"}}, "GLOBE_WAY=slow is not auto, fast or small"},
        {{{"GLOBE_PACE", "fast"}}, "GLOBE_PACE=fast"},
    };
    for (const auto& [env, message] : cases) {
        std::string error;
        EXPECT_FALSE(Read(env, error).has_value()) << message;
        // A partial match, so a row may hold just the start of a message, as "GLOBE_SIZE=640 "
        // does; its trailing space keeps it from matching a longer value.
        EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
    }
}

// With options on the command line, a bad value is named by the option as typed, and every
// message points to --help; the variable is named when the value came from the environment.
TEST(Settings, BadValuesNameTheOptionThatGaveThem) {
    // `env` holds the values to be read, whichever way they were given, and `options` says which
    // of them came from the command line. In the third case the bad pace came from the environment
    // and is named by its variable, yet the pointer to --help appears because another setting was
    // given as an option.
    const struct {
        Env env, options;
        const char* message;
    } cases[] = {
        {{{"GLOBE_PACE", "fast"}},
         {{"GLOBE_PACE", "--pace"}},
         "--pace fast is not display, free or a number of frames a second from 1 to 1000 (see "
         "globe --help)"},
        {{{"GLOBE_KEYS", "1:nope"}},
         {{"GLOBE_KEYS", "--keys"}},
         "--keys: unknown key 'nope' (see globe --help)"},
        {{{"GLOBE_PACE", "fast"}, {"GLOBE_CARD", "vga"}},
         {{"GLOBE_CARD", "--card"}},
         "GLOBE_PACE=fast is not display, free or a number of frames a second from 1 to 1000 (see "
         "globe "
         "--help)"},
        // What it needs is named the way the user named it.
        {{{"GLOBE_SNAPSHOT_FRAMES", "1"}},
         {{"GLOBE_SNAPSHOT_FRAMES", "--frames"}},
         "--frames needs --snapshots, the folder to write them to (see globe --help)"},
        {{{"GLOBE_SNAPSHOT_FRAMES", "1"}},
         {},
         "GLOBE_SNAPSHOT_FRAMES needs GLOBE_SNAPSHOT_DIR, the folder to write them to"},
        {{{"GLOBE_PACE", "\x1b[2J"}},
         {},
         "GLOBE_PACE=\\x1B[2J is not display, free or a number of frames a second from 1 to 1000"},
        // A number out of range says what the number is, by the alias that gave it.
        {{{"GLOBE_PACE", "0"}},
         {{"GLOBE_PACE", "--fps"}},
         "--fps 0 is not a number of frames a second from 1 to 1000 (see globe --help)"},
        // Two that cannot go together: each named as it was given.
        {{{"GLOBE_SIZE", "320x200"}, {"GLOBE_CARD", "ega"}},
         {{"GLOBE_SIZE", "--size"}, {"GLOBE_CARD", "--card"}},
         "--size is a custom headless screen and cannot be combined with --card ega (see globe "
         "--help)"},
        {{{"GLOBE_SIZE", "320x200"}, {"GLOBE_CARD", "ega"}},
         {{"GLOBE_CARD", "--card"}},
         "GLOBE_SIZE is a custom headless screen and cannot be combined with --card ega (see "
         "globe --help)"},
        {{{"GLOBE_SIZE", "320x200"}, {"GLOBE_CARD", "ega"}},
         {},
         "GLOBE_SIZE is a custom headless screen and cannot be combined with GLOBE_CARD=ega"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(c.env, error, c.options).has_value()) << c.message;
        // Compares the whole message, unlike the test before, so the wording, the order of the
        // names and the presence or absence of the --help pointer are all fixed here.
        EXPECT_EQ(error, c.message);
    }
}

// A GLOBE_* variable no row reads is named with the nearest setting, found by its variable, its
// option or its alias; other variables are none of the program's business.
TEST(Settings, AVariableNoSettingReadsIsNamedWithTheNearest) {
    const std::vector<const Setting*> table = AllSettings(kAdapters, kSinks);
    // GLOBE_FRAMES is matched through the option --frames, though its variable is
    // GLOBE_SNAPSHOT_FRAMES. In the last row the name itself holds an escape character, and the
    // line must show it escaped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GLOBE_CARDS", "GLOBE_CARDS is not a setting; did you mean GLOBE_CARD?"},
        {"GLOBE_FPS", "GLOBE_FPS is not a setting; did you mean GLOBE_PACE?"},  // --fps
        {"GLOBE_FRAMES", "GLOBE_FRAMES is not a setting; did you mean GLOBE_SNAPSHOT_FRAMES?"},
        {"GLOBE_\x1b[2J", "GLOBE_\\x1B[2J is not a setting; did you mean GLOBE_CARD?"},
    };
    for (const auto& [name, line] : cases)
        EXPECT_EQ(UnknownSettings({name}, table), std::vector<std::string>{line}) << name;
    // A name as long as an environment allows: cut in the line, compared with nothing.
    const std::string huge = "GLOBE_" + std::string(100000, 'K');
    // The name is 100006 characters long, yet the line must stay under 200 and carry no
    // suggestion.
    const std::vector<std::string> lines = UnknownSettings({huge}, table);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 200u);
    EXPECT_EQ(lines[0].find("did you mean"), std::string::npos);
    // No line for variables that a row reads, nor for names without the GLOBE_ prefix: GLOBEX has
    // no underscore after GLOBE, so it is left alone like TMUX.
    EXPECT_TRUE(UnknownSettings({"GLOBE_CARD", "GLOBE_KEYS", "TMUX", "GLOBEX"}, table).empty());
}

// A binary lists only the settings it has: the core's, then its adapters' and sinks' own.
TEST(Settings, TheTableIsTheCoresAndEachRowsOwn) {
    std::vector<std::string> names;
    for (const Setting* s : AllSettings(kAdapters, kSinks)) names.emplace_back(s->name);
    // The first six are the core's, the next two come from WindowRows and the last two from
    // SnapshotRows. A new core setting changes this list and also the count of 6 below.
    const std::vector<std::string> expected = {
        "GLOBE_VIDEO",        "GLOBE_CARD",           "GLOBE_SIZE",       "GLOBE_PACE",
        "GLOBE_KEYS",         "GLOBE_KEYLOG",         "GLOBE_FULLSCREEN", "GLOBE_WAY",
        "GLOBE_SNAPSHOT_DIR", "GLOBE_SNAPSHOT_FRAMES"};
    EXPECT_EQ(names, expected);
    names.clear();
    // Empty tables must work too: without the two window rows and the two snapshot rows, ten
    // settings shrink to six.
    for (const Setting* s : AllSettings({}, {})) names.emplace_back(s->name);
    EXPECT_EQ(names.size(), 6u) << "no adapter or sink: the core's rows alone";
}

}  // namespace
