// Decoded pictures are checked against ffmpeg's own decode and RGBA
// conversion of the same stream (bilinear scaling), frame by frame.

#include "IVCodec.h"
#include "PlaybackPtr.h"
#include "VCodecFFMpeg_Hw.h"
#include "VCodecFFMpeg_Sw.h"

#include "TestSupport.h"
#include "VideoTestStreams.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

namespace video_decoder_test {
namespace {

using videotest::psnr;

// One decoded picture with its own copy of the pixels, so a whole stream can be collected and
// compared after the decoder has moved on.
struct Picture {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

using CodecPtr = VCodecPtr;

CodecPtr makeCodec(int kind)
{
    // Starts as null so that a failed creation returns an empty pointer. The check is an EXPECT
    // because gtest's ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    IVCodec *codec = nullptr;
    EXPECT_TRUE(createVCodec(&codec, kind));
    return CodecPtr(codec);
}

// Counts the coded slices of an access unit (Annex B start codes).
int sliceCount(const QByteArray &unit, bool hevc)
{
    int slices = 0;
    // Looks for the three-byte form 00 00 01. A four-byte start code contains it one position
    // later, so it is still counted once. The bound keeps the header byte after the code inside
    // the unit.
    for (int i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1)
            continue;
        const uint8_t header = static_cast<uint8_t>(unit[i + 3]);
        // H.264 keeps the type in the low five bits: 0x65 gives 5, a key picture's slice. HEVC
        // keeps it in the six bits above the lowest: 0x26 gives 19, a slice, while 0x42 gives 33,
        // a parameter set, and is not counted.
        const int type = hevc ? (header >> 1) & 0x3f : header & 0x1f;
        if (hevc ? type <= 21 : (type == 1 || type == 5))
            ++slices;
    }
    return slices;
}

// Shares one set of test streams among the tests of a suite and holds the common path:
// accessUnits() supplies packets, decodeAll() turns them into pictures, and expectMatches()
// compares those with reference().
class VideoDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Some tests feed broken packets on purpose; this keeps ffmpeg's error messages about them
        // out of the test output. The level holds for the whole process.
        av_log_set_level(AV_LOG_FATAL);
        streams = new videotest::TestStreams;
        ASSERT_TRUE(streams->isValid());
    }
    static void TearDownTestSuite()
    {
        delete streams;
        // DecodedPictures inherits these two functions but is a suite of its own, so the streams
        // are built and deleted once for each suite. The reset keeps no stale pointer in between.
        streams = nullptr;
    }

    using RefSize = videotest::TestStreams::RefSize;

    static std::vector<QByteArray> accessUnits(const QString &name) { return streams->accessUnits(name); }
    // Names the sizes a test will ask reference() for. It is no precondition: DecodedPictures
    // calls reference() without it.
    static void prepareReferences(const QString &name, const std::vector<RefSize> &sizes)
    {
        streams->prepareReferences(name, sizes);
    }
    // scale is false where the picture keeps its decoded size, so that the reference is a plain
    // colour conversion with no resizing.
    static std::vector<QByteArray> reference(const QString &name, int width, int height,
                                             bool scale = true)
    {
        return streams->reference(name, width, height, scale);
    }

    // Feeds packets the way the decode worker does: output size before each.
    static std::vector<Picture> decodeAll(IVCodec *codec, const std::vector<QByteArray> &units,
                                          int width, int height, int *packetsWithoutPicture)
    {
        std::vector<Picture> pictures;
        *packetsWithoutPicture = 0;
        for (const QByteArray &unit : units) {
            VIDEOSTREAM stream;
            stream.data = reinterpret_cast<const uint8_t *>(unit.constData());
            stream.length = unit.size();
            codec->setOutputSize(width, height);
            // The call succeeds even when the packet yields no picture; gotPicture tells the two
            // apart. Such packets are counted and skipped, so the result may be shorter than
            // units.
            EXPECT_TRUE(codec->decodeScaled(&stream));
            if (!stream.gotPicture) {
                ++*packetsWithoutPicture;
                continue;
            }
            // Rows must be packed without padding, since the copy below takes the picture as one
            // run: 320 by 240 means 1280 bytes a row and 307200 in all.
            EXPECT_EQ(stream.byteSize, stream.width * stream.height * 4);
            EXPECT_EQ(stream.lineSizes[0], stream.width * 4);
            pictures.push_back({stream.width, stream.height,
                                QByteArray(reinterpret_cast<const char *>(stream.planes[0]),
                                           stream.byteSize)});
        }
        return pictures;
    }

    static void expectMatches(const std::vector<Picture> &pictures,
                              const std::vector<QByteArray> &frames, int width, int height)
    {
        // The counts must agree before the loop indexes frames. A failed ASSERT leaves only this
        // helper; the calling test carries on. Similarity is judged by psnr, not equality, so
        // small rounding differences pass.
        ASSERT_EQ(pictures.size(), frames.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            ASSERT_EQ(pictures[i].width, width) << "picture " << i;
            ASSERT_EQ(pictures[i].height, height) << "picture " << i;
            EXPECT_GT(psnr(pictures[i].rgba, frames[i]), 45.0) << "picture " << i;
        }
    }

    static videotest::TestStreams *streams;
};

videotest::TestStreams *VideoDecoderTest::streams = nullptr;

// A requested size of 0 by 0 asks for the decoded size. Odd requests are paired with the even size
// expected back, such as 161 by 121 with 160 by 120.
struct SizeCase {
    const char *stream;
    int requestedWidth, requestedHeight;
    int width, height; // expected picture size
};

class DecodedPictures : public VideoDecoderTest, public ::testing::WithParamInterface<SizeCase> {
};

TEST_P(DecodedPictures, EqualFfmpegsRgbaConversion)
{
    const SizeCase c = GetParam();
    const auto units = accessUnits(c.stream);
    // Guards the indexing of units below and makes sure the stream is long enough for a held-back
    // picture to show up as a missing one.
    ASSERT_GE(units.size(), 8u);
    const bool hevc = QString(c.stream).endsWith(".hevc");
    // Checks the test stream, not the decoder: the one-picture-per-packet result should be shown
    // on pictures that are cut into several slices.
    EXPECT_EQ(sliceCount(units[0], hevc), 4);
    EXPECT_EQ(sliceCount(units[1], hevc), 4);
    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    ASSERT_TRUE(codec->open(hevc ? 1 : 0));
    int missing = 0;
    const auto pictures = decodeAll(codec.get(), units, c.requestedWidth, c.requestedHeight, &missing);
    // One picture per packet: nothing held back by frame threads or reordering.
    EXPECT_EQ(missing, 0);
    const bool scaled = c.requestedWidth != 0;
    expectMatches(pictures, reference(c.stream, c.width, c.height, scaled), c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodedPictures,
    ::testing::Values(SizeCase{"main.h264", 0, 0, 320, 240}, SizeCase{"main.h264", 161, 121, 160, 120},
                      SizeCase{"main.h264", 641, 361, 640, 360},
                      SizeCase{"main.hevc", 0, 0, 320, 240}, SizeCase{"main.hevc", 241, 181, 240, 180}),
    [](const ::testing::TestParamInfo<SizeCase> &info) {
        // gtest accepts only letters, digits and underscores in a parameter name, so the dot is
        // replaced: main_h264_161x121. The requested size keeps the names of one stream distinct.
        return QString("%1_%2x%3")
            .arg(QString(info.param.stream).replace('.', '_'))
            .arg(info.param.requestedWidth)
            .arg(info.param.requestedHeight)
            .toStdString();
    });

// Expects a machine on which no hardware device can be opened; where one can, the first two checks
// fail. The second half shows that openVideoDecoder() then returns a software decoder.
TEST_F(VideoDecoderTest, HardwareOpenFailsHereAndSoftwareTakesOver)
{
    CodecPtr hardware = makeCodec(VCODEC_HARDWARE);
    EXPECT_FALSE(hardware->open(0));
    if (av_hwdevice_find_type_by_name("vaapi") != AV_HWDEVICE_TYPE_NONE) {
        // It got as far as the device: the decoder's VA-API configuration was found.
        EXPECT_EQ(VCodecFFMpeg_Hw::hwPixelFormat.load(), AV_PIX_FMT_VAAPI);
    }
    EXPECT_FALSE(hardware->open(1));
    VIDEOSTREAM stream;
    const auto units = accessUnits("main.h264");
    stream.data = reinterpret_cast<const uint8_t *>(units[0].constData());
    stream.length = units[0].size();
    EXPECT_FALSE(hardware->decode(&stream)); // a failed open leaves it unopened

    prepareReferences("main.h264", {{320, 240, false}});
    for (int kind : {0, 1}) {
        // The decoder comes back already opened for kind 0 (H.264) or 1 (HEVC), which is why
        // decodeAll() can follow without a call to open().
        CodecPtr codec(openVideoDecoder(true, kind));
        ASSERT_TRUE(codec);
        EXPECT_NE(dynamic_cast<VCodecFFMpeg_Sw *>(codec.get()), nullptr);
        const auto streamUnits = accessUnits(kind == 0 ? "main.h264" : "main.hevc");
        int missing = 0;
        const auto pictures = decodeAll(codec.get(), streamUnits, 0, 0, &missing);
        expectMatches(pictures, reference(kind == 0 ? "main.h264" : "main.hevc", 320, 240, false), 320, 240);
    }
}

TEST_F(VideoDecoderTest, FactoryMakesKnownKindsOnly)
{
    // A marker address that is never dereferenced. It shows that a refused kind leaves the
    // caller's pointer alone and does not set it to null.
    IVCodec *codec = reinterpret_cast<IVCodec *>(0x1);
    EXPECT_FALSE(createVCodec(&codec, 2));
    EXPECT_FALSE(createVCodec(&codec, -1));
    EXPECT_EQ(codec, reinterpret_cast<IVCodec *>(0x1));

    CodecPtr software = makeCodec(VCODEC_SOFTWARE);
    CodecPtr hardware = makeCodec(VCODEC_HARDWARE);
    EXPECT_NE(dynamic_cast<VCodecFFMpeg_Sw *>(software.get()), nullptr);
    EXPECT_NE(dynamic_cast<VCodecFFMpeg_Hw *>(hardware.get()), nullptr);

    IVCodec *none = nullptr;
    // Destroying a null codec counts as success, so a caller needs no check of its own.
    EXPECT_TRUE(destroyVCodec(&none));

    // A kind that names no decoder opens none: no decoder, not an unopened one.
    for (bool hardwareFirst : {false, true})
        for (int kind : {-1, 2, 7})
            EXPECT_EQ(openVideoDecoder(hardwareFirst, kind), nullptr) << kind;
}

TEST_F(VideoDecoderTest, UnopenedDecoderRefusesAndLeavesRecordUntouched)
{
    // A start code and the header 0x65 of a key picture's slice, so the packet looks like H.264
    // and the refusal comes from the decoder being unopened.
    const QByteArray packet("\x00\x00\x00\x01\x65\x88\x84\x00", 8);
    for (int kind : {VCODEC_SOFTWARE, VCODEC_HARDWARE}) {
        CodecPtr codec = makeCodec(kind);
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(packet.constData());
        stream.length = packet.size();
        // Marker values. A refusal must return before it resets the record, unlike an opened
        // decoder, which clears these fields when a packet gives no picture.
        stream.width = 7;
        stream.gotPicture = 3;
        EXPECT_FALSE(codec->decode(&stream));
        EXPECT_FALSE(codec->decodeScaled(&stream));
        EXPECT_FALSE(codec->convertLast(&stream, 16, 16));
        EXPECT_EQ(stream.width, 7);
        EXPECT_EQ(stream.gotPicture, 3);
        // The cast selects the overload that takes a context; a null context is refused.
        EXPECT_FALSE(codec->open(static_cast<AVCodecContext *>(nullptr)));
    }
}

TEST_F(VideoDecoderTest, BadPacketsGiveNoPictureAndDecodingGoesOn)
{
    const auto units = accessUnits("main.h264");
    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    // One decoder takes all the bad packets and then the whole stream, so harm done by any of them
    // would show in the final comparison.
    ASSERT_TRUE(codec->open(0));

    const QByteArray garbage(64, '\x5a');
    const QByteArray startCodeOnly("\x00\x00\x00\x01", 4);
    struct Bad {
        const uint8_t *data;
        int length;
    } bad[] = {
        {nullptr, 0}, // an empty packet must not end the stream
        {reinterpret_cast<const uint8_t *>(garbage.constData()), garbage.size()},
        {reinterpret_cast<const uint8_t *>(startCodeOnly.constData()), startCodeOnly.size()},
        {reinterpret_cast<const uint8_t *>(garbage.constData()), -5},
        // A non-key frame before any parameter set.
        {reinterpret_cast<const uint8_t *>(units[1].constData()), units[1].size()},
    };
    for (const Bad &b : bad) {
        VIDEOSTREAM stream;
        stream.data = b.data;
        stream.length = b.length;
        // The 9s prove that decode() itself clears the fields. A bad packet is a success without a
        // picture, not a failure, so the caller simply goes on to the next one.
        stream.width = stream.height = stream.gotPicture = 9;
        EXPECT_TRUE(codec->decode(&stream));
        EXPECT_EQ(stream.width, 0);
        EXPECT_EQ(stream.height, 0);
        EXPECT_EQ(stream.gotPicture, 0);
    }
    int missing = 0;
    const auto pictures = decodeAll(codec.get(), units, 0, 0, &missing);
    EXPECT_EQ(missing, 0);
    expectMatches(pictures, reference("main.h264", 320, 240, false), 320, 240);
}

TEST_F(VideoDecoderTest, StreamSizeChangeRebuildsConversion)
{
    prepareReferences("main.h264", {{320, 240, false}, {160, 120, true}});
    prepareReferences("small.h264", {{176, 144, false}, {160, 120, true}});
    auto units = accessUnits("main.h264");
    const auto small = accessUnits("small.h264");
    // Joins the two streams into one run of packets, so the size changes from 320x240 to 176x144
    // in mid-decode, with no reopening in between.
    units.insert(units.end(), small.begin(), small.end());
    auto expected = reference("main.h264", 320, 240, false);
    const auto expectedSmall = reference("small.h264", 176, 144, false);

    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    ASSERT_TRUE(codec->open(0));
    // Decoded size throughout: the pictures follow the stream.
    int missing = 0;
    const auto pictures = decodeAll(codec.get(), units, 0, 0, &missing);
    ASSERT_EQ(pictures.size(), expected.size() + expectedSmall.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        // With one picture per packet, the first expected.size() pictures belong to the large
        // stream and the rest to the small one, whose references start again at index 0.
        const bool isSmall = i >= expected.size();
        EXPECT_EQ(pictures[i].width, isSmall ? 176 : 320);
        EXPECT_EQ(pictures[i].height, isSmall ? 144 : 240);
        const QByteArray &want = isSmall ? expectedSmall[i - expected.size()] : expected[i];
        EXPECT_GT(psnr(pictures[i].rgba, want), 45.0) << "picture " << i;
    }

    // A fixed output size holds across the change.
    ASSERT_TRUE(codec->open(0));
    // The codec was opened again without a close() first, and the packets start over from the
    // first one. Both streams must now come out at 160 by 120.
    const auto fixed = decodeAll(codec.get(), units, 160, 120, &missing);
    const auto fixedMain = reference("main.h264", 160, 120);
    const auto fixedSmall = reference("small.h264", 160, 120);
    ASSERT_EQ(fixed.size(), fixedMain.size() + fixedSmall.size());
    for (size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(fixed[i].width, 160);
        EXPECT_EQ(fixed[i].height, 120);
        const QByteArray &want = i >= fixedMain.size() ? fixedSmall[i - fixedMain.size()] : fixedMain[i];
        EXPECT_GT(psnr(fixed[i].rgba, want), 45.0) << "picture " << i;
    }
}

TEST_F(VideoDecoderTest, OutputSizesAreLoweredToEven)
{
    const auto units = accessUnits("main.h264");
    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    ASSERT_TRUE(codec->open(0));
    // Each side is lowered to the next even number, but 1 stays 1 because lowering it would leave
    // nothing. If either side is zero or negative the whole request falls back to the decoded
    // size, so 0 by 100 gives 320 by 240.
    struct {
        int requestedWidth, requestedHeight, width, height;
    } cases[] = {
        {5, 5, 4, 4}, {2, 3, 2, 2}, {1, 1, 1, 1}, {0, 0, 320, 240}, {0, 100, 320, 240},
        {-4, 50, 320, 240}, {641, 361, 640, 360},
    };
    size_t next = 0;
    for (const auto &c : cases) {
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(units[next].constData());
        stream.length = units[next].size();
        // The cases take consecutive packets because a later picture may refer to earlier ones;
        // the remainder keeps the index valid if cases are added.
        next = (next + 1) % units.size();
        codec->setOutputSize(c.requestedWidth, c.requestedHeight);
        ASSERT_TRUE(codec->decodeScaled(&stream));
        EXPECT_TRUE(stream.gotPicture) << c.requestedWidth << "x" << c.requestedHeight;
        EXPECT_EQ(stream.width, c.width) << c.requestedWidth << "x" << c.requestedHeight;
        EXPECT_EQ(stream.height, c.height) << c.requestedWidth << "x" << c.requestedHeight;
        EXPECT_EQ(stream.byteSize, c.width * c.height * 4);
    }
}

TEST_F(VideoDecoderTest, ConvertLastConvertsTheLastPictureIntoItsOwnBuffer)
{
    const auto units = accessUnits("main.hevc");
    prepareReferences("main.hevc", {{160, 120, true}, {320, 240, false}});
    const auto half = reference("main.hevc", 160, 120);
    const auto full = reference("main.hevc", 320, 240, false);
    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    ASSERT_TRUE(codec->open(1));

    VIDEOSTREAM stream;
    stream.data = reinterpret_cast<const uint8_t *>(units[0].constData());
    stream.length = units[0].size();
    codec->setOutputSize(0, 0);
    ASSERT_TRUE(codec->decode(&stream));
    ASSERT_TRUE(stream.gotPicture);
    // A copy taken before convertLast(), so that the check below can tell whether that call wrote
    // into the buffer decode() handed out.
    const QByteArray decoded(reinterpret_cast<const char *>(stream.planes[0]), stream.byteSize);

    VIDEOSTREAM last;
    // The new record carries no packet: the source is the picture the decoder kept from the last
    // decode(). The requested size is lowered to even here too.
    ASSERT_TRUE(codec->convertLast(&last, 161, 121));
    ASSERT_TRUE(last.gotPicture);
    EXPECT_EQ(last.width, 160);
    EXPECT_EQ(last.height, 120);
    EXPECT_NE(last.planes[0], stream.planes[0]);
    EXPECT_GT(psnr(QByteArray(reinterpret_cast<const char *>(last.planes[0]), last.byteSize), half[0]), 45.0);
    // The picture decode handed out is still intact.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(stream.planes[0]), stream.byteSize), decoded);
    EXPECT_GT(psnr(decoded, full[0]), 45.0);

    ASSERT_NE(codec->lastFrame(), nullptr);
    // The kept frame still has its decoded width, so converting it to a smaller size did not
    // replace it.
    EXPECT_EQ(codec->lastFrame()->width, 320);
}

// Pictures nobody sees (up to a seek's target) only feed the decoder: the
// pictures after them are the same as when every one was converted.
TEST_F(VideoDecoderTest, UnseenPicturesGiveNoRgbaAndLeaveTheFollowingOnesIntact)
{
    // Part of a GOP unseen: the seen pictures after it refer to unseen ones.
    const struct {
        const char *name;
        size_t unseen;
    } cases[] = {{"steps.h264", 7}, {"main.hevc", 2}};
    for (const auto &c : cases) {
        const char *name = c.name;
        const bool hevc = QString(name).endsWith(".hevc");
        const auto units = accessUnits(name);
        ASSERT_GE(units.size(), 8u) << name;
        prepareReferences(name, {{320, 240, false}});
        const auto full = reference(name, 320, 240, false);
        // The seen pictures are compared with full[i] by packet index, which is right only if
        // every packet has its own reference picture.
        ASSERT_EQ(full.size(), units.size()) << name;
        CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
        ASSERT_TRUE(codec->open(hevc ? 1 : 0)) << name;
        const size_t unseen = c.unseen;
        for (size_t i = 0; i < units.size(); ++i) {
            VIDEOSTREAM stream;
            stream.data = reinterpret_cast<const uint8_t *>(units[i].constData());
            stream.length = units[i].size();
            codec->setOutputSize(0, 0);
            if (i < unseen) {
                // Success without a picture, as with a bad packet, but here the frame is decoded
                // and kept for later ones to refer to; only the conversion to RGBA is left out.
                ASSERT_TRUE(codec->decodeUnseen(&stream)) << name << " " << i;
                EXPECT_EQ(stream.gotPicture, 0) << name << " " << i;
                EXPECT_EQ(stream.planes[0], nullptr) << name << " " << i;
                // The decoder has the picture all the same.
                ASSERT_NE(codec->lastFrame(), nullptr) << name << " " << i;
                EXPECT_EQ(codec->lastFrame()->width, 320) << name << " " << i;
                continue;
            }
            ASSERT_TRUE(codec->decode(&stream)) << name << " " << i;
            ASSERT_TRUE(stream.gotPicture) << name << " " << i;
            // The first seen picture is the critical one, index 7 in steps.h264 and 2 in
            // main.hevc: it depends on the pictures that were never converted.
            EXPECT_GT(psnr(QByteArray(reinterpret_cast<const char *>(stream.planes[0]), stream.byteSize), full[i]),
                      45.0)
                << name << " " << i;
        }
    }
}

TEST_F(VideoDecoderTest, CloseReturnsToUnopenedAndReopens)
{
    const auto units = accessUnits("main.h264");
    CodecPtr codec = makeCodec(VCODEC_SOFTWARE);
    ASSERT_TRUE(codec->open(0));
    ASSERT_TRUE(codec->close());
    VIDEOSTREAM stream;
    stream.data = reinterpret_cast<const uint8_t *>(units[0].constData());
    stream.length = units[0].size();
    // After close() a valid key packet is refused, as by a decoder that was never opened.
    EXPECT_FALSE(codec->decode(&stream));

    // Reopening with a caller-made context, which the decoder then owns.
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    // The context is allocated without a codec, so this id is what tells open() which decoder to
    // use. The test must not free the context after handing it over.
    context->codec_id = AV_CODEC_ID_H264;
    ASSERT_TRUE(codec->open(context));
    int missing = 0;
    const auto pictures = decodeAll(codec.get(), units, 0, 0, &missing);
    expectMatches(pictures, reference("main.h264", 320, 240, false), 320, 240);
}

} // namespace

} // namespace video_decoder_test
