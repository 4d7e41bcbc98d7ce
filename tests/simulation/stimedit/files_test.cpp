// The rules of saving that need no screen: which names a stimuli may take, and when a save
// must ask before it replaces a description.
#include <gtest/gtest.h>

#include "simulation/stimedit/files.h"
#include "simulation/stimedit/stimuli.h"
#include "testutil/testutil.h"

namespace {

TEST(StimeditFiles, ASaveAsksBeforeReplacingADescriptionOfAnotherBuffer) {
    testutil::TempDir dir(true);
    testutil::write_file(dir.file("demo.gsd"), "x");
    Stimuli* s = se_stimuli_new("demo", 1.0, 0);
    s->named = true;
    EXPECT_TRUE(se_supersede_needed(s)) << "named, but never loaded from or saved to demo.gsd";
    s->file_name = "demo";
    EXPECT_FALSE(se_supersede_needed(s)) << "its own file";
    s->file_name = "other";
    EXPECT_TRUE(se_supersede_needed(s)) << "renamed since it was saved as other.gsd";
    s->name = "fresh";
    EXPECT_FALSE(se_supersede_needed(s)) << "no fresh.gsd to replace";
    se_stimuli_free(s);
}

TEST(StimeditFiles, StimuliNamesFollowTheDesignNameRule) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"demo", true}, {"Demo_2-b", true}, {"a", true}, {"-demo", false}, {"", false}, {"de mo", false},
        {"../x", false}, {"a/b", false}, {"a\\b", false}, {"<1>", false}, {"x.y", false},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst", true},    // 46
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", false},  // 47
        {"d\xc3\xa9mo", false},
    };
    for (const Case& c : cases) EXPECT_EQ(se_valid_stimuli_name(c.name), c.ok) << c.name;
}

}  // namespace
