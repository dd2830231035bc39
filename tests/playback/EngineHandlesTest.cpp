// The owning handles release through the engine's release functions, and the
// factories behind them hand out null for kinds they do not make.

#include "FakeSite.h"
#include "IMediaSource.h"
#include "PlaybackPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine_handles_test {

namespace {

// Logs close and destruction, in order.
class LoggingCodec : public IVCodec
{
public:
    // The log is borrowed, and the destructor still writes to it, so the vector has to outlive the
    // codec.
    explicit LoggingCodec(std::vector<std::string> *log) : m_log(log) {}
    ~LoggingCodec() override { m_log->push_back("destroyed"); }
    bool open(AVCodecContext *) override { return false; }
    bool open(int) override { return false; }
    bool close() override
    {
        m_log->push_back("close");
        return true;
    }
    void setOutputSize(int, int) override {}
    bool decodeScaled(VIDEOSTREAM *) override { return false; }
    bool decode(VIDEOSTREAM *) override { return false; }
    bool convertLast(VIDEOSTREAM *, int, int) override { return false; }
    AVFrame *lastFrame() override { return nullptr; }

private:
    std::vector<std::string> *m_log;
};

} // namespace

TEST(EngineHandles, ReleaseTheirObjectOnceWhenTheyGoOutOfScope)
{
    std::atomic<int> destroyed{0};
    {
        SitePtr site(new FakeSite(&destroyed));
        // The move leaves the first handle null, so two handles go out of scope here but only one
        // holds an object: the counter must end at 1, not 2.
        SitePtr moved = std::move(site);
        EXPECT_EQ(destroyed.load(), 0);
    }
    EXPECT_EQ(destroyed.load(), 1);

    // Declared outside the inner block because the codec writes its last entry while that block
    // ends.
    std::vector<std::string> log;
    { VCodecPtr codec(new LoggingCodec(&log)); }
    // Comparing the whole vector checks order and number at once: a second close, a missing one,
    // or a close after destruction would each fail.
    EXPECT_EQ(log, (std::vector<std::string>{"close", "destroyed"}));
}

TEST(EngineHandles, FactoriesMakeTheKindsTheyKnowAndNullForOthers)
{
    SitePtr site = makeSite(SITE_TYPE_FILE, 3, 9);
    // An assertion, so that a null handle ends the test before the lines below dereference it.
    ASSERT_TRUE(site);
    EXPECT_EQ(site->siteType, SITE_TYPE_FILE);
    EXPECT_EQ(site->displayMode, 3);
    for (int kind : {-1, 0, 1, 3})
        EXPECT_FALSE(makeSite(kind, 0, 0)) << kind;

    for (int type : {IExport::TYPE_MP4, IExport::TYPE_AVI}) {
        ExportPtr writer = makeExport(type);
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->type(), type);
    }
    for (int type : {-1, 2})
        EXPECT_FALSE(makeExport(type)) << type;

    EXPECT_TRUE(makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE));
    // The last value is computed from the constant, so it stays one past the known kind if that
    // number changes.
    for (int kind : {-1, 0, MEDIA_SOURCE_SSF_FILE + 1})
        EXPECT_FALSE(makeMediaSource(kind, SOURCE_KIND_FILE)) << kind;
}

} // namespace engine_handles_test
