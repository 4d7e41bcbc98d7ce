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
    // The rule itself is tested with the shared validator; here that stimuli use it.
    EXPECT_TRUE(se_valid_stimuli_name("Demo_2-b"));
    EXPECT_FALSE(se_valid_stimuli_name("<1>")) << "the start-up name is asked again before a save";
    EXPECT_FALSE(se_valid_stimuli_name("../x"));
}

}  // namespace
