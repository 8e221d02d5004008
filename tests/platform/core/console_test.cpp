// Unit tests of the console service: key order, the break key's exact behaviour at NextKey and
// at a line end, and the text screen's encoding and line ends.
#include "platform/core/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "platform/core/console_feed.h"

namespace {

class Console : public ::testing::Test {
  protected:
    void SetUp() override { ResetConsoleForTest(); }
};

TEST_F(Console, KeysComeOutInTheOrderTypedAndTestingTakesNothing) {
    EXPECT_FALSE(KeyWaiting());
    for (unsigned char c : {'x', '\0', '\x3b', '\x1b'}) QueueKey(c);
    for (unsigned char c : {'x', '\0', '\x3b', '\x1b'}) {
        EXPECT_TRUE(KeyWaiting());
        EXPECT_TRUE(KeyWaiting());
        EXPECT_EQ(NextKey(), c);
    }
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(Console, InputPumpRunsAtEveryKeyTest) {
    static int pumped;
    pumped = 0;
    SetInputPump([] {
        if (++pumped == 2) QueueKey('k');
    });
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(NextKey(), 'k');
}

TEST_F(Console, ABreakCountsAsAWaitingKey) {
    NoteBreak();
    EXPECT_TRUE(KeyWaiting());
    ResetConsoleForTest();
}

// The Pause key: the next key, one or two characters, ends the hold and is thrown away; those
// after it are keys again.
TEST_F(Console, TheKeyThatEndsAHoldIsThrownAway) {
    QueueKey('a');
    NoteHold();
    EXPECT_TRUE(Held());
    QueueKey(PcExtended(59));  // F1 ends it
    EXPECT_FALSE(Held());
    QueueKey('b');
    EXPECT_EQ(NextKey(), 'a');  // typed before the hold: still there
    EXPECT_EQ(NextKey(), 'b');
    EXPECT_FALSE(KeyWaiting());
    NoteHold();
    QueueKey('c');
    EXPECT_FALSE(Held());
    EXPECT_FALSE(KeyWaiting());
    NoteHold();
    EndHold();  // the page's resume: nothing thrown away
    QueueKey('d');
    EXPECT_EQ(NextKey(), 'd');
}

using ConsoleDeathTest = Console;

TEST_F(ConsoleDeathTest, BreakAtNextKeyDiscardsKeysWritesCaretCAndEndsWith255) {
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            QueueKey('a');
            QueueKey(27);
            NoteBreak();
            NextKey();
        },
        ::testing::ExitedWithCode(255), "^\\^C\r\n$");
}

TEST_F(ConsoleDeathTest, SignalsPlayTheBreakKey) {
    for (int sig : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                setsid();
                StartConsole();
                raise(sig);  // only noted: the process goes on until the next key read
                if (!KeyWaiting()) _exit(7);
                NextKey();
            },
            ::testing::ExitedWithCode(255), "^\\^C\r\n$")
            << sig;
    }
}

TEST_F(ConsoleDeathTest, AnInheritedIgnoredSignalStaysIgnored) {
    EXPECT_EXIT(
        {
            setsid();
            signal(SIGINT, SIG_IGN);
            StartConsole();
            raise(SIGINT);
            _exit(KeyWaiting() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleDeathTest, TextScreenShowsCodePage437AsUtf8WithCrLf) {
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            WriteText("program kil\x82p");
            WriteLineEnd();
            WriteText("half");
            Halt(9);  // text without a line end still reaches the screen at exit
        },
        ::testing::ExitedWithCode(9), "^program kil\xC3\xA9p\r\nhalf$");
}

TEST_F(ConsoleDeathTest, BreakIsActedOnRightAfterTheNextLine) {
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            WriteText("one");
            NoteBreak();
            WriteLineEnd();
            WriteText("two");
            WriteLineEnd();
        },
        ::testing::ExitedWithCode(255), "^one\r\n\\^C\r\n$");
}

}  // namespace
