// Documents are read and converted on several reader threads at once; nothing they
// share may change under them. Run under ThreadSanitizer (the tsan preset) this test
// shows a data race as a failure.

#include "support/DependencyDocument.h"

#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/settings/ColorParameter.h"
#include "kvr/base/settings/CronExpression.h"
#include "kvr/base/settings/RegionalOptions.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

using namespace dependencytest;

TEST(ConcurrentConversion, TwoDocumentsAreReadAndConvertedOnTwoThreadsAtOnce)
{
    constexpr int threads = 2;
    constexpr int rounds = 20;
    // The documents are set up first: their test steps are process-wide.
    std::vector<std::unique_ptr<Document>> documents;
    for (int i = 0; i < threads * rounds; ++i) {
        auto document = std::make_unique<Document>();
        // Every other list has no registry of its own and decides with the default
        // handler, against the process's registry.
        if (i % 2)
            document->list->setTransitionRegistry(nullptr);
        document->define(1, Kind::Array).addInt(u"n", i, silent);
        document->define(2, Kind::Array, 0, 1).addInt(u"m", -i, silent);
        document->nest(1, u"inner", 2);
        document->finish(1);
        documents.push_back(std::move(document));
    }
    std::barrier start(threads);
    std::vector<std::vector<std::int32_t>> seen(threads);
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                Document& document = *documents[std::size_t(t * rounds + round)];
                try {
                    seen[std::size_t(t)].push_back(document.produce()->getInt(u"n"));
                } catch (const kvr::Exception&) {
                    // The process's registry knows no version of the test module.
                    seen[std::size_t(t)].push_back(-1);
                }
                // The shared offers of the settings classes, taken and changed by both.
                ColorParameter colour(Color{}, u"c", u"C", true, true, u"", u"", u"");
                colour.getValueList()->addLong(u"Mine", t, silent);
                RegionalOptions().getSummary()->addListSeparator(u", ");
                CronExpression().getSummary()->addListSeparator(u" ");
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[std::size_t(t)].size(), std::size_t(rounds));
        for (int round = 0; round < rounds; ++round)
            EXPECT_EQ(seen[std::size_t(t)][std::size_t(round)], round % 2 ? -1 : t * rounds + round);
    }
}

} // namespace
