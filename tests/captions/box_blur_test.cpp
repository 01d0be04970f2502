/*
 * Checks boxBlur on small grids of 32-bit pixels stored row by row, with a stride that may be
 * larger than the width. Each test builds a zeroed Grid, sets one opaque white pixel, blurs it
 * through a PixelGrid view over the same vector, and reads the pixels back. The cases cover the
 * spread of one pass, edges that take nothing from outside the grid, unused padding at the end of
 * each row, several passes, and arguments that leave every pixel as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "moxilo/captions/box_blur.h"

namespace moxilo::captions {
namespace {

// All four bytes are 0xFF, so each channel starts at its maximum.
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFU;
constexpr std::uint32_t kOneNinth = 0x1C1C1C1CU;  // 255 / 9 rounded, in every byte

struct Grid {
    int width;
    int height;
    int stride;
    std::vector<std::uint32_t> pixels;

    // Pixel (x, y) lives at y * stride + x, so columns from width up to stride are padding.
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * stride + x)]; }
    // The view shares the grid's own vector, so the blur's results are read back through at().
    PixelGrid view() { return {pixels, width, height, stride}; }
};

Grid blankGrid(int width, int height, int stride) {
    // stride * height zeroed pixels, enough for every row including its padding.
    return {width, height, stride,
            std::vector<std::uint32_t>(static_cast<std::size_t>(stride * height))};
}

TEST(BoxBlur, OnePixelSpreadsEvenlyOverItsNeighboursInEveryChannel) {
    Grid grid = blankGrid(9, 9, 9);
    grid.at(4, 4) = kOpaqueWhite;
    // With radius 1 and one pass, each channel of the centre pixel is shared over the 3 by 3 box
    // around it: 255 / 9 rounded gives 0x1C in each of the nine pixels.
    boxBlur(grid.view(), 1, 1);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool near = x >= 3 && x <= 5 && y >= 3 && y <= 5;
            EXPECT_EQ(grid.at(x, y), near ? kOneNinth : 0U) << x << ", " << y;
        }
    }
}

TEST(BoxBlur, EdgesFadeWithoutWrappingAndPaddingStaysUntouched) {
    // Width 5 with stride 8 leaves columns 5 to 7 as padding in each row.
    Grid grid = blankGrid(5, 4, 8);  // three unused pixels at the end of each row
    constexpr std::uint32_t kPadding = 0xDEADBEEFU;
    for (int y = 0; y < 4; ++y) {
        for (int x = 5; x < 8; ++x) {
            grid.at(x, y) = kPadding;
        }
    }
    grid.at(0, 0) = kOpaqueWhite;
    boxBlur(grid.view(), 1, 1);
    // The corner's 3 by 3 box holds four grid pixels, but the sum is still divided by 9, so the
    // corner gets a ninth as well.
    EXPECT_EQ(grid.at(0, 0), kOneNinth) << "outside the grid counts as transparent";
    EXPECT_EQ(grid.at(1, 1), kOneNinth);
    // (4, 0) is at the far end of the same row. It would only receive a value if the blur wrapped
    // around the row.
    EXPECT_EQ(grid.at(4, 0), 0U) << "no wrap to the row's other end";
    EXPECT_EQ(grid.at(0, 3), 0U) << "no wrap to the last row";
    for (int y = 0; y < 4; ++y) {
        for (int x = 5; x < 8; ++x) {
            EXPECT_EQ(grid.at(x, y), kPadding) << x << ", " << y;
        }
    }
}

TEST(BoxBlur, MorePassesSpreadFurtherAndKeepTheShapeSymmetric) {
    Grid grid = blankGrid(15, 15, 15);
    grid.at(7, 7) = kOpaqueWhite;
    boxBlur(grid.view(), 1, 3);
    // Each pass of radius 1 spreads one pixel further: (4, 7) is three pixels from the centre and
    // receives some, (3, 7) is four away and stays 0.
    EXPECT_NE(grid.at(4, 7), 0U) << "three passes of radius 1 reach 3 pixels";
    EXPECT_EQ(grid.at(3, 7), 0U);
    for (int offset = 1; offset <= 3; ++offset) {
        EXPECT_EQ(grid.at(7 - offset, 7), grid.at(7 + offset, 7));
        EXPECT_EQ(grid.at(7, 7 - offset), grid.at(7, 7 + offset));
        // Left against right, up against down and horizontal against vertical must match at each
        // distance.
        EXPECT_EQ(grid.at(7 - offset, 7), grid.at(7, 7 - offset));
    }
}

TEST(BoxBlur, NothingToDoLeavesThePixelsAsTheyWere) {
    struct Case {
        const char* name;
        int radius;
        int passes;
        int height;  // rows claimed; the span holds 3
    };
    for (const Case& testCase :
         {Case{"radius 0", 0, 1, 3}, Case{"no passes", 1, 0, 3},
          Case{"more rows than the span holds", 1, 1, 4}, Case{"no rows", 1, 1, 0}}) {
        Grid grid = blankGrid(3, 3, 3);
        grid.at(1, 1) = kOpaqueWhite;
        const std::vector<std::uint32_t> before = grid.pixels;
        // The PixelGrid is built by hand so that its height can claim more rows than the vector
        // holds.
        boxBlur({grid.pixels, 3, testCase.height, 3}, testCase.radius, testCase.passes);
        EXPECT_EQ(grid.pixels, before) << testCase.name;
    }
}

}  // namespace
}  // namespace moxilo::captions
