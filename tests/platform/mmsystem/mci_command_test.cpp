/*
 * Checks how an MCI command string is cut into words and how two words are compared. The cutting
 * returns 0 or an error code and puts the words into the caller's vector.
 */
#include "platform/mmsystem/mci_command.h"

#include <gtest/gtest.h>

namespace {

using win::mci::SplitCommand;

TEST(MciCommand, SplitsAtBlanksAndKeepsQuotedWordsWhole) {
    struct Case {
        const char* command;
        std::vector<std::string> words;
    };
    // A quote opens a quoted word only at the start of a word; elsewhere it is an ordinary
    // character, so stop"a b" is cut at its blank. A quoted empty word is kept as a word.
    const Case cases[] = {
        {"play mci0 notify", {"play", "mci0", "notify"}},
        {"  open   C:\\A.WAV\ttype waveaudio\r\n", {"open", "C:\\A.WAV", "type", "waveaudio"}},
        {"open \"C:\\MY SOUNDS\\A.WAV\" alias a", {"open", "C:\\MY SOUNDS\\A.WAV", "alias", "a"}},
        {"status \"\" mode", {"status", "", "mode"}},
        {"play x\"y", {"play", "x\"y"}},
        {"stop\"a b\"", {"stop\"a", "b\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> words;
        EXPECT_EQ(SplitCommand(c.command, &words), 0u);
        EXPECT_EQ(words, c.words);
    }
}

TEST(MciCommand, RefusesEmptyCommandsAndOpenQuotes) {
    // The vector starts filled to show that a failing call empties it.
    std::vector<std::string> words = {"left over"};
    EXPECT_EQ(SplitCommand("", &words), win::MCIERR_MISSING_COMMAND_STRING);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(SplitCommand(" \t\r\n", &words), win::MCIERR_MISSING_COMMAND_STRING);
    // The word "open" comes before the unclosed quote, yet it must not be left in the vector.
    EXPECT_EQ(SplitCommand("open \"C:\\A.WAV alias a", &words), win::MCIERR_NO_CLOSING_QUOTE);
    EXPECT_TRUE(words.empty());
}

TEST(MciCommand, WordsMatchWithoutRegardToCase) {
    EXPECT_TRUE(win::mci::SameWord("WaveAudio", "waveaudio"));
    EXPECT_TRUE(win::mci::SameWord("", ""));
    // One word is the start of the other, so the lengths must count too.
    EXPECT_FALSE(win::mci::SameWord("mci1", "mci10"));
    EXPECT_FALSE(win::mci::SameWord("mci1", "mci2"));
}

} // namespace
