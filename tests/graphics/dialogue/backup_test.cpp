// Continuous backup: journal names, the entries recorded, replay, restore and the form.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/text.h"
#include "dialogue_support.h"
#include "graphics/backup.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"

namespace {

std::string read(const dlgtest::Display& d, const char* name) { return testutil::read_file(d.dir.file(name)); }

TEST(Backup, JournalIsNamedByTheInstance) {
    char name[32];
    struct Case {
        const char* instance;
        const char* expected;
    } cases[] = {{"1", "bku1.tmp"}, {"2", "bku2.tmp"}, {"", "bku1.tmp"}, {nullptr, "bku1.tmp"},
                 {"123456789012", "bku12345678.tmp"}};
    for (const Case& c : cases) {
        bk_journal_name(name, sizeof name, c.instance);
        EXPECT_STREQ(name, c.expected);
    }
}

TEST(Backup, YesStartsAFreshJournalOfTheInstance) {
    dlgtest::Display d;
    testutil::write_file(d.dir.file("bku3.tmp"), "BACKUP\r\nold entries\r\n");
    testutil::write_file(d.dir.file("bku1.tmp"), "BACKUP\r\nanother instance's\r\n");
    std::snprintf(bk_state().instance, sizeof bk_state().instance, "3");
    EXPECT_EQ(bk_choose(BK_ON), BK_ON);
    EXPECT_EQ(read(d, "bku3.tmp"), "BACKUP\r\n");
    EXPECT_EQ(read(d, "bku1.tmp"), "BACKUP\r\nanother instance's\r\n");
    EXPECT_EQ(gk_state().journal_name, "bku3.tmp");
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
    // Closing the kernel deletes the journal.
    gk_close_kernel();
    EXPECT_FALSE(testutil::file_exists(d.dir.file("bku3.tmp")));
}

TEST(Backup, NoMeansNoJournal) {
    dlgtest::Display d;
    EXPECT_EQ(bk_choose(BK_OFF), BK_OFF);
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_SUSPENDED);
    gk_state().journal.record_line("nothing");
    EXPECT_FALSE(testutil::file_exists(d.dir.file("bku1.tmp")));
}

TEST(Backup, EveryKeyIsJournalledAsItself) {
    dlgtest::Display d;
    ASSERT_EQ(bk_choose(BK_ON), BK_ON);
    GkJournalHooks& j = gk_state().journal;
    j.record_locator(5, 13, 0.25, 0.5);     // Enter
    j.record_locator(-1, 'D', 2.5, 0);      // a delay
    j.record_locator(1, '#', 1, 2);
    j.record_locator(1001, 'a', 10.5, -3.25);
    j.record_line("typed line");
    j.record_key(13);
    j.record_key('x');
    j.record_locator(2, ' ', 0, 0);
    j.record_locator(2, 200, 0, 0);
    EXPECT_EQ(read(d, "bku1.tmp"),
              "BACKUP\r\n"
              "5 #13 0.250000 0.500000\r\n"
              "-1 D 2.500000 0.000000\r\n"
              "1 # 1.000000 2.000000\r\n"
              "1001 a 10.500000 -3.250000\r\n"
              "typed line\r\n"
              "\rx2 #32 0.000000 0.000000\r\n"
              "2 #200 0.000000 0.000000\r\n");
}

TEST(Backup, ReplayGivesTheInputsBackAndRecordingGoesOn) {
    // The user's file: keys below 33 as '#' and code, an old-style bare '#', a delay, a
    // line, and keys running into a locator entry.
    const std::string saved =
        "BACKUP and a comment\r\n"
        "5 #13 0.250000 0.500000\r\n"
        "-1 D 0.000000 0.000000\r\n"
        "1 # 1.000000 2.000000\r\n"
        "typed line   \r\n"
        "\rx1001 a 10.500000 -3.250000\r\n";
    dlgtest::Display d("type saved.bak\npick 10 20\nwait 300\n");
    testutil::write_file(d.dir.file("saved.bak"), saved);
    ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_REPLAY);
    EXPECT_EQ(gk_state().journal_name, "bku1.tmp");
    int t = -1;
    double x, y;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), 13);
    EXPECT_EQ(t, 5);
    EXPECT_DOUBLE_EQ(x, 0.25);
    EXPECT_DOUBLE_EQ(y, 0.5);
    // The delay is waited and passed over.
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '#');
    EXPECT_EQ(t, 1);
    char line[81];
    tw_read_line(line, sizeof line, "\nLine = ", TEXT_TRIM_NONE);
    EXPECT_STREQ(line, "typed line");
    EXPECT_EQ(tw_read_key(), 13);
    EXPECT_EQ(tw_read_key(), 'x');
    EXPECT_EQ(gk_request_locator(&t, &x, &y), 'a');
    EXPECT_EQ(t, 1001);
    EXPECT_DOUBLE_EQ(y, -3.25);
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_REPLAY);
    // The journal ends: the next input is live (the script's pick) and is recorded behind
    // the replayed entries in the program's own journal; the user's file is only read.
    t = -1;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
    EXPECT_EQ(read(d, "saved.bak"), saved);
    std::string journal = read(d, "bku1.tmp");
    ASSERT_EQ(journal.substr(0, saved.size()), saved);
    EXPECT_EQ(journal.substr(saved.size(), 2), "0 ") << journal;
    // A normal end deletes the journal, never the user's file.
    gk_close_kernel();
    EXPECT_FALSE(testutil::file_exists(d.dir.file("bku1.tmp")));
    EXPECT_EQ(read(d, "saved.bak"), saved);
}

TEST(Backup, ReplayedDelaysRunOnTheDisplayClockAndAreBounded) {
    // The headless display's clock is virtual: a replayed pause moves it by the pause,
    // held to an hour, and never waits on the wall clock.
    struct Case {
        const char* delay;
        int64_t expected_ms;
    } cases[] = {
        {"-1 D 5.000000 0.000000", 5000},
        {"-1 D 0.250000 0.000000", 250},
        {"-1 D 1000000000.000000 0.000000", 3600 * 1000},   // 31 years asked for
        {"-1 D 3601.500000 0.000000", 3600 * 1000},
        {"-1 D -7.000000 0.000000", 0},
        {"-1 D 0.000000 0.000000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        dlgtest::Display d("type saved.bak\npick 10 20\n");
        testutil::write_file(d.dir.file("saved.bak"), std::string("BACKUP\r\n") + c.delay + "\r\n1 # 1.0 2.0\r\n");
        ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
        int64_t before = ras_clock_ms();
        int t = -1;
        double x, y;
        EXPECT_EQ(gk_request_locator(&t, &x, &y), '#');
        EXPECT_EQ(ras_clock_ms() - before, c.expected_ms);
    }
}

TEST(Backup, AKeyEndsAReplayedDelayAndIsTaken) {
    dlgtest::Display d("type saved.bak\nkey q\npick 10 20\n");
    testutil::write_file(d.dir.file("saved.bak"), "BACKUP\r\n-1 D 600.000000 0.000000\r\n1 # 1.0 2.0\r\n");
    ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
    int t = -1;
    double x, y;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '#');
    EXPECT_LT(ras_clock_ms(), 600 * 1000);
    // The journal has ended: the next input is the script's pick, not the key.
    t = -1;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
}

TEST(Backup, ReplayStopsAtAnEntryThatDoesNotFit) {
    const std::string saved =
        "BACKUP\r\n"
        "1 1 0.500000 0.500000\r\n"
        "GARBAGE IN PLACE OF A LOCATOR ENTRY\r\n"
        "2 1 0.100000 0.100000\r\n";
    dlgtest::Display d("type saved.bak\npick 10 20\nwait 300\n");
    testutil::write_file(d.dir.file("saved.bak"), saved);
    ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
    int t = -1;
    double x, y;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(t, 1);
    EXPECT_DOUBLE_EQ(x, 0.5);
    // The garbage ends the replay: this input is the script's, and the journal keeps only
    // the replayed entry before the new one.
    t = -1;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(t, 0);
    std::string journal = read(d, "bku1.tmp");
    EXPECT_EQ(journal.substr(0, 31), "BACKUP\r\n1 1 0.500000 0.500000\r\n");
    EXPECT_EQ(journal.find("GARBAGE"), std::string::npos);
    EXPECT_EQ(journal.find("0.100000"), std::string::npos);
    EXPECT_EQ(journal.substr(31, 2), "0 ");
    EXPECT_EQ(read(d, "saved.bak"), saved);
}

TEST(Backup, ReplayRefusesPointsThatAreNoNumbers) {
    // A damaged journal must not hand the program a point it cannot draw.
    for (const char* entry : {"1 1 nan 0.500000", "1 1 0.500000 -inf", "1 1 1e999 0.5", "1 1 0.5 1e39"}) {
        SCOPED_TRACE(entry);
        const std::string saved = std::string("BACKUP\r\n") + entry + "\r\n";
        dlgtest::Display d("type saved.bak\npick 10 20\nwait 300\n");
        testutil::write_file(d.dir.file("saved.bak"), saved);
        ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
        int t = 7;
        double x = 0, y = 0;
        EXPECT_EQ(gk_request_locator(&t, &x, &y), '1') << "the script's pick, live";
        EXPECT_EQ(t, 0);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
        EXPECT_EQ(read(d, "bku1.tmp").substr(0, 10), "BACKUP\r\n0 ");
    }
}

TEST(Backup, ReplayedLineLongerThanItsBufferEndsTheReplay) {
    const std::string saved = "BACKUP\r\nfar too long for the buffer\r\nshort\r\n";
    dlgtest::Display d("type saved.bak\ntype live\n");
    testutil::write_file(d.dir.file("saved.bak"), saved);
    ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
    char line[11];
    tw_read_line(line, sizeof line, "\nName = ", TEXT_TRIM_NONE);
    EXPECT_STREQ(line, "live");
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
    bool told = false;
    for (int k = 0; k < 10; ++k)
        if (std::string(tw_line_text(k)).find("the restore ends here") != std::string::npos) told = true;
    EXPECT_TRUE(told);
    // The refused line and what followed it are not in the journal; the live line is.
    EXPECT_EQ(read(d, "bku1.tmp"), "BACKUP\r\nlive\r\n");
}

TEST(Backup, RestoringTheJournalItselfReplaysIt) {
    const std::string journal = "BACKUP\r\n1 1 0.500000 0.500000\r\n";
    dlgtest::Display d("type bku1.tmp\npick 10 20\nwait 300\n");
    testutil::write_file(d.dir.file("bku1.tmp"), journal);
    ASSERT_EQ(bk_choose(BK_RESTORE), BK_RESTORE);
    int t = -1;
    double x, y;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(t, 1);
    t = -1;
    gk_request_locator(&t, &x, &y);
    std::string now = read(d, "bku1.tmp");
    EXPECT_EQ(now.substr(0, journal.size()), journal);
    EXPECT_GT(now.size(), journal.size());
}

TEST(Backup, RestoreRefusesFilesThatAreNoJournal) {
    dlgtest::Display d("type nope.bak\ntype empty.bak\ntype wrong.bak\nkey ENTER\n");
    testutil::write_file(d.dir.file("empty.bak"), "");
    testutil::write_file(d.dir.file("wrong.bak"), "BACKU\r\n1 1 0 0\r\n");
    EXPECT_EQ(bk_choose(BK_RESTORE), 0) << "an empty answer gives up";
    EXPECT_NE(gk_state().journal_mode, GK_JOURNAL_REPLAY);
    std::string log = read(d, "cae.err");
    EXPECT_NE(log.find("Can't open nope.bak"), std::string::npos) << log;
    EXPECT_NE(log.find("empty.bak is empty."), std::string::npos) << log;
    EXPECT_NE(log.find("wrong.bak is not a backup file."), std::string::npos) << log;
    EXPECT_FALSE(testutil::file_exists(d.dir.file("bku1.tmp")));
}

// The start-up form in the middle of the screen: window 0..40 by 0..9 on NDC 0.25..0.75 by
// 0.3..0.45, so a form unit is 12.7875 pixels across and 17.04 up. YES lies at 27..31.5 by
// 5.6..7.8, QUIT at 27..37.5 by 0.6..2.8.
std::string form_pick(double fx, double fy) {
    char line[64];
    std::snprintf(line, sizeof line, "pick %ld %ld\nwait 300\n", std::lround((0.25 + fx / 40 * 0.5) * 1023),
                  std::lround((0.3 + fy / 9 * 0.15) * 767 / 0.75));
    return line;
}
const float kViewport[4] = {0.25f, 0.30f, 0.75f, 0.45f};

TEST(Backup, FormChoices) {
    {
        // A miss, then YES.
        dlgtest::Display d(form_pick(5, 1) + form_pick(29, 6.5));
        EXPECT_EQ(bk_backup_form("4", kViewport), 1);
        EXPECT_EQ(read(d, "bku4.tmp"), "BACKUP\r\n");
        EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
        EXPECT_TRUE(ring_is_empty(form_state().forms));
    }
    {
        dlgtest::Display d(form_pick(30, 2));
        EXPECT_EQ(bk_backup_form("1", kViewport), 0) << "QUIT";
        EXPECT_FALSE(testutil::file_exists(d.dir.file("bku1.tmp")));
    }
    {
        // R asks for the backup file at once.
        dlgtest::Display d("key R\ntype saved.bak\n");
        testutil::write_file(d.dir.file("saved.bak"), "BACKUP\r\n");
        EXPECT_EQ(bk_backup_form("1", kViewport), 1);
        EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_REPLAY);
        EXPECT_EQ(read(d, "bku1.tmp"), "BACKUP\r\n");
    }
}

bool dialogue_shows(const char* text) {
    for (int k = 0; k < 10; ++k)
        if (std::string(tw_line_text(k)).find(text) != std::string::npos) return true;
    return false;
}

TEST(Backup, FormSaysYouMissedOnlyForAMiss) {
    {
        // FILE, then an empty answer: the form asks again without a word about a miss.
        dlgtest::Display d(form_pick(30, 4) + "key ENTER\n" + form_pick(30, 2));
        EXPECT_EQ(bk_backup_form("1", kViewport), 0);
        EXPECT_TRUE(dialogue_shows("Backup file = "));
        EXPECT_FALSE(dialogue_shows("You missed."));
    }
    {
        dlgtest::Display d(form_pick(5, 1) + form_pick(30, 2));
        EXPECT_EQ(bk_backup_form("1", kViewport), 0);
        EXPECT_TRUE(dialogue_shows("You missed."));
    }
}

}  // namespace
