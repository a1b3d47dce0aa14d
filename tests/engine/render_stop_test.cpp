// A stop ends a page early even where the renderer's own check never comes: content streams
// shorter than its check interval, each filling one slow shading. The times are compared with
// the same page's full render in the same test, never with a fixed figure.
#include "engine/pdf_document.h"
#include "engine/read_ahead.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using session_test::Fixture;

constexpr int kShadingsPage = 2;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The full render of the shadings page at 72 dpi, in seconds.
double FullRender(CPdfDocument& document)
{
    const auto start = Clock::now();
    EXPECT_EQ(document.RenderPage(kShadingsPage), 1);
    return Seconds(start);
}

TEST(RenderStop, AStopSkipsTheShadingsOfTheRestOfThePage)
{
    CPdfDocument document;
    ASSERT_EQ(document.Open(Fixture("shadings.pdf").c_str(), nullptr, nullptr), 1);
    const double full = FullRender(document);

    std::atomic<bool> stop{true};
    auto start = Clock::now();
    EXPECT_EQ(document.RenderPage(kShadingsPage, &stop), 0);
    EXPECT_LT(Seconds(start), full / 4) << "full render " << full << " s";

    // Set while the page is being drawn.
    stop = false;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(full / 8));
        stop = true;
    });
    start = Clock::now();
    EXPECT_EQ(document.RenderPage(kShadingsPage, &stop), 0);
    const double stopped = Seconds(start);
    stopper.join();
    EXPECT_LT(stopped, full / 2) << "full render " << full << " s";

    // Without a stop the page is whole again.
    stop = false;
    EXPECT_EQ(document.RenderPage(kShadingsPage, &stop), 1);
}

TEST(RenderStop, ClosingDoesNotWaitForAPageOfShadingsPreparedAhead)
{
    CPdfDocument document;
    ASSERT_EQ(document.Open(Fixture("shadings.pdf").c_str(), nullptr, nullptr), 1);
    const double full = FullRender(document);

    const auto start = Clock::now();
    {
        CReadAhead ahead(Fixture("shadings.pdf"), nullptr, nullptr, 1);
        ahead.Prepare({{RenderRequest{kShadingsPage, 100, 72, 72, 1}, 1 << 20}});
        std::this_thread::sleep_for(std::chrono::duration<double>(full / 8));
    }
    EXPECT_LT(Seconds(start), full / 2) << "full render " << full << " s";
}

}  // namespace
