#include "apply/XorgConfigText.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Config(const char *name, const TransformationMatrix &matrix, bool *written) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    *written = WriteXorgConfig(out, name, "/etc/ZeltDataP (41 1000 73 993 1)",
                               "monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation left",
                               matrix);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST(XorgConfigTextTest, AnInputClassSectionForTheDeviceWithTheMatrix) {
    bool written = false;
    std::string text = Config("eGalax Inc. USB TouchController",
                              {{1.0778, 0, -0.0421, 0, 1.1130, -0.0652, 0, 0, 1}}, &written);
    ASSERT_TRUE(written);
    EXPECT_EQ(text.substr(text.find("Section")),
              "Section \"InputClass\"\n"
              "\tIdentifier \"zelcal calibration of eGalax Inc. USB TouchController\"\n"
              "\tMatchProduct \"eGalax Inc. USB TouchController\"\n"
              "\tOption \"TransformationMatrix\" \"1.07780004 0 -0.0421000011 0 1.11300004 "
              "-0.065200001 0 0 1\"\n"
              "EndSection\n");
    EXPECT_NE(text.find("# Touch-panel calibration from /etc/ZeltDataP (41 1000 73 993 1)"),
              std::string::npos);
    EXPECT_NE(text.find("# Made for monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation "
                        "left: it holds while\n"),
              std::string::npos)
        << text;
}

// A device names itself; its name must not be able to close the string,
// write configuration of its own, or make the match take other devices.
TEST(XorgConfigTextTest, RefusesANameThatCannotStandInAMatchString) {
    // clang-format off
    const char *refused[] = {
        "evil\" \nSection \"Module\"",
        "Touch \"Pro\" panel",  // a quote alone ends the string
        "Touch|Mouse",          // "Touch" or "Mouse"
        "line\nbreak",
        "carriage\rreturn",
        "escape\x1b[2J",
        "",
    };
    // clang-format on
    for (const char *name : refused) {
        bool written = true;
        std::string text = Config(name, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, &written);
        EXPECT_FALSE(written) << name;
        EXPECT_EQ(text, "") << name;
    }
}

// The server reads a tab inside quotes as a tab, so such a name matches.
TEST(XorgConfigTextTest, ATabInTheNameIsKept) {
    bool written = false;
    std::string text = Config("tab\tname", {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, &written);
    EXPECT_TRUE(written);
    EXPECT_NE(text.find("\tMatchProduct \"tab\tname\"\n"), std::string::npos) << text;
}

// The numbers come back as the very floats the server will hold.
TEST(XorgConfigTextTest, MatrixNumbersReadBackAsTheSameFloats) {
    TransformationMatrix matrix{{1.0 / 3, 0, -2.0 / 7, 0, 1024.0 / 950, -60.0 / 920, 0, 0, 1}};
    char text[MatrixTextSize];
    FormatMatrix(matrix, text);
    float back[9];
    ASSERT_EQ(std::sscanf(text, "%f %f %f %f %f %f %f %f %f", &back[0], &back[1], &back[2],
                          &back[3], &back[4], &back[5], &back[6], &back[7], &back[8]),
              9)
        << text;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back[i], static_cast<float>(matrix.m[i])) << i << ": " << text;
}

} // namespace
