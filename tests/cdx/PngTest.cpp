// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <png.h>

#include <ctime>
#include <filesystem>

#include "cdx/CDXSurface.h"
#include "cdx/Platform.h"
#include "cdx/Screenshot.h"
#include "cdx/TestSupport.h"

namespace {

TEST(PngTest, SavedPictureReadsBackPixelForPixel)
{
    cdxtest::TempDir dir;
    CDXSurface picture(13, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) picture.Row(y)[x] = 0x00102030u * static_cast<uint32_t>(x + y);
    }
    picture.Row(4)[12] = 0x00FEDCBA;
    const std::string path = dir.File("shot.png");
    ASSERT_EQ(cdx::SavePng(picture, path), "");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 5u);
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << "8-bit RGB, no alpha";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int i = 0; i < 13 * 5; ++i) {
        const uint32_t p = picture.Pixels()[i];
        ASSERT_EQ(rgb[3 * i], (p >> 16) & 0xFF) << i;
        ASSERT_EQ(rgb[3 * i + 1], (p >> 8) & 0xFF) << i;
        ASSERT_EQ(rgb[3 * i + 2], p & 0xFF) << i;
    }
}

TEST(PngTest, FailureNamesTheFileAndLeavesNothing)
{
    cdxtest::TempDir dir;
    CDXSurface picture(4, 4);
    const std::string missingFolder = dir.File("gone/shot.png");
    const std::string error = cdx::SavePng(picture, missingFolder);
    EXPECT_NE(error.find(missingFolder), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    EXPECT_NE(cdx::SavePng(CDXSurface(0, 0), dir.File("empty.png")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.png")));
}

TEST(ScreenshotTest, NamesCarryTheTimeAndNeverOverwrite)
{
    cdxtest::TempDir dir;
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    CDXSurface picture(2, 2);

    std::string saved;
    for (const char* expected : {"korvald-20240307-090503.png", "korvald-20240307-090503-1.png",
                                 "korvald-20240307-090503-2.png"}) {
        ASSERT_EQ(cdx::SaveScreenshot(picture, dir.Path().string(), t, &saved), "");
        EXPECT_EQ(std::filesystem::path(saved).filename(), expected);
        EXPECT_TRUE(std::filesystem::exists(saved));
    }
    EXPECT_EQ(std::filesystem::path(cdx::ScreenshotPath("", t)).parent_path(), ".")
        << "the working directory when no folder is set";
}

}  // namespace
