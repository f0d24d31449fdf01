// Before any X header: Xlib's None would break it.
#include <gtest/gtest.h>

#include "layout/RandRRequests.h"

#include <X11/Xproto.h>
#include <X11/extensions/randrproto.h>
#include <cstring>
#include <vector>

namespace {

// An output's reply as a server with clones sends it: its CRTCs, modes and
// clones come before its name, and the name is read after all three. No
// server here reports clones (the dummy driver gives each output a CRTC of
// its own), so the reply is made by hand.
TEST(RandRRequestsTest, AnOutputsNameComesAfterItsCrtcsModesAndClones) {
    const char name[] = "HDMI-2";
    xRRGetOutputInfoReply reply{};
    reply.type = X_Reply;
    reply.crtc = 0x40;
    reply.nCrtcs = 2;
    reply.nModes = 3;
    reply.nClones = 2;
    reply.nameLength = sizeof name - 1;
    std::vector<unsigned char> data(sizeof reply + 4 * (2 + 3 + 2) + 8, 0);
    std::memcpy(data.data(), &reply, sizeof reply);
    // CRTCs, modes and clones: ids that, read as text, are no name.
    for (int i = 0; i < 2 + 3 + 2; ++i) {
        const CARD32 id = 0x41424344u + i;
        std::memcpy(data.data() + sizeof reply + 4 * i, &id, 4);
    }
    std::memcpy(data.data() + sizeof reply + 4 * 7, name, sizeof name - 1);
    Output output{};
    ReadOutputInfoReply(data.data(), data.size(), output);
    EXPECT_STREQ(output.name, "HDMI-2");
    EXPECT_EQ(output.crtc, 0x40u);
    // Cut short before the end of its name: no name.
    ReadOutputInfoReply(data.data(), sizeof reply + 4 * 7 + 3, output);
    EXPECT_STREQ(output.name, "");
}

} // namespace
