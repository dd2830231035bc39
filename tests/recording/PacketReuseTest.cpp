// A channel reader keeps its video packet and the packet's bytes from unit
// to unit once the receiver has let go of them. A receiver that keeps a
// packet (a shallow copy) must find its bytes unchanged however far the
// reader goes on, whatever mix of key frames larger than the read buffer
// and small units follows; a receiver that keeps nothing must still see
// every unit's own bytes and fields.

#include "RecGen.h"
#include "SSFChannelReader.h"
#include "SSFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace packet_reuse_test {
TEST(PacketReuse, KeptPacketsKeepTheirBytesAndPacketsLetGoServeAgain)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.video.width = 1280;
    spec.video.height = 720;
    spec.video.quality = 8;   // key frames larger than the read buffer
    spec.video.fps = 25;
    spec.video.gop = 8;
    spec.durationMs = 2000;
    spec.audio.codec = recgen::AudioCodec::MuLaw;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    QString error;
    ASSERT_TRUE(recgen::writeRecording(path, spec, m, &error)) << error.toStdString();
    std::vector<const recgen::UnitInfo *> want;
    bool large = false;
    for (const recgen::UnitInfo &u : m.units) {
        if (!u.video)
            continue;
        want.push_back(&u);
        large = large || u.payload.size() > SSFile::BUFFER_SIZE;
    }
    ASSERT_TRUE(large) << "the generator made no unit larger than the read buffer";

    MEDIASOURCEINFO info;
    SSFChannelReader reader(0, info);
    reader.addRecordingFile(path);
    reader.selectFirstFile();
    reader.openCurrentFile();
    reader.readNextUnit();

    // Every third packet is kept; the others are looked at and let go.
    std::vector<std::pair<size_t, READVSTREAM>> kept;
    size_t index = 0;
    int servedAgain = 0;
    const char *lastLetGo = nullptr;
    for (int guard = 0; guard < 100000 && !reader.isFinished(); ++guard, reader.readNextUnit()) {
        const READVSTREAM *p = reader.currentVideo();
        if (!p)
            continue;
        ASSERT_LT(index, want.size());
        const std::string where = "unit " + std::to_string(index);
        EXPECT_EQ(p->data, want[index]->payload) << where;
        EXPECT_EQ(p->length, uint32_t(want[index]->payload.size())) << where;
        EXPECT_EQ(p->millisecond, want[index]->millisecond) << where;
        EXPECT_EQ(p->isKeyFrame != 0, want[index]->key) << where;
        EXPECT_EQ(p->cameraName, spec.cameraName) << where;
        if (index % 3 == 0) {
            kept.emplace_back(index, *p);
        } else {
            if (p->data.constData() == lastLetGo)
                ++servedAgain;
            lastLetGo = p->data.constData();
        }
        ++index;
    }
    EXPECT_EQ(index, want.size());
    for (const auto &k : kept)
        EXPECT_EQ(k.second.data, want[k.first]->payload) << "kept unit " << k.first;
    // Bytes let go come back for a later unit (not necessarily every one:
    // a key frame's may be too small or far too large).
    EXPECT_GT(servedAgain, 0);
}

} // namespace packet_reuse_test
