// The signals that ask the program to end reach the event loop, each as it
// came, and the signals have their previous handlers back afterwards.
#include "desktop/TerminationSignals.h"

#include <QCoreApplication>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(TerminationSignals, EachSignalReachesTheEventLoop)
{
    std::vector<int> received;
    {
        TerminationSignals signals_;
        QObject::connect(&signals_, &TerminationSignals::received, [&](int s) { received.push_back(s); });
        for (int s : TerminationSignals::kSignals)
            ASSERT_EQ(std::raise(s), 0);
        // The handler did nothing but write to the pipe: nothing arrived yet.
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 2000));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
    // Gone: the default action is back (checked without raising it).
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace
