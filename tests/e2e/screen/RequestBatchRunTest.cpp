// Before any X header: Xlib's None would break it.
#include <gtest/gtest.h>

#include "harness/VirtualScreen.h"
#include "input/XIRequests.h"
#include "xwire/RequestBatch.h"

#include <X11/Xlib.h>

namespace {

// An X error answering a request of a batch is that request's answer, that
// it has none: never taken for a reply, never Xlib's report that ends the
// program; the requests around it are answered as usual. A device gone
// between the listing and the question about it is such a case.
TEST(RequestBatchTest, AnErrorIsNoReply) {
    Display *d = XOpenDisplay(SharedVirtualScreen(1024, 768).display.c_str());
    ASSERT_NE(d, nullptr);
    int opcode, event, error;
    ASSERT_TRUE(XQueryExtension(d, "XInputExtension", &opcode, &event, &error));
    StartBatch(d);
    const int version = AskXIVersion(d, opcode);
    FinishBatch(d);
    ASSERT_TRUE(ReadXIVersion(version));
    const Atom enabled = XInternAtom(d, "Device Enabled", False);

    StartBatch(d);
    const int before = AskDeviceProperty(d, opcode, 2, enabled, 1);
    const int gone = AskDeviceProperty(d, opcode, 250, enabled, 1);
    const int after = AskDeviceProperty(d, opcode, 3, enabled, 1);
    FinishBatch(d);
    EXPECT_NE(ReadDeviceProperty(before).type, None);
    EXPECT_EQ(ReadDeviceProperty(gone).type, None);
    EXPECT_EQ(BatchAnswer(gone), nullptr);
    EXPECT_NE(ReadDeviceProperty(after).type, None);
    XCloseDisplay(d);
}

} // namespace
