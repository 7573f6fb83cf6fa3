// Inputs the fuzz targets (fuzz/) found faults with, each replayed the way its
// target feeds it, next to the smallest case that shows the same fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZBlib.h"
#include "app.h"
#include "headless/headless.h"
#include "support/support.h"

namespace {

using Bytes = std::vector<uint8_t>;

int16_t Get16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

// ---------------------------------------------------------------------------------
// Text layout (fuzz_text)
// ---------------------------------------------------------------------------------

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_Init();
        ZB_LoadTextBg(1);
    }

    // fuzz_text's reading of an input: 16 bytes of settings, then the text.
    int16_t Lay(const Bytes& in) {
        std::string text(in.begin() + 16, in.end());
        int16_t n = ZB_CreateTextEx(1, in[15], Get16(&in[0]), Get16(&in[2]), Get16(&in[4]), Get16(&in[6]),
                                    text.c_str(), 0xFFFF, in[8] % 6, in[12] % 34, (int8_t)in[9], (int8_t)in[10],
                                    (int8_t)(in[11] % 5), in[13], (int8_t)in[14] * 20);
        zb_whenrefresh(0, 1023);
        return n;
    }
};

// "ab " and a word far wider than a box 61 pixels wide in every font.
const char* const kWide = "ab wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww";

// A word too wide for the box after a space is taken back at every new line; with a
// line gap that cancels the font height (or more) the lines never reach the bottom
// of the box, so the layout used to run on for ever (signed overflow of the pen).
TEST_F(TextLayout, WordThatNeverFitsWithLinesThatDoNotMoveDownEnds) {
    const Bytes found = {0xe1, 0x04, 0x00, 0x04, 0x01, 0x00, 0x61, 0x60, 0x00, 0x00, 0xa2, 0x8f, 0x78,
                         0x37, 0x20, 0x70, 0x72, 0x67, 0x73, 0x73, 0x2c, 0x20, 0x73, 0x6f, 0x74};
    EXPECT_LE(Lay(found), 9) << "at most the text's own letters";

    for (uint8_t font = 0; font < ZB_NDEFFONTS; font++) {
        zb_textdecompress(font);
        const int h = zb_fonts[font]->height;
        for (int linegap : {-h, -h - 1, -128}) {
            SCOPED_TRACE("font " + std::to_string(font) + " linegap " + std::to_string(linegap));
            int16_t n = ZB_CreateTextEx(1, 0, 0, 0, 60, 300, kWide, 0xFFFF, font, 32, 0,
                                        (int8_t)linegap, 0, 0, 100);
            // "ab " stays on the first line; the wide word is never shown.
            EXPECT_EQ(n, 3);
            EXPECT_EQ(ZB_LetterPos.letter[0].c, 'a');
        }
    }
}

// The same word with lines that do move down still fills the box with empty lines
// and stops at its bottom, as before.
TEST_F(TextLayout, WordThatNeverFitsWithLinesMovingDownStopsAtTheBottom) {
    zb_textdecompress(1);
    const int h = zb_fonts[1]->height;
    for (int linegap : {-h + 1, 0, 5}) {
        SCOPED_TRACE("linegap " + std::to_string(linegap));
        int16_t n = ZB_CreateTextEx(1, 0, 0, 0, 60, 200, kWide, 0xFFFF, 1, 32, 0, (int8_t)linegap, 0, 0, 100);
        EXPECT_EQ(n, 3);
        int y = ZB_LetterPos.letter[3].y;  // the end position: the last line started
        EXPECT_GT(y + 2 * h, 200) << "the layout ran until the box was full";
        EXPECT_LE(y, 200);
    }
}

// ---------------------------------------------------------------------------------
// Scenes that blow the world up (fuzz_scenefile)
// ---------------------------------------------------------------------------------

class BlownUpScene : public ::testing::Test {
protected:
    void SetUp() override {
        Test_StartWorld(&listener);
    }

    // What the load page does with a file image.
    bool Load(const Bytes& file) {
        save_type parsed;
        if (!Save_Parse(file.data(), file.size(), &parsed)) return false;
        int ok = Save_RestoreScene(parsed.gravitysetting, parsed.nbox, parsed.boxdata, parsed.njoint,
                                   parsed.jointdata);
        Save_Free(&parsed);
        return ok == 1;
    }

    // Every listed body can be shown and saved: finite, inside what a scene file
    // holds, and a capture passes the check every load makes.
    void ExpectSound() {
        for (int32_t p = 0; p < nboxes; p++) {
            const b2Body* body = boxes[boxindex[p]].body;
            ASSERT_LE(std::fabs(body->GetPosition().x), 1600.0f) << "object " << boxindex[p];
            ASSERT_LE(std::fabs(body->GetPosition().y), 1600.0f) << "object " << boxindex[p];
            ASSERT_TRUE(std::isfinite(body->GetAngle()) && std::isfinite(body->GetAngularVelocity()));
        }
        std::vector<box_savetype> boxdata(nboxes);
        std::vector<joint_savetype> jointdata(njoints + 1);
        SaveBoxes(boxdata.data());
        SaveJoints(jointdata.data());
        ASSERT_EQ(Save_CheckScene(nboxes, boxdata.data(), 0, nullptr), 1);
    }

    MyDestructionListener listener;
};

// A light circle held by a pin and two rods to the background, all anchored 1600 m
// away and fighting each other: in three steps the circle is tens of kilometres off
// and turned by millions of radians, values whose conversion to pixels used to be
// undefined and which a save would write into a file that never loads again.
TEST_F(BlownUpScene, ObjectBlownOutOfRangeGoesAndLeavesASaveableScene) {
    save_type scene = {};
    scene.version = 1;
    scene.gravitysetting = 60;
    box_savetype records[2] = {{}, {1, 1, 120, 0, 10, 1, -100000, 0, 10000, 10000}};
    joint_savetype links[3] = {{1, 0, 1, {5, 1600}, {0, -1600}},
                               {0, 0, 1, {0, 1600}, {0, 0}},
                               {1, 0, 1, {5, 1600}, {-1600, 0}}};
    scene.nbox = 2;
    scene.boxdata = records;
    scene.njoint = 3;
    scene.jointdata = links;
    Bytes file(Save_FileSize(&scene));
    Save_Encode(&scene, file.data());

    ASSERT_TRUE(Load(file));
    ASSERT_EQ(nboxes, 2);
    ASSERT_EQ(njoints, 3);
    for (int f = 0; f < 30 && !HasFailure(); f++) {
        ZB_ResetVecto(3);
        Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
        UpdateAll(0);
        zb_whenrefresh(0, 1023);
        ExpectSound();
    }
    EXPECT_EQ(nboxes, 1) << "the circle is gone";
    EXPECT_EQ(njoints, 0) << "with its joints";
}

}  // namespace
