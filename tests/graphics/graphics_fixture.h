// Shared set-up of the graphics tests: a scratch working directory with the fixture device
// file, palette and logical names, the headless display and a fresh kernel.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lgn.h"
#include "base/mem.h"
#include "graphics/dialogue.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/gk_display.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "testutil/testutil.h"

class GraphicsTest : public ::testing::Test {
protected:
    GraphicsTest() : dir_(true) {}

    void SetUp() override {
        gk_reset_for_tests();
        tw_reset_for_tests();
        tw_install_hooks();
        lgn_reset_for_tests();
        mem_reset_for_tests();
        env_.set("FG_DISPLAY", "headless");
        env_.unset("CAE_INPUT");
        for (const char* f : {"device.ini", "flash.pal", "cae.lgn"})
            testutil::write_file(dir_.file(f), testutil::read_file(testutil::fixture(std::string("graphics/") + f)));
    }

    void TearDown() override {
        gk_reset_for_tests();
        tw_reset_for_tests();
        lgn_reset_for_tests();
    }

    void script(const std::string& text) {
        testutil::write_file(dir_.file("input.txt"), text);
        env_.set("CAE_INPUT", dir_.file("input.txt"));
    }

    // Opens the display from the fixture device file as the program "scene".
    void open_display() {
        char name[32] = "";
        settings_ = TerminalSettings{};
        settings_.window_factor = 1.0;
        ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &settings_), 1);
        ASSERT_STREQ(name, "FLASH");
    }

    // Transformation 1 maps world units onto device pixels (window 0..1023 x 0..767 onto the
    // whole NDC screen); transformation 2 maps 0..10 x 0..10 onto 0.5..0.75 x 0.25..0.5.
    static void two_transformations() {
        const float w1[] = {0, 0, 1023, 767}, v1[] = {0, 0, 1, 0.75f};
        const float w2[] = {0, 0, 10, 10}, v2[] = {0.5f, 0.25f, 0.75f, 0.5f};
        gk_set_window(1, w1);
        gk_set_viewport(1, v1);
        gk_set_window(2, w2);
        gk_set_viewport(2, v2);
    }

    static std::vector<uint8_t> screen() {
        return std::vector<uint8_t>(ras_framebuffer(), ras_framebuffer() + ras_width() * ras_height());
    }

    testutil::TempDir dir_;
    testutil::ScopedEnv env_;
    TerminalSettings settings_{};
};
