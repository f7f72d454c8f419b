#include "session/StartModes.h"

#include "session/ConnectionLifecycle.h"
#include "tests/session/SessionFakes.h"

#include <gtest/gtest.h>

namespace {

// Which start requests show their go-to time and date in the go-to fields, and which session they open.
TEST(StartModesTest, GoToFieldsAndSessionOfEachStart)
{
    struct Case
    {
        const char* name;
        qint32 mode;
        const char* time;
        const char* date;
        QStringList gotoControls; // what the go-to fields were given
        SessionState::Request request;
    };
    // The live case expects nothing in the go-to fields; play and admin expect " " because the
    // fake joins an empty time and date with a space.
    const Case cases[] = {
        {"live", 2, "", "", {}, SessionState::LiveRequest},
        {"play", SessionRequest::ConnectModePlay, "", "", {QStringLiteral(" ")}, SessionState::CommandLinePlay},
        {"goto",
         SessionRequest::ConnectModeGoto,
         "08:30:00",
         "24/12/25",
         {QStringLiteral("08:30:00 24/12/25")},
         SessionState::CommandLinePlay},
        {"admin", SessionRequest::ConnectModeAdmin, "", "", {QStringLiteral(" ")}, SessionState::Administration},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name.
        SCOPED_TRACE(c.name);
        // New fakes for every case, so recorded lists never carry over between cases.
        FakeVideoChannel channel;
        FakeControlRequests control;
        FakeSessionView view;
        FakeSessionCameras cameras;
        ViewerSettings settings;
        ConnectionLifecycle life(channel, control, view, cameras, settings);
        StartModes modes(view, cameras, life);

        SessionRequest request;
        request.address = QStringLiteral("127.0.0.3");
        request.camera = 2;
        request.mode = c.mode;
        request.gotoTime = QString::fromLatin1(c.time);
        request.gotoDate = QString::fromLatin1(c.date);
        modes.start(request);

        EXPECT_EQ(cameras.gotoControls, c.gotoControls);
        EXPECT_EQ(view.address, QStringLiteral("127.0.0.3"));
        EXPECT_EQ(life.session().sessionRequest, c.request);
        // The control block's mode must equal the numeric value of the chosen session request.
        EXPECT_EQ(channel.control().mode, quint32(c.request));
    }
}

} // namespace
